// The directory pane: listing one disk directory by the window's display selection, the rows it
// shows, and moving through drives and directories with each window's memory of the last
// directory visited on every drive.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// At most this many rows are shown; a longer listing is cut and string 3049 shown. The list holds
// far more: the limit is there so that a directory of millions of entries cannot take all memory
// (some hundreds of megabytes of rows at the limit).
constexpr int kMaxDirectoryRows = 1'000'000;

// The row of a file (string 3066 without its newline): the name in lower case as shown, the name as
// on disk, size, the last-write date as month/day/four-digit year and the time in 12-hour form
// ending in 'a' or 'p'.
std::string FileRowText(std::string_view name, long size, unsigned dosDate, unsigned dosTime);

// The current directory as the pane keeps it: each name as on disk, a root without its backslash
// ("C:"). False when it cannot be read.
bool CurrentPaneDirectory(std::string& directory);

// Rebuilds the directory pane of the slot from the disk. FALSE when the program's current directory
// cannot be read or the pane's directory cannot be entered (the pane then keeps its rows).
BOOL RefreshDirectoryPane(int slotIndex);

// Turns the rows of a fresh listing in the list into the pane's rows (drives, then directories, then
// files) and records their count and file bytes in the slot of the list's archive window.
// Rows past `limit` are dropped with string 3049.
void FormatDirectoryRows(HWND list, int limit = kMaxDirectoryRows);

// Changes the pane of an archive window to the drive ("[-c-]") or directory ("[NAME]") of a row.
// FALSE when the pane stays where it was.
BOOL ChangePaneDirectory(HWND window, std::string_view row);

// Makes the program's current directory the pane's directory, remembered for its drive, and lists
// it. FALSE when it cannot be read or listed.
BOOL ShowCurrentDirectoryInPane(int slotIndex);
