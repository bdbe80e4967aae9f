// The operations of the automation interface, shared by the socket server and by tests.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace kx::automation {

std::string treeJson();
bool click(HWND hwnd, int x, int y, const std::string& how, std::string& error);
// Presses the left button at a point of one window, moves in `steps` even steps and releases at a
// point of another window (`to` 0: a screen point), as the mouse would; Shift is held from the
// press to the release when `shift` says so.
bool drag(HWND from, POINT fromPoint, HWND to, POINT toPoint, int steps, bool shift, std::string& error);
bool keys(HWND hwnd, const std::vector<std::string>& keys, std::string& error);
bool command(HWND hwnd, int id, bool send, std::string& error);
bool shot(HWND hwnd, std::vector<unsigned char>& png, std::string& error);
bool pixels(HWND hwnd, std::vector<DWORD>& out, int& width, int& height);
// Selects list row `index` as a click on it would, with Ctrl or Shift held when `how` says so.
bool selectRow(HWND hwnd, int index, const std::string& how, std::string& error);
// Replaces an edit's whole text as typing over it would (modified, EN_CHANGE).
bool setText(HWND hwnd, const std::string& text, std::string& error);
// Opens a pop-up of the window's menu bar (its id is its handle) or chooses a command, as the menu
// loop does: WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT down to it, then the menu closes and a
// chosen command is posted. Greyed or disabled items on the way are refused.
bool chooseMenu(HWND hwnd, UINT id, std::string& error);

}  // namespace kx::automation
