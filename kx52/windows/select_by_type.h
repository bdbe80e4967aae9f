// Select Files By Type (SelByType): selects or deselects the rows of the active archive window's
// focused list whose names match one or more patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

enum SelectByTypeControl : int {
  IDC_SELTYPE_SELECT = 327,
  IDC_SELTYPE_DESELECT = 328,
  IDC_SELTYPE_TEXT = 329,
};

// The patterns of a text such as "*.exe; *.com": split at ';', leading blanks dropped, empty ones
// left out.
std::vector<std::string> SelectionPatterns(std::string_view text);

// Selects (or deselects) every row of the list whose first field matches one of the patterns;
// other rows keep their state. The list is repainted once.
void SelectRowsByType(HWND list, std::string_view patterns, bool select);

BOOL CALLBACK SELBYTYPEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Select Files (1017).
void SelectFilesCommand(HWND owner);
