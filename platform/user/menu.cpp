// Menus: bars and pop-ups made at run time or read from menu resources, their items and states.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/user/handles.h"
#include "platform/user/menu_items.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Keeps menus as handle-addressed lists of items, where a popup item holds the handle of another
// menu, so a menu bar is the root of a tree. The calls that address an item go through
// findMenuItem, by position or by command id, and new items are built by makeItem. Menu resources
// are parsed into the same structure through AppendMenu. Changes to a menu's items go through
// barChanged, which flags the frame of a window showing that menu as its bar. The table is a
// function-local static, built on first use, so start-up code can reach it.
HandleTable<Menu>& menus() {
  static HandleTable<Menu> t(0x0010);
  return t;
}

HMENU newMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  return menus().add(std::move(m));
}

// Takes the menu out of the table before walking its items, so a popup handle that leads back to
// this menu finds no entry and the recursion ends. The unique_ptr frees the menu when the call
// returns, after its popups are gone.
void destroyTree(HMENU h) {
  std::unique_ptr<Menu> m = menus().remove(h);
  if (!m) return;
  for (auto& item : m->items)
    if (item.flags & MF_POPUP) destroyTree(item.popup);
}

MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR item) {
  MenuItem it;
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) {
    it.popup = HMENU(idOrPopup);
    // A menu from CreateMenu becomes a popup once it is attached as one.
    if (Menu* sub = menuOf(it.popup)) sub->popup = true;
  } else {
    it.id = idOrPopup;
  }
  // With MF_BITMAP the item argument carries a bitmap handle in pointer form, so it must not be
  // read as a string. Separators and owner-drawn items get no text either, and a null item leaves
  // the text empty.
  if (flags & MF_BITMAP) it.bitmap = HBITMAP(reinterpret_cast<uintptr_t>(item));
  else if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && item) it.text = item;
  return it;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Reads the resource text: one item a line, a POPUP's items indented under it.
bool parseMenu(std::string_view text, HMENU root) {
  // A popup still accepting items, with the indent of its own POPUP line. Lines indented further
  // belong to it.
  struct Open {
    size_t indent;
    HMENU menu;
  };
  // The root stays at the bottom and is never popped. Take POPUP "File" at indent 0, POPUP
  // "Recent" at 2, ITEM "a" at 4 and ITEM "Quit" at 0: "a" goes into Recent, then Quit pops Recent
  // (0 <= 2) and File (0 <= 0) and lands in the root.
  std::vector<Open> stack{{0, root}};
  bool firstLine = true;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = trimmed(raw);
    // Blank and comment lines are skipped before their indent is looked at, so they can't close an
    // open popup.
    if (line.empty() || line.front() == '#') continue;
    // Measured on the raw line, since trimming has removed the indent from the other copy. A tab
    // counts as one column, the same as a space.
    size_t indent = raw.find_first_not_of(" \t");
    // The first real line sets the base indent, so a resource that is indented as a whole still
    // parses.
    if (firstLine) {
      stack[0].indent = indent;
      firstLine = false;
    }
    while (stack.size() > 1 && indent <= stack.back().indent) stack.pop_back();
    HMENU into = stack.back().menu;
    // With no popup open, a line deeper than the base has no parent to go under, so the resource
    // is rejected.
    if (stack.size() == 1 && indent > stack[0].indent) return false;
    size_t sp = line.find_first_of(" \t");
    std::string key(line.substr(0, sp));
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : trimmed(line.substr(sp));
    if (key == "SEPARATOR") {
      AppendMenu(into, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    if (key != "ITEM" && key != "POPUP") return false;
    std::string label;
    size_t i = 0;
    if (rest.empty() || rest[0] != '"' || !readQuoted(rest, i, label)) return false;
    std::string_view tail = trimmed(rest.substr(i));
    UINT flags = 0, id = 0;
    if (key == "ITEM") {
      size_t e = tail.find_first_of(" \t");
      std::string num(tail.substr(0, e));
      char* end = nullptr;
      // Base 0 accepts decimal, 0x hex and leading-zero octal: 0x10 gives 16. The check on end
      // then rejects trailing characters, as in 12x.
      id = UINT(std::strtoul(num.c_str(), &end, 0));
      if (num.empty() || *end) return false;
      tail = e == std::string_view::npos ? std::string_view() : trimmed(tail.substr(e));
    }
    while (!tail.empty()) {
      size_t e = tail.find_first_of(" \t");
      std::string flag(tail.substr(0, e));
      tail = e == std::string_view::npos ? std::string_view() : trimmed(tail.substr(e));
      for (char& c : flag) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (flag == "GRAYED") flags |= MF_GRAYED;
      else if (flag == "INACTIVE") flags |= MF_DISABLED;
      else if (flag == "CHECKED") flags |= MF_CHECKED;
      else if (flag == "MENUBREAK") flags |= MF_MENUBREAK;
      else if (flag == "MENUBARBREAK") flags |= MF_MENUBARBREAK;
      else if (flag == "HELP") flags |= MF_HELP;
      else return false;
    }
    if (key == "POPUP") {
      // The popup is attached to its parent before it has items. If a later line fails, destroying
      // the root therefore frees the popup too.
      HMENU sub = CreatePopupMenu();
      AppendMenu(into, flags | MF_POPUP, sub, label.c_str());
      stack.push_back(Open{indent, sub});
    } else {
      AppendMenu(into, flags | MF_STRING, id, label.c_str());
    }
  }
  return true;
}

void barChanged(HMENU menu) {
  // A bar shown by a window repaints with its frame.
  for (HWND top : userState().topLevels)
    if (Window* w = window(top); w && w->menu == menu) w->ncDirty = true;
}

}  // namespace

