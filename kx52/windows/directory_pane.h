// The directory pane: listing one disk directory by the window's display selection, the rows it
// shows, and moving through drives and directories with each window's memory of the last
// directory visited on every drive.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// At most this many rows are shown; a longer listing is cut and string 3049 shown.
constexpr int kMaxDirectoryRows = 1022;

// The row of a file (string 3066 without its newline): lower-case name twice, size, the last-write
// date as month/day/year - 1900 and the time in 12-hour form ending in 'a' or 'p'.
std::string FileRowText(std::string_view name, long size, unsigned dosDate, unsigned dosTime);

// Rebuilds the directory pane of the slot from the disk. FALSE when the program's current directory
// cannot be read or the pane's directory cannot be entered (the pane then keeps its rows).
BOOL RefreshDirectoryPane(int slotIndex);

// Turns the rows of a fresh listing in the list into the pane's rows (drives, then directories, then
// files) and records their count and file bytes in the slot of the list's archive window.
void FormatDirectoryRows(HWND list);

// Changes the pane of an archive window to the drive ("[-c-]") or directory ("[NAME]") of a row.
// FALSE when the pane stays where it was.
BOOL ChangePaneDirectory(HWND window, std::string_view row);

// Makes the program's current directory the pane's directory, remembered for its drive, and lists
// it. FALSE when it cannot be read or listed.
BOOL ShowCurrentDirectoryInPane(int slotIndex);
