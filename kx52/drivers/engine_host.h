// Two host services the engine runs need, kept here until the platform offers them: a private
// file created without following a link, and a pause that sleeps.
#pragma once

#include <string_view>

#include "platform/windef.h"

// Creates (or empties) the file at the DOS path for writing, readable and writable by the user
// alone (0600) from its first byte on; a link in its place is not followed. The descriptor, or
// -1 when the file cannot be created so.
int CreatePrivateFile(std::string_view dosPath);
// Writes all of `text`; false on a short write.
bool WriteWhole(int fd, std::string_view text);

// Sleeps `ms` milliseconds without taking messages; on the headless back end its clock moves on
// by as much.
void PauseMilliseconds(DWORD ms);
