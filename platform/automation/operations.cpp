/*
 * Lets a program outside the user interface look at its windows and work them. treeJson describes
 * the windows as JSON, node calling itself for the children; pixels and shot read the picture from
 * the top-level window's surface. Clicks, drags, keys and row selection go through the input
 * functions as mouse and keyboard events, while command, setText and chooseMenu talk to the window
 * by messages. Handles are checked on entry, and checked again in places where a message sent
 * meanwhile may have destroyed a window or changed a menu.
 */
#include "platform/automation/operations.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/gdi/png.h"
#include "platform/user/keynames.h"
#include "platform/user/menu_items.h"
#include "platform/user/window.h"

namespace kx::automation {
namespace {

// Bytes from 0x80 up pass unchanged, so UTF-8 stays UTF-8. They are read as unsigned, since a
// negative char would be taken for a control character.
void jsonString(std::string& out, const std::string& s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(char(c));
        }
    }
  }
  out.push_back('"');
}

void jsonRect(std::string& out, const RECT& r) {
  out += "{\"left\":" + std::to_string(r.left) + ",\"top\":" + std::to_string(r.top) +
         ",\"right\":" + std::to_string(r.right) + ",\"bottom\":" + std::to_string(r.bottom) + "}";
}

// Asks for the length first and gives the text one byte more for its terminating null, then cuts
// the string to what was really copied. An error result or a length above 1 << 20 yields an empty
// text.
std::string itemText(HWND h, UINT lenMsg, UINT textMsg, int i) {
  LRESULT n = SendMessage(h, lenMsg, WPARAM(i), 0);
  if (n < 0 || n > 1 << 20) return "";
  std::string s(size_t(n) + 1, '\0');
  LRESULT got = SendMessage(h, textMsg, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? size_t(got) : 0);
  return s;
}

// A menu's items; a pop-up's id is its handle, as WM_MENUSELECT names it.
void menuJson(std::string& out, HMENU menu, int depth) {
  out.push_back('[');
  Menu* m = menuOf(menu);
  for (size_t i = 0; m && i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (i) out.push_back(',');
    bool popup = (it.flags & MF_POPUP) != 0;
    out += "{\"text\":";
    jsonString(out, it.text);
    out += ",\"id\":" + std::to_string(popup ? UINT(it.popup) : it.id);
    out += std::string(",\"separator\":") + ((it.flags & MF_SEPARATOR) ? "true" : "false");
    out += std::string(",\"checked\":") + ((it.flags & MF_CHECKED) ? "true" : "false");
    out += std::string(",\"greyed\":") + ((it.flags & (MF_GRAYED | MF_DISABLED)) ? "true" : "false");
    // Pop-ups are nested a few levels at most; the bound keeps a menu that holds itself finite.
    if (popup && depth < 8) {
      out += ",\"items\":";
      menuJson(out, it.popup, depth + 1);
    }
    out.push_back('}');
  }
  out.push_back(']');
}

