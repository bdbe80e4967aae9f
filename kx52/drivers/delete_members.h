// Deleting members from an archive: the Delete commands and the trash can hand the archive pane's
// selection to the archiver, after the confirmation and the guard against emptying the archive.
#pragma once

#include "platform/windef.h"

// Deletes the selected member rows of the archive window's archive pane, ZIP or ARJ by the
// window's kind. True when the archiver deleted them; false when nothing was selected, the user
// stopped it, it was refused with a message, or the archiver failed (also shown).
bool DeleteSelectedMembers(HWND window);

// Edit > Delete: the active window's archive pane. 3045 without a selection; a selected comment
// row is refused.
void DeleteArchiveSelection(HWND frame);
