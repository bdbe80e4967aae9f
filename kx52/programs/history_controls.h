// History lists in list boxes and combo boxes: the Run, New Archive and Express dialogs offer the
// last entries of their settings section, the newest first.
#pragma once

#include "kx52/core/settings.h"
#include "platform/windef.h"

// Fills a list box or combo box with the list's entries in the order of the keys in the file;
// other controls are left alone. A combo box then selects the newest entry that is not on drive A
// or B (or the newest when all are); with no entry it keeps the text it had.
void FillHistory(const HistoryList& list, HWND control);
