// Dropped files as other programs on the desktop take them: a text/uri-list of file URIs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// "file://" and the absolute host path, every byte but the unreserved characters and '/'
// percent-encoded (UTF-8 names byte by byte).
std::string fileUri(std::string_view hostPath);

// The list of the host files that DOS paths name (as the drive table maps them, each existing name
// in its on-disk spelling), one URI a line ended by CR LF. False, with the path, for a path that
// names no host file.
bool uriListOfDosPaths(const std::vector<std::string>& dosPaths, std::string& list, std::string& badPath);

}  // namespace kx
