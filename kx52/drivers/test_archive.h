// Edit > Test: the archiver tests an archive of the active window and the outcome is shown.
#pragma once

#include "platform/windef.h"

// Manager mode: the archive of the active window's archive pane, or the archive selected in its
// directory pane when that pane has the focus.
void TestArchive(HWND frame);