void node(std::string& out, HWND h) {
  Window* w = window(h);
  out += "{\"handle\":" + std::to_string(h) + ",\"class\":";
  jsonString(out, w->cls->name);
  // Only child windows have an id to report; others are given 0.
  out += ",\"id\":" + std::to_string(isChildWindow(*w) ? w->id : 0) + ",\"text\":";
  LRESULT kind = SendMessage(h, WM_KXQUERYKIND, 0, 0);
  if (!(w = window(h))) return;
  // An edit keeps its text itself; a password's is never reported.
  if (kind == KXKIND_EDIT) {
    std::string text;
    if (!(w->style & ES_PASSWORD)) {
      // One byte more than the length for the terminating null; the second resize removes it
      // again.
      text.resize(size_t(GetWindowTextLength(h)) + 1);
      text.resize(size_t(GetWindowText(h, text.data(), int(text.size()))));
    }
    jsonString(out, text);
  } else {
    jsonString(out, w->text);
  }
  if (!isChildWindow(*w) && w->menu) {
    out += ",\"menu\":";
    menuJson(out, w->menu, 0);
  }
  RECT screen;
  GetWindowRect(h, &screen);
  out += ",\"rect\":";
  jsonRect(out, screen);
  out += ",\"parentRect\":";
  jsonRect(out, w->rect);
  out += std::string(",\"visible\":") + (IsWindowVisible(h) ? "true" : "false");
  out += std::string(",\"enabled\":") + (IsWindowEnabled(h) ? "true" : "false");
  if (kind == KXKIND_LISTBOX || kind == KXKIND_COMBOBOX) {
    bool list = kind == KXKIND_LISTBOX;
    // A negative count, as an error gives, leaves both arrays empty.
    LRESULT count = SendMessage(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    out += ",\"items\":[";
    for (int i = 0; i < count; ++i) {
      if (i) out.push_back(',');
      jsonString(out, itemText(h, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, list ? LB_GETTEXT : CB_GETLBTEXT, i));
    }
    out += "],\"selected\":[";
    bool first = true;
    for (int i = 0; i < count; ++i) {
      // LB_GETSEL answers a negative value on error, hence the test for more than 0. A combo box
      // has one selection at most; with none, CB_GETCURSEL is -1, which matches no row and shows
      // up as the caret.
      bool sel = list ? SendMessage(h, LB_GETSEL, WPARAM(i), 0) > 0 : SendMessage(h, CB_GETCURSEL, 0, 0) == i;
      if (!sel) continue;
      if (!first) out.push_back(',');
      out += std::to_string(i);
      first = false;
    }
    out += "],\"caret\":" + std::to_string(list ? SendMessage(h, LB_GETCARETINDEX, 0, 0) : SendMessage(h, CB_GETCURSEL, 0, 0));
  } else if (kind == KXKIND_BUTTON) {
    out += ",\"checked\":" + std::to_string(SendMessage(h, BM_GETCHECK, 0, 0));
  }
  out += ",\"children\":[";
  // Looked up afresh because the messages sent above may have destroyed the window; its children
  // array is then empty.
  if ((w = window(h))) {
    // Works on a copy: describing a child sends it messages, and these may change the window's own
    // list. Children gone by their turn are passed over.
    std::vector<HWND> children = w->children;
    bool first = true;
    for (HWND c : children) {
      if (!window(c)) continue;
      if (!first) out.push_back(',');
      node(out, c);
      first = false;
    }
  }
  out += "]}";
}

// Modifiers go down before the key and come up after it in reverse order, so that the key's press
// and release both see them held.
void chord(const KeyChord& k) {
  if (k.ctrl) input::key(VK_CONTROL, true);
  if (k.alt) input::key(VK_MENU, true);
  if (k.shift) input::key(VK_SHIFT, true);
  input::key(k.vk, true);
  input::key(k.vk, false);
  if (k.shift) input::key(VK_SHIFT, false);
  if (k.alt) input::key(VK_MENU, false);
  if (k.ctrl) input::key(VK_CONTROL, false);
}

void typeText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    KeyChord k;
    if (c < 0x80 && keyForChar(char(c), k)) {
      chord(k);
      ++i;
      continue;
    }
    // Characters beyond the US layout arrive as text, one code point at a time.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload, and each further byte adds six bits: 0xC3 0xA9 gives
    // 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = extra ? (c & (0x3F >> extra)) : c;
    size_t k2 = 1;
    for (; k2 <= size_t(extra) && i + k2 < text.size(); ++k2) cp = (cp << 6) | (text[i + k2] & 0x3F);
    input::character(cp);
    i += k2;
  }
}

}  // namespace

std::string treeJson() {
  std::string out = "[";
  // A copy, as in node: top-level windows may come and go while the tree is written.
  std::vector<HWND> tops = userState().topLevels;
  bool first = true;
  for (HWND t : tops) {
    if (!window(t)) continue;
    if (!first) out.push_back(',');
    node(out, t);
    first = false;
  }
  out += "]";
  return out;
}

