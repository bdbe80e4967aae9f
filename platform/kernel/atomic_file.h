// Replacing a file only when its new contents are complete on disk.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Writes `data` to a temporary file beside `hostPath` and renames it over the file (through a symbolic
// link to its target), keeping the old file's permissions: a reader, or a later start after a crash of
// the writer, sees the old contents or the new, never a mixture. `durable` also flushes the new
// contents to the disk before the rename, which costs milliseconds a write. On any failure the old
// file is untouched and the temporary file removed.
bool KxWriteFileAtomically(const std::string& hostPath, std::string_view data, bool durable);

// The same for the name `hostPath` itself (a link there is replaced, not followed), the new file
// taking `mode`. On failure errno tells why.
bool KxReplaceFile(const std::string& hostPath, std::string_view data, mode_t mode, bool durable);

// The whole contents of a file; false when it cannot be read.
bool KxReadWholeFile(const std::string& hostPath, std::string& data);

// The two halves of a replacement. A new empty file beside `hostPath`, created exclusively and
// private (0600) under a name no other file has: its descriptor (-1 on failure) and name in `temp`.
int KxCreateBeside(const std::string& hostPath, std::string& temp);
// Gives the file beside its final `mode`, closes it and renames it over `hostPath` (the name itself,
// a link there included). On failure the file beside is removed and `hostPath` untouched.
bool KxRenameOver(int fd, const std::string& temp, const std::string& hostPath, mode_t mode, bool durable);
// The mode a replacement of `hostPath` takes: the old file's permissions, or those a new file gets.
mode_t KxReplacementMode(const std::string& hostPath);
