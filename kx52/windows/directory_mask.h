// The display selection dialog (DIR_MASK): the mask of the focused pane of the active window, with
// check boxes that write common selections into its edit.
#pragma once

#include <string>

#include "platform/windef.h"

enum DirectoryMaskControl : int {
  IDC_MASK_CURRENT = 255,
  IDC_MASK_NEW = 256,
  IDC_MASK_ALL_FILES = 257,
  IDC_MASK_PROGRAMS = 258,
  IDC_MASK_ARJ = 259,
  IDC_MASK_ZIP = 260,
  IDC_MASK_HELP = 374,
  IDC_MASK_ALL_ARCHIVES = 1051,
};

struct MaskBoxes {
  bool allArchives, arj, zip, programs, allFiles;
};

// After check box `box` was clicked (its new state already in `boxes`): the boxes it clears are
// cleared in `boxes` and the new text of the edit returned in `text`. False when the click leaves
// the text as it is.
bool MaskAfterClick(int box, MaskBoxes& boxes, std::string& text);

BOOL CALLBACK KX4_DIRECTORYMASKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog for the active archive window; the new selection is stored and its pane listed
// again on Ok.
void ShowDirectoryMaskDialog(HWND owner);
