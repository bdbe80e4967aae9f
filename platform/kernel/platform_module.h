// The platform's own modules (the display back end, the drawing module): libraries kept beside the
// platform library and loaded the first time they are wanted, so that a run which never needs one
// maps none of the host libraries behind it.
#pragma once

namespace kx {

// The entry point `entry` of the module `file` beside the platform library; null, with the reason
// on stderr, when it cannot be loaded. A module stays loaded for the life of the process.
void* platformModuleEntry(const char* file, const char* entry);

}  // namespace kx
