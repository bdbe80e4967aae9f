// Asking for a directory: the chooser (GET_TARGET) that every Browse button opens, and the
// "Target Extraction Directory" question (ConfirmTarget) of the extract operations.
#pragma once

#include <string>

#include "platform/windef.h"

enum TargetDirectoryControl : int {
  IDC_TARGET_CURRENT = 236,
  IDC_TARGET_LIST = 237,
  IDC_TARGET_NEW = 238,
  IDC_CONFIRM_DEFAULT = 416,
  IDC_CONFIRM_CURRENT = 417,
  IDC_CONFIRM_OTHER = 418,
  IDC_CONFIRM_SHOWN = 419,
};

BOOL CALLBACK GETTARGETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK CONFIRMTARGETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Lets the user walk drives and directories and name a target. True with the target as a whole
// path (a name chosen from the list is taken in the directory the list showed); on Cancel false,
// `result` empty and dialogCancelled set. In Manager mode the program's current directory is the
// active archive window's directory again afterwards.
bool ChooseTargetDirectory(HWND owner, std::string& result);

// Asks whether to extract to the default target or to another directory. True with the directory;
// on Cancel false, dialogCancelled set and the program back in SavedDirectory.
bool AskTargetDirectory(HWND owner, std::string& result);
