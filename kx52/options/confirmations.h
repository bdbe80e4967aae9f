// The Confirmation dialog (command 1002): which operations ask before they act.
#pragma once

#include "platform/windef.h"

BOOL CALLBACK WARNINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ConfirmationsDialog(HWND owner);
