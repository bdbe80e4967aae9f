// The commands of the program on archives of the read-only formats, run by the internal engine
// over libarchive in place of the zip engines and ARJ.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

// Extracts the members (stored names; all when empty) of the archive at a DOS path into a DOS
// directory, with their stored directories or without, and tells the user what was refused (and,
// when `announce`, that all went well). True when every member asked for was written.
bool ExtractOtherMembers(HWND owner, const std::string& archive, const std::string& directory,
                         const std::vector<std::string>& members, bool withPaths, bool announce);

// Tests the archive and shows the outcome. True when no error was found.
bool TestOtherArchiveCommand(HWND owner, const std::string& archive);

// For a window or archive of kind KIND_OTHER: says that the format is read-only here and returns
// true (the caller stops); false for every other kind.
bool RefuseReadOnlyKind(HWND owner, int kind);
