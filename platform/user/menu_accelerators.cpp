// Accelerator tables: read from their resource text, and the keys they turn into commands.
#include <cctype>
#include <string_view>

#include "platform/user/handles.h"
#include "platform/user/keynames.h"
#include "platform/user/menu_items.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Turns key messages into WM_COMMAND by matching them against tables parsed from resource text. An
// entry is either a virtual key with exact modifiers, matched on key-down messages, or a single
// character, matched on character messages; virtualKey says which of key and ch counts.
// LoadAccelerators stores a table only if it parsed completely, and TranslateAccelerator uses the
// first entry that matches.
struct Accelerator {
  bool virtualKey = true;
  KeyChord key;
  char ch = 0;  // for character entries
  UINT id = 0;
};

struct AcceleratorTable {
  std::vector<Accelerator> entries;
};

HandleTable<AcceleratorTable>& tables() {
  static HandleTable<AcceleratorTable> t(0x0010);
  return t;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool parseTable(std::string_view text, AcceleratorTable& out) {
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trimmed(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    Accelerator a;
    size_t i = 0;
    if (line.front() == '"') {
      std::string s;
      // A quoted entry must hold exactly one byte.
      if (!readQuoted(line, i, s) || s.size() != 1) return false;
      a.virtualKey = false;
      a.ch = s[0];
    } else {
      // The key name ends at the first blank, so a line without an id after it fails.
      i = line.find_first_of(" \t");
      if (i == std::string_view::npos || !parseKeyName(line.substr(0, i), a.key)) return false;
    }
    std::string id(trimmed(line.substr(i)));
    char* end = nullptr;
    a.id = UINT(std::strtoul(id.c_str(), &end, 0));
    if (id.empty() || *end) return false;
    out.entries.push_back(a);
  }
  return true;
}

// GetKeyState sets the top bit of its signed short while a key is down, which makes the value
// negative.
bool held(int vk) { return GetKeyState(vk) < 0; }

}  // namespace
}  // namespace kx

using namespace kx;

HACCEL WINAPI LoadAccelerators(HINSTANCE, LPCSTR name) {
  std::string_view data;
  if (!findResource("accelerators", name, data)) return 0;
  auto table = std::make_unique<AcceleratorTable>();
  if (!parseTable(data, *table)) return 0;
  return tables().add(std::move(table));
}

// Returns 1 once an entry matches, even if no command is sent, so the caller knows the message is
// used up.
int WINAPI TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
  AcceleratorTable* t = tables().get(accel);
  if (!t || !msg || !IsWindow(hwnd)) return 0;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool ch = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key && !ch) return 0;
  for (const Accelerator& a : t->entries) {
    if (key && a.virtualKey) {
      if (int(msg->wParam) != a.key.vk) continue;
      // Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is also held.
      if (a.key.shift != held(VK_SHIFT) || a.key.ctrl != held(VK_CONTROL) || a.key.alt != held(VK_MENU)) continue;
    } else if (ch && !a.virtualKey) {
      if (char(msg->wParam) != a.ch) continue;
    } else {
      continue;
    }
    // A command whose menu item is greyed does nothing, as its menu item would.
    HMENU menu = GetMenu(hwnd);
    if (menu) {
      // Gives the window a chance to update its items before their state is read. The handler may
      // destroy the window, hence the check that follows.
      SendMessage(hwnd, WM_INITMENU, menu, 0);
      if (!IsWindow(hwnd)) return 1;
      UINT state = GetMenuState(menu, a.id, MF_BYCOMMAND);
      // An id that isn't in the menu gives -1, which has the grey bits set, so it is ruled out
      // first and its command is still sent.
      if (state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    }
    if (IsIconic(hwnd) && menu) return 1;
    // The 1 in the high word of lParam marks the command as coming from an accelerator.
    SendMessage(hwnd, WM_COMMAND, a.id, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
