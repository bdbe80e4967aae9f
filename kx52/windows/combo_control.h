// The toolbar's drive selector (kxcombobox): the status text on mouse moves and Tab between the
// bars and the active archive window.
#pragma once

#include "platform/windef.h"

// The system combo box's procedure, behind KXCOMBOPROC (set when kxcombobox is registered).
extern WNDPROC systemComboProc;

LRESULT CALLBACK KXCOMBOPROC(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
