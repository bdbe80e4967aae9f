// What the DOS services share inside: drive roots, resolving DOS paths, the current directories.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The host directory of a drive letter (either case); false when the letter is not mapped.
bool KxDriveRoot(char letter, std::string& root);

// A DOS path taken apart: its drive letter (upper case), its components below the drive root in
// their host spelling where they exist, and the host path they name.
struct KxDosPath {
  char letter = 0;
  std::vector<std::string> parts;
  std::string host;
};
bool KxResolveDos(std::string_view dosPath, KxDosPath& path);

// The current drive (upper-case letter) and the components of a drive's current directory.
char KxCurrentDrive();
std::vector<std::string> KxCurrentParts(char letter);
