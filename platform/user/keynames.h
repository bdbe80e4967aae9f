// Key names shared by accelerator tables, the automation interface and tests:
// Tab, Enter (Return), Esc (Escape), Space, Backspace, Del (Delete), Ins (Insert), Home, End,
// PgUp (PageUp), PgDn (PageDown), Left, Right, Up, Down, F1 to F24, a letter or digit, and the
// modifiers Ctrl+, Shift+ and Alt+ before any of them (Ctrl+F6, Shift+F5, Alt+F4). Case is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

struct KeyChord {
  int vk = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

bool parseKeyName(std::string_view name, KeyChord& out);
// The key and Shift state that type an ASCII character on the US layout; false for others.
bool keyForChar(char c, KeyChord& out);

}  // namespace kx
