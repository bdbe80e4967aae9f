// Putting files into an archive: files dropped from the desktop, the selection of a directory
// pane, and the members an extraction staged in the temp directory (the second half of a copy or
// move between archives).
#pragma once

#include "platform/windef.h"

enum class AddMode { Copy, Move };

// Adds the files that the frame listed in kx5files (one full path a line) to the archive of the
// archive pane `targetList`, of `kind`, with the dropped files' directory current; then shows the
// archive anew.
void AddDroppedFiles(int kind, HWND targetList);

// Adds (or, with Move, moves) the selection of the directory pane `sourceList` to the archive of
// the archive pane `targetList`, or, with no source list, moves the members named in kx5files from
// the temp directory, keeping their stored paths. Every selected row is taken. The target window
// and the source's directory pane are shown anew, and the active window's directory is current
// afterwards. True when the engine ran and reported success: only then may a move between
// archives delete what it moved from the source.
bool ZipAddOrMove(HWND sourceList, HWND targetList, AddMode mode);
bool ArjAddOrMove(HWND sourceList, HWND targetList, AddMode mode);