// The point is in client coordinates of `hwnd`, and an empty `how` means a left click. A double
// click is sent as two full clicks at one point.
bool click(HWND hwnd, int x, int y, const std::string& how, std::string& error) {
  // The comma expression stores the message and returns false; the functions below use the same
  // form.
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  if (!how.empty() && how != "right" && how != "double" && how != "left")
    return error = "a click is left, right or double", false;
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  bool right = how == "right";
  input::mouseMove(p);
  for (int n = 0; n < (how == "double" ? 2 : 1); ++n) {
    input::mouseButton(p, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
    input::mouseButton(p, right ? WM_RBUTTONUP : WM_LBUTTONUP);
  }
  return true;
}

bool drag(HWND from, POINT fromPoint, HWND to, POINT toPoint, int steps, bool shift, std::string& error) {
  if (!IsWindow(from)) return error = "no window " + std::to_string(from), false;
  if (to && !IsWindow(to)) return error = "no window " + std::to_string(to), false;
  if (steps < 1 || steps > 1000) return error = "a drag takes 1 to 1000 steps", false;
  POINT a = fromPoint, b = toPoint;
  ClientToScreen(from, &a);
  // Without a target window, toPoint already counts as a screen position.
  if (to) ClientToScreen(to, &b);
  input::mouseMove(a);
  input::mouseButton(a, WM_LBUTTONDOWN);
  // Shift goes down after the button and comes up after its release: the press is a plain one, but
  // the moves and the drop see Shift held.
  if (shift) input::key(VK_SHIFT, true);
  // Multiplying before dividing keeps the steps even and ends exactly on the target: from x 10 to
  // 110 in 4 steps the mouse passes 35, 60, 85 and 110.
  for (int i = 1; i <= steps; ++i)
    input::mouseMove(POINT{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
  input::mouseButton(b, WM_LBUTTONUP);
  if (shift) input::key(VK_SHIFT, false);
  return true;
}

bool keys(HWND hwnd, const std::vector<std::string>& names, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  HWND f = GetFocus();
  // Focus already inside the window stays where it is, so keys meant for a dialog reach the
  // control in use.
  if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
  for (const std::string& n : names) {
    KeyChord k;
    // A single character without Ctrl or Alt is typed as text even when it also names a key; so is
    // any name that parses as no key.
    if (parseKeyName(n, k) && (n.size() > 1 || k.ctrl || k.alt)) chord(k);
    else typeText(n);
  }
  return true;
}

bool command(HWND hwnd, int id, bool send, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  // Sending returns only after the handler has finished, which for a command that opens a modal
  // dialog means after the dialog closes. Posting returns at once.
  if (send) SendMessage(hwnd, WM_COMMAND, WPARAM(id), 0);
  else PostMessage(hwnd, WM_COMMAND, WPARAM(id), 0);
  return true;
}

bool pixels(HWND hwnd, std::vector<DWORD>& out, int& width, int& height) {
  Window* top = window(topLevelOf(hwnd));
  if (!top) return false;
  // Cut to the surface, so that the row copies below stay inside it. Width and height are those of
  // the cut part and can be smaller than the window.
  RECT r = rectIntersect(windowRectInTop(hwnd), top->surface.bounds());
  width = r.right - r.left;
  height = r.bottom - r.top;
  out.clear();
  for (int y = r.top; y < r.bottom; ++y)
    out.insert(out.end(), top->surface.row(y) + r.left, top->surface.row(y) + r.right);
  return true;
}

bool shot(HWND hwnd, std::vector<unsigned char>& png, std::string& error) {
  Window* top = window(topLevelOf(hwnd));
  if (!top) return error = "no window " + std::to_string(hwnd), false;
  if (!encodePng(top->surface, windowRectInTop(hwnd), png)) return error = "the window has no pixels", false;
  return true;
}

}  // namespace kx::automation

namespace kx::automation {

// Clicks the row with the mouse instead of setting the selection by message, so the list handles
// it as it would a user's click.
bool selectRow(HWND hwnd, int index, const std::string& how, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  if (SendMessage(hwnd, WM_KXQUERYKIND, 0, 0) != KXKIND_LISTBOX) return error = "the window is no list", false;
  if (!how.empty() && how != "ctrl" && how != "shift") return error = "a row is selected alone, with ctrl or with shift", false;
  if (index < 0 || index >= int(SendMessage(hwnd, LB_GETCOUNT, 0, 0)))
    return error = "the list has no row " + std::to_string(index), false;
  RECT client, row{};
  GetClientRect(hwnd, &client);
  SendMessage(hwnd, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&row));
  // A row that is out of sight, even in part, is scrolled to, and its place is asked for again
  // because it has moved.
  if (row.top < client.top || row.bottom > client.bottom) {
    SendMessage(hwnd, LB_SETTOPINDEX, WPARAM(index), 0);
    SendMessage(hwnd, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&row));
  }
  // The middle of the part that shows: a row wider than the client area would otherwise be clicked
  // outside it.
  POINT p{(row.left + std::min(row.right, client.right)) / 2, (row.top + row.bottom) / 2};
  ClientToScreen(hwnd, &p);
  // Two rows scrolled to the same place would take the second click for a double click.
  static POINT last{-1000, -1000};
  // Moves the click one pixel beyond the double-click width. With a width of 4 and the last click
  // at x 100, a click at 100 goes to 105 and one at 98 to 93. The last point is kept across calls
  // and lists.
  if (std::abs(p.x - last.x) <= GetSystemMetrics(SM_CXDOUBLECLK) && std::abs(p.y - last.y) <= GetSystemMetrics(SM_CYDOUBLECLK))
    p.x += (p.x - last.x >= 0 ? 1 : -1) * (GetSystemMetrics(SM_CXDOUBLECLK) + 1);
  last = p;
  const int modifier = how == "ctrl" ? VK_CONTROL : how == "shift" ? VK_SHIFT : 0;
  if (modifier) input::key(modifier, true);
  input::mouseMove(p);
  input::mouseButton(p, WM_LBUTTONDOWN);
  input::mouseButton(p, WM_LBUTTONUP);
  if (modifier) input::key(modifier, false);
  return true;
}

bool setText(HWND hwnd, const std::string& text, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  if (SendMessage(hwnd, WM_KXQUERYKIND, 0, 0) != KXKIND_EDIT) return error = "the window is no edit", false;
  // Refused before anything changes, as a user could not type here either.
  if (!IsWindowEnabled(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & ES_READONLY))
    return error = "the edit takes no typing", false;
  // Selects from the start to -1, the end, so that the replacement takes the place of the whole
  // old text.
  SendMessage(hwnd, EM_SETSEL, 0, MAKELPARAM(0, -1));
  SendMessage(hwnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

// Replays what a user's way through the menu would send: the item is searched first, then each
// step from the bar down is announced to the window, and the command is posted last.
bool chooseMenu(HWND hwnd, UINT id, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  HMENU bar = GetMenu(hwnd);
  if (!bar) return error = "the window has no menu bar", false;
  // The way down from the bar: the menu holding each step and its position there.
  struct Step {
    HMENU holder;
    int index;
  };
  std::vector<Step> path;
  auto find = [&](auto& self, HMENU menu, int depth) -> bool {
    Menu* m = menuOf(menu);
    for (size_t i = 0; m && depth < 8 && i < m->items.size(); ++i) {
      const MenuItem& it = m->items[i];
      // The step is entered before the test and taken back when nothing is found below it, so on
      // success `path` holds exactly the way down. For the second item of the third pop-up that is
      // index 2 in the bar, then index 1.
      path.push_back({menu, int(i)});
      bool popup = (it.flags & MF_POPUP) != 0;
      // A pop-up is matched by its handle, other items by id. When several items share an id, the
      // first one met going down wins.
      if (popup ? UINT(it.popup) == id : (it.id == id && !(it.flags & MF_SEPARATOR))) return true;
      if (popup && self(self, it.popup, depth + 1)) return true;
      path.pop_back();
    }
    return false;
  };
  if (!find(find, bar, 0)) return error = "the menu bar has no item " + std::to_string(id), false;
  // Sent before any item's state is read, since windows use this message to grey or check their
  // items.
  SendMessage(hwnd, WM_INITMENU, bar, 0);
  bool chosen = true;
  for (const Step& step : path) {
    // Earlier steps' messages may have changed the menus: read each item afresh.
    Menu* m = menuOf(step.holder);
    if (!IsWindow(hwnd) || !m || size_t(step.index) >= m->items.size()) return error = "the menu went away", false;
    // A copy, because the message sent next may change the menu and leave a reference dangling.
    const MenuItem it = m->items[size_t(step.index)];
    const bool popup = (it.flags & MF_POPUP) != 0;
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_BITMAP)) | MF_HILITE;
    SendMessage(hwnd, WM_MENUSELECT, popup ? WPARAM(it.popup) : WPARAM(it.id), MAKELPARAM(flags, step.holder));
    if (it.flags & (MF_GRAYED | MF_DISABLED)) {
      error = "the menu item " + std::to_string(popup ? UINT(it.popup) : it.id) + " is greyed";
      chosen = false;
      break;
    }
    // Gives the window its chance to fill or grey the pop-up before the next step reads an item
    // from it.
    if (popup) SendMessage(hwnd, WM_INITMENUPOPUP, it.popup, MAKELPARAM(step.index, 0));
  }
  // Flags of 0xFFFF with no menu tell the window that the menu has closed, also when a greyed item
  // ended the walk.
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
  if (!chosen) return false;
  // Read once more after all the messages. A pop-up as the target is only opened: no command is
  // posted, and the call still succeeds.
  const MenuItem* last = findMenuItem(path.back().holder, UINT(path.back().index), MF_BYPOSITION);
  if (last && !(last->flags & MF_POPUP)) PostMessage(hwnd, WM_COMMAND, last->id, 0);
  return true;
}

}  // namespace kx::automation
