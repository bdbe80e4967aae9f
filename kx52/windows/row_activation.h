// Activating a row (double click or Enter) of an archive window's pane: drives and directories are
// entered, archives opened, programs started and documents opened with their associated program;
// in the archive pane comments are shown.
#pragma once

#include <string_view>

#include "kx52/core/records.h"
#include "platform/windef.h"

// Activates the row under the caret of `list`, a pane of archive window `window`.
void ActivateRow(HWND window, HWND list);

// Opens an archive found in a pane: into `window` itself when it shows none, else in a new window.
// False when the archive could not be read (the window then stays untitled) or no window was made.
bool OpenArchiveFromRow(HWND window, std::string_view path, int kind);

// Gives an archive window, its archive list and its column header the kind of archive `kind`.
void SetWindowKind(HWND window, WindowSlot& slot, int kind);
// Makes `path` the window's archive path (kept in lower case) and title; empty for untitled.
void SetWindowArchive(HWND window, WindowSlot& slot, std::string_view path);
