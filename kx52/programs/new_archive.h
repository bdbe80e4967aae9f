// The New Archive dialog (NEW_ARCHIVE): names a ZIP or ARJ archive that need not exist yet, in a
// target directory that is made when asked, and opens a window for it or gives it to an empty
// archive pane.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

enum NewArchiveControl : int {
  IDC_NEW_NAME = 268,
  IDC_NEW_DIRECTORY = 270,
  IDC_NEW_BROWSE = 271,
  IDC_NEW_ZIP = 272,
  IDC_NEW_ARJ = 273,
  IDC_NEW_SWITCHES = 401,
};

// The target directory as typed made whole: relative to the program's current directory, "." and
// ".." and a bare drive resolved by changing there and reading it back (the current directory is
// kept); a directory that does not exist stays as written, whole.
std::string ResolveArchiveDirectory(std::string_view typed);

// The archive's path in directory `directory`: a name without an extension gets ".Zip" or ".Arj"
// by kind, and the file name is lower case; the directory keeps its spelling.
std::string NewArchivePath(std::string_view directory, std::string_view name, int kind);

BOOL CALLBACK NEWARCHIVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for the archive. IDOK with `result` the window opened, or the window of `targetPane` which
// now shows the archive; IDCANCEL with dialogCancelled set (also when the name ends with a
// backslash, or the active window has a comment row selected).
int NewArchive(HWND owner, HWND targetPane, HWND& result);

// New Archive (900).
void NewArchiveCommand(HWND owner);
