// Whether a DOS run is still going: for the program's wait on `cmndargs`.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The launcher holds an exclusive lock on `cmndargs` for as long as it runs, and the kernel drops
// the lock when the launcher dies, however it dies. A run is pending while `cmndargs` exists and
// is locked, or is younger than `startGrace` (the launcher may not have taken it yet). A
// `cmndargs` that nobody holds after that is left over from a launcher that is gone: it is
// removed, and the run is over.
bool DosRunPending(std::string_view tempDir, std::chrono::milliseconds startGrace = std::chrono::seconds(10));

// The host path of `cmndargs` in the temp directory `tempDir` (a DOS or host path).
std::string CommandFilePath(std::string_view tempDir);
