// Menus inside the platform: items, the table of menu handles, and the loop that tracks them.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace kx {

struct MenuItem {
  UINT flags = 0;  // MF_ state and kind bits
  UINT id = 0;
  HMENU popup = 0;
  std::string text;
  HBITMAP bitmap = 0;  // MF_BITMAP items
  HBITMAP checkedMark = 0;
  HBITMAP uncheckedMark = 0;
};

struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
};

Menu* menuOf(HMENU menu);
// Finds an item by command (searching submenus) or by position; sets the menu holding it.
MenuItem* findMenuItem(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, int* index = nullptr);

// Pictures drawn for the items that MDI merges into a frame's bar when a child is maximised.
const HBITMAP kSysMenuBitmap = 0xFFF1;
const HBITMAP kRestoreBitmap = 0xFFF2;

// Runs the menu loop of a window: from its bar (SC_MOUSEMENU, SC_KEYMENU) or as a pop-up.
void menuCommand(HWND hwnd, WPARAM sysCommand, LPARAM lParam);
// Shows a pop-up at a screen point and tracks it; returns the command chosen, or 0.
UINT trackPopup(HMENU menu, HWND owner, POINT at, UINT flags, bool systemMenu);

}  // namespace kx