Menu* menuOf(HMENU menu) { return menus().get(menu); }

// By position only the given menu is searched; by command the search goes depth first through
// popups, and the first match wins. Popup items and separators never match an id. holder and index
// are written only on success and name the menu that directly contains the item, which may be a
// nested one. The pointer goes into the items vector, so inserting or erasing there invalidates
// it.
MenuItem* findMenuItem(HMENU menu, UINT item, UINT flags, HMENU* holder, int* index) {
  Menu* m = menuOf(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (holder) *holder = menu;
    if (index) *index = int(item);
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (holder) *holder = menu;
      if (index) *index = int(i);
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (MenuItem* found = findMenuItem(it.popup, item, flags, holder, index)) return found;
  }
  return nullptr;
}

}  // namespace kx

using namespace kx;

HMENU WINAPI CreateMenu(void) { return newMenu(false); }
HMENU WINAPI CreatePopupMenu(void) { return newMenu(true); }

BOOL WINAPI DestroyMenu(HMENU menu) {
  if (!menuOf(menu)) return FALSE;
  // Top-level windows drop the handle first, so none is left with a destroyed menu as its bar.
  for (HWND top : userState().topLevels)
    if (Window* w = window(top); w && w->menu == menu) w->menu = 0;
  destroyTree(menu);
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hwnd) {
  Window* w = window(hwnd);
  return w && !isChildWindow(*w) ? w->menu : 0;
}

// A menu of 0 takes the bar away. The previous menu is not destroyed and stays with the caller.
BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  Window* w = window(hwnd);
  if (!w || isChildWindow(*w) || (menu && !menuOf(menu))) return FALSE;
  w->menu = menu;
  // The bar takes space from the client area, so the frame is recalculated; the flags leave size,
  // position, order and activation alone.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void WINAPI DrawMenuBar(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || isChildWindow(*w)) return;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  Menu* m = menuOf(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return 0;
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? it.popup : 0;
}

