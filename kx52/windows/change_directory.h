// The Change Directory dialog (ChangeDir): moves the active archive window's directory pane, and
// the program, to a directory typed or chosen with Browse.
#pragma once

#include "platform/windef.h"

enum ChangeDirectoryControl : int {
  IDC_CHANGEDIR_CURRENT = 340,
  IDC_CHANGEDIR_TO = 348,
  IDC_CHANGEDIR_BROWSE = 349,
};

BOOL CALLBACK CHANGEDIRDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Change Directory (967).
void ChangeDirectoryCommand(HWND owner);
