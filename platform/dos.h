// DOS services: drives, DOS paths over host paths, directories, files and attributes.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// Turns a DOS path (drive letter, '\' or '/', '.' and '..') into the host path it names, looking up
// each existing component without regard to case. A component that does not exist keeps the case it
// was given, so a new file is created under the name as typed. Returns false for a path that leaves
// its drive's root or names a drive that is not mapped.
bool DosPathToHost(std::string_view dosPath, std::string& hostPath);

// The DOS spelling of a host path, for what the program shows.
std::string HostPathToDos(std::string_view hostPath);
