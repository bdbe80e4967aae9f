// The Kestrix Defaults dialog (command 951): default directories, the ARC and LZH programs, the
// virus scanner and whether the open windows are saved at shutdown.
#pragma once

#include "platform/windef.h"

BOOL CALLBACK KX4_DEFAULTSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DefaultsDialog(HWND owner);
