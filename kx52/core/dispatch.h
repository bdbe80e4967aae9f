// The frame's commands: dispatch over the command table, the mode switch and the status texts of
// highlighted menu items.
#pragma once

#include "platform/windef.h"

// WM_COMMAND of the frame; false when the number goes to the default frame procedure.
bool DispatchFrameCommand(HWND frame, WPARAM command, LPARAM lParam);
// WM_MENUSELECT: the item's status text and help context; a pop-up (its handle in `item`) shows
// "Ready" whatever its handle's number.
void SelectMenuItem(WPARAM item, LPARAM flagsAndMenu);
// Switches to "Manager" or "Express": menus, accelerators, bars, caption, [switches] Mode. 1 on
// success, 0 when the window has no caption or the menu cannot be set.
int SwitchMode(HWND window, const char* mode);
// Fills the Applications and Macros submenus of the Manager menu from the settings.
void FillUserMenus(HMENU menu, int shift);
// The Applications or the Macros submenu of the Manager menu, wherever a maximised child puts it.
HMENU UserSubmenu(HMENU menu, bool applications);
