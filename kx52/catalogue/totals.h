// What is built on the rows of the panes: Select All with the directory pane's totals, and the
// selected rows written to the list file for an engine.
#pragma once

#include <string>

#include "platform/windef.h"

constexpr int kSelectAllFiles = 903;    // the directory pane
constexpr int kSelectAllMembers = 913;  // the archive pane

// Select All on a pane of the active archive window: 903 the directory pane, 913 the archive pane,
// any other command the focused list. Selects every row (but drives and directories in the
// directory pane) or, when the list had a selection and the toggle is off, none. The directory
// pane's summary text (string 3051) is returned in `summary`, empty for the archive pane.
void ShowSelectAll(int command, std::string& summary);
// The Select All commands: 913 first gives the archive pane the focus; the directory pane's
// summary goes to the status bar.
void SelectAllCommand(int command);

// Writes the names of the selected rows of the active window's focused list to kx5files in the
// temp directory, one a line; directory rows as "NAME\*.*", drives, the parent and comments left
// out. The number of names written, 0 when none or when the file cannot be made.
int WriteSelectedRows();
