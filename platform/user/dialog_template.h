// Dialog templates read from their text form (platform/user/resources.h gives the format).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user.h"

namespace kx {

struct DialogItemTemplate {
  std::string text;
  int id = 0;
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  DWORD exStyle = 0;
  std::string caption;
  std::string className;  // empty: the standard dialog class
  std::string menu;
  int pointSize = 0;      // 0: the system font
  std::string faceName;
  std::vector<DialogItemTemplate> items;
};

// Reads a template; on failure says why in `error` (line number and what is wrong).
bool parseDialogTemplate(std::string_view text, DialogTemplate& out, std::string& error);
// The value of a style expression: names of the standard constants and numbers joined by '|'.
bool parseStyle(std::string_view expression, DWORD& out);

}  // namespace kx
