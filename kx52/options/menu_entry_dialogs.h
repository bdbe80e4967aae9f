// The "Application Setup" (command 953) and "Archive Macros" (1003) dialogs: they edit the entries
// of the Applications and Macros menus and rebuild the menu at Done.
#pragma once

#include "platform/windef.h"

BOOL CALLBACK KX4_LAUNCHMENUDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK KX4_MACROSMENUDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ApplicationsDialog(HWND owner);
void MacrosDialog(HWND owner);
