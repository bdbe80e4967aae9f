// Replacing a file only when its new contents are complete on disk.
#pragma once

#include <string>
#include <string_view>

// Writes `data` to a temporary file beside `hostPath` and renames it over the file (through a symbolic
// link to its target), keeping the old file's permissions: a reader, or a later start after a crash of
// the writer, sees the old contents or the new, never a mixture. `durable` also flushes the new
// contents to the disk before the rename, which costs milliseconds a write. On any failure the old
// file is untouched and the temporary file removed.
bool KxWriteFileAtomically(const std::string& hostPath, std::string_view data, bool durable);

// The whole contents of a file; false when it cannot be read.
bool KxReadWholeFile(const std::string& hostPath, std::string& data);
