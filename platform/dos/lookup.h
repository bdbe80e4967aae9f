// Finding a name in a host directory without regard to case.
#pragma once

#include <time.h>

#include <string>

// The entry of host directory `dir` whose name equals `name` without regard to ASCII case: the exact
// spelling when it exists, else of the names that match the smallest (byte order), else `name`
// itself.
std::string KxMatchName(const std::string& dir, const std::string& name);

// The host path of entry `name` of host directory `dir`.
std::string KxJoinHost(const std::string& dir, const std::string& name);

// Whether a time stamp lies far enough in the past (beyond any file system's resolution) that the
// next change of its file or directory is sure to move it on.
bool KxStampSettled(const timespec& stamp);