int WINAPI GetMenuItemCount(HMENU menu) {
  Menu* m = menuOf(menu);
  return m ? int(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  Menu* m = menuOf(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return UINT(-1);
  const MenuItem& it = m->items[size_t(position)];
  return (it.flags & MF_POPUP) ? UINT(-1) : it.id;
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = findMenuItem(menu, item, flags);
  if (!it) return UINT(-1);
  UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                            MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | MF_HILITE | MF_OWNERDRAW);
  // For a popup the low byte keeps the state and the item count goes above it: a greyed popup with
  // 3 items gives 0x11 | 0x300 = 0x311.
  if (it->flags & MF_POPUP) state = (state & 0xFF) | (UINT(GetMenuItemCount(it->popup)) << 8);
  return state;
}

int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags) {
  MenuItem* it = findMenuItem(menu, item, flags);
  if (!it) return 0;
  // Without a usable buffer the result is the full text length, which lets a caller size one.
  if (!buffer || bufferSize <= 0) return int(it->text.size());
  // One byte is kept for the terminator: "Open file" with a size of 5 copies "Open" and returns 4.
  int n = std::min(int(it->text.size()), bufferSize - 1);
  std::memcpy(buffer, it->text.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR item) {
  Menu* m = menuOf(menu);
  if (!m) return FALSE;
  m->items.push_back(makeItem(flags, idOrPopup, item));
  barChanged(menu);
  return TRUE;
}

BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item) {
  Menu* m = menuOf(menu);
  if (!m) return FALSE;
  HMENU holder = menu;
  int index = int(m->items.size());
  // A position of -1, or one at or past the end, skips the search and keeps the defaults set
  // above, which append to the given menu.
  if (position != UINT(-1) && !((flags & MF_BYPOSITION) && position >= m->items.size())) {
    if (!findMenuItem(menu, position, flags, &holder, &index)) {
      if (!(flags & MF_BYPOSITION)) return FALSE;
    }
  }
  // A command id may have been found in a nested popup, so the new item goes in front of it there.
  Menu* target = menuOf(holder);
  target->items.insert(target->items.begin() + index, makeItem(flags, idOrPopup, item));
  barChanged(holder);
  return TRUE;
}

BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item) {
  MenuItem* it = findMenuItem(menu, position, flags);
  if (!it) return FALSE;
  MenuItem fresh = makeItem(flags, idOrPopup, item);
  // The whole item is replaced below, so its check mark bitmaps must be carried over.
  fresh.checkedMark = it->checkedMark;
  fresh.uncheckedMark = it->uncheckedMark;
  *it = fresh;
  barChanged(menu);
  return TRUE;
}

// Only detaches the item. A popup it held keeps its handle and can be attached elsewhere;
// DeleteMenu also destroys it.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder;
  int index;
  if (!findMenuItem(menu, position, flags, &holder, &index)) return FALSE;
  Menu* m = menuOf(holder);
  m->items.erase(m->items.begin() + index);
  barChanged(holder);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder;
  int index;
  MenuItem* it = findMenuItem(menu, position, flags, &holder, &index);
  if (!it) return FALSE;
  // Read before the removal, because erasing the item leaves the pointer to it invalid.
  HMENU sub = (it->flags & MF_POPUP) ? it->popup : 0;
  RemoveMenu(holder, UINT(index), MF_BYPOSITION);
  if (sub) destroyTree(sub);
  return TRUE;
}

// Returns the earlier check state, or -1 when there is no such item, since 0 already means
// unchecked. The check argument carries both the new state and the by-position bit.
BOOL WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuItem* it = findMenuItem(menu, item, check);
  if (!it) return -1;
  BOOL was = (it->flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return was;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU holder = 0;
  MenuItem* it = findMenuItem(menu, item, enable, &holder);
  if (!it) return -1;
  BOOL was = BOOL(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  barChanged(menu);
  return was;
}

BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
  MenuItem* it = findMenuItem(menu, item, hilite);
  if (!it) return FALSE;
  it->flags = (it->flags & ~MF_HILITE) | (hilite & MF_HILITE);
  DrawMenuBar(hwnd);
  return TRUE;
}

BOOL WINAPI SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  MenuItem* it = findMenuItem(menu, item, flags);
  if (!it) return FALSE;
  it->uncheckedMark = unchecked;
  it->checkedMark = checked;
  return TRUE;
}

HMENU WINAPI LoadMenu(HINSTANCE, LPCSTR name) {
  std::string_view data;
  if (!findResource("menus", name, data)) return 0;
  HMENU root = CreateMenu();
  if (!parseMenu(data, root)) {
    // Parsing may have stopped halfway, so the root goes together with the popups already attached
    // to it.
    DestroyMenu(root);
    return 0;
  }
  return root;
}

namespace {

// A class menu name such as "#12" stands for integer resource 12; other names are looked up as
// they are.
HMENU loadClassMenu(HINSTANCE inst, const std::string& name) {
  if (!name.empty() && name[0] == '#') return LoadMenu(inst, MAKEINTRESOURCE(std::atoi(name.c_str() + 1)));
  return LoadMenu(inst, name.c_str());
}

// The static object's constructor fills in the hook at start-up, so the non-client code can load a
// class's menu through it.
struct Registration {
  Registration() { kx::nonClientHooks().loadClassMenu = loadClassMenu; }
} registration;

}  // namespace
