// Bringing an archive window back in step with the disk: reading its catalogue again after the
// archive changed, and clearing a window whose archive is gone.
#pragma once

#include "platform/windef.h"

// The frame command that clears the active archive window.
constexpr WPARAM CMD_CLEAR_ARCHIVE_WINDOW = 1052;

// Reads the catalogue of the slot's window again into its archive pane with the window's archive
// mask. The frame is posted CMD_CLEAR_ARCHIVE_WINDOW when the archive is gone while the window
// still shows members, or when the new reading shows none. Nothing happens for a free slot or an
// untitled window.
void RefreshArchiveWindow(int slotIndex);

// Empties the window: no archive path, an empty archive pane, the archive mask "*.*", the title
// "[Untitled]" and every total 0; kind and slot stay.
void ClearArchiveWindow(HWND window);
