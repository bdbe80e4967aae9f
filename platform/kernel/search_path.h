// Finding a file by a bare name the way the kernel looks for programs and libraries.
#pragma once

#include <string>

// Looks for `name` (no directory in it) in the current directory, the program directory, the Windows
// directory and then along PATH, each without regard to case. True with the host path of the first
// regular file found.
bool KxSearchFile(const std::string& name, std::string& host);
