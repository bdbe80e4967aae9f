// Resources as text files, registered in sets and found by kind and name without regard to case.
//
// Layout of a resource set (paths relative to its folder):
//   strings.txt              the string table
//   pictures/NAME.pic        16-colour pictures: bitmaps, icons, cursors (format in gdi/picture.cpp)
//   menus/NAME.menu          menus
//   accelerators/NAME.acc    accelerator tables
//   dialogs/NAME.dlg         dialog templates
// A numbered resource (MAKEINTRESOURCE(n)) is the file whose NAME is the decimal number n.
//
// In every format a line whose first non-blank character is '#' is a comment, blank lines are
// ignored, and quoted texts take the C escapes \n \t \\ \" (and \r, \a, \xHH, \ooo).
//
// strings.txt: one string a line, `NUMBER "text"`.
//
// Menus: one item a line; a POPUP's items follow it indented further than it.
//   POPUP "&File"
//     ITEM "&Open...\tCtrl+O" 1001
//     ITEM "&Close" 1002 GRAYED
//     SEPARATOR
//     POPUP "&Recent"
//       ITEM "None" 1100 INACTIVE
//   ITEM "&Help" 9000 HELP
// Flags after the id: GRAYED, INACTIVE, CHECKED, MENUBREAK, MENUBARBREAK, HELP.
//
// Accelerators: `KEY ID` a line. KEY is a key name, optionally with the modifiers Ctrl+, Shift+
// and Alt+ (Ctrl+O, Shift+F5, Alt+Backspace, Del, F1, Enter); a quoted one-character text
// ("a") is matched against WM_CHAR instead. Key names are those of platform/user/keynames.h.
//
// Dialog templates: a header, then one control a line. Coordinates are dialog units; STYLE is
// constant names and numbers joined by '|'.
//   DIALOG 20 20 200 80
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   CAPTION "Confirm Overwrite"
//   FONT 8 "MS Sans Serif"
//   CONTROL "&Yes" 6 button BS_DEFPUSHBUTTON | WS_TABSTOP 10 50 40 14
//   CONTROL "" 101 edit ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP 10 10 180 12
// CONTROL gives: text, id, class, style, x, y, width, height. WS_CHILD and WS_VISIBLE are implied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user.h"

namespace kx {

// The file name part of a resource name: a name as given, or the number of MAKEINTRESOURCE.
std::string resourceName(LPCSTR name);
bool findResource(std::string_view kind, LPCSTR name, std::string_view& data);
// Every registered file of a kind (folder), by lower-case name without extension.
std::vector<std::pair<std::string, std::string_view>> resourcesOfKind(std::string_view kind);
// Reads a quoted text with C escapes starting at s[i] == '"'; advances i past the closing quote.
bool readQuoted(std::string_view s, size_t& i, std::string& out);
// What is wrong with the registered resources (unreadable strings, pictures): one line each.
std::vector<std::string> resourceProblems();

}  // namespace kx
