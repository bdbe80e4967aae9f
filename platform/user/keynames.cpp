/*
 * Turns key names such as "Ctrl+F6" into a virtual key with its modifiers, and ASCII characters
 * into the key and Shift state that type them. Both functions clear the caller's chord first; when
 * they return false vk is 0, though parseKeyName may have set modifiers by then. The punctuation
 * table repeats the US layout that charOf in input.cpp reads the other way, so the two must change
 * together.
 */
#include "platform/user/keynames.h"

#include <cctype>
#include <map>

#include "platform/user.h"

namespace kx {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool parseKeyName(std::string_view name, KeyChord& out) {
  static const std::map<std::string, int> named = {
      {"tab", VK_TAB},        {"enter", VK_RETURN},   {"return", VK_RETURN}, {"esc", VK_ESCAPE},
      {"escape", VK_ESCAPE},  {"space", VK_SPACE},    {"backspace", VK_BACK}, {"back", VK_BACK},
      {"del", VK_DELETE},     {"delete", VK_DELETE},  {"ins", VK_INSERT},    {"insert", VK_INSERT},
      {"home", VK_HOME},      {"end", VK_END},        {"pgup", VK_PRIOR},    {"pageup", VK_PRIOR},
      {"pgdn", VK_NEXT},      {"pagedown", VK_NEXT},  {"left", VK_LEFT},     {"right", VK_RIGHT},
      {"up", VK_UP},          {"down", VK_DOWN},      {"shift", VK_SHIFT},   {"ctrl", VK_CONTROL},
      {"alt", VK_MENU},       {"plus", VK_ADD},       {"minus", VK_SUBTRACT}};
  out = KeyChord{};
  std::string s = lower(name);
  for (;;) {
    size_t plus = s.find('+');
    // A plus sign splits off a modifier only when text follows it. "ctrl+shift+f5" sets ctrl, then
    // shift, and leaves "f5"; "ctrl+" stays whole, matches no name and fails.
    if (plus == std::string::npos || plus + 1 >= s.size()) break;
    std::string mod = s.substr(0, plus);
    if (mod == "ctrl" || mod == "control") out.ctrl = true;
    else if (mod == "shift") out.shift = true;
    else if (mod == "alt") out.alt = true;
    else return false;
    s = s.substr(plus + 1);
  }
  if (auto it = named.find(s); it != named.end()) {
    out.vk = it->second;
    return true;
  }
  if (s.size() >= 2 && s[0] == 'f' && std::isdigit(static_cast<unsigned char>(s[1]))) {
    int n = std::atoi(s.c_str() + 1);
    // Writing the number back rejects what atoi lets through: "f05" and "f5x" both read as 5 but
    // differ from "5".
    if (n >= 1 && n <= 24 && std::to_string(n) == s.substr(1)) {
      out.vk = VK_F1 + n - 1;
      return true;
    }
    return false;
  }
  if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) {
    out.vk = std::toupper(static_cast<unsigned char>(s[0]));
    return true;
  }
  return false;
}

bool keyForChar(char c, KeyChord& out) {
  out = KeyChord{};
  // Letter keys have the code of the capital, 32 below the small letter.
  if (c >= 'a' && c <= 'z') return out.vk = c - 32, true;
  if (c >= 'A' && c <= 'Z') return out.vk = c, out.shift = true, true;
  if (c >= '0' && c <= '9') return out.vk = c, true;
  // The index is the digit, so ')' comes first, for Shift+0.
  static const char* shiftedDigits = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (shiftedDigits[i] == c) return out.vk = '0' + i, out.shift = true, true;
  struct Pair {
    int vk;
    char plain, shifted;
  };
  static const Pair pairs[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                               {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                               {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
  for (const Pair& p : pairs) {
    if (p.plain == c) return out.vk = p.vk, true;
    if (p.shifted == c) return out.vk = p.vk, out.shift = true, true;
  }
  if (c == ' ') return out.vk = VK_SPACE, true;
  if (c == '\n' || c == '\r') return out.vk = VK_RETURN, true;
  if (c == '\t') return out.vk = VK_TAB, true;
  return false;
}

}  // namespace kx
