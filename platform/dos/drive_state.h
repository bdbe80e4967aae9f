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

// Whether a directory can be asked for its facts. A network share is asked by a helper thread given
// a time limit, so one that does not answer never holds up the program: it counts as silent, and is
// not asked again while the first question is still out. A recent answer is reused for a moment so
// that the questions of one refresh wait once at most. Local directories are asked directly.
enum class KxReach { kAnswers, kMissing, kSilent };
KxReach KxReachDirectory(const std::string& dir, bool network);

// Whether drive `letter`'s directory is there and answers (a network share within the limit).
bool KxDriveAnswers(char letter);

// For tests: the question a network share is asked (true when the directory is there), and the
// limit in milliseconds. A null probe restores the standard one (statvfs of the directory).
using KxMountProbe = bool (*)(const std::string& dir);
void KxSetMountProbe(KxMountProbe probe, unsigned limitMs);

// For tests: starts the drive table anew, as at the program's start, with the settings watch set
// up `ms` milliseconds after it (a negative delay restores the standard second). Until then each
// question looks at the settings file itself.
void KxSetSettingsWatchDelay(int ms);
