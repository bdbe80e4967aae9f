#include "platform/automation/operations.h"

#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/gdi/png.h"
#include "platform/user/keynames.h"
#include "platform/user/window.h"

namespace kx::automation {
namespace {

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

std::string itemText(HWND h, UINT lenMsg, UINT textMsg, int i) {
  LRESULT n = SendMessage(h, lenMsg, WPARAM(i), 0);
  if (n < 0 || n > 1 << 20) return "";
  std::string s(size_t(n) + 1, '\0');
  LRESULT got = SendMessage(h, textMsg, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? size_t(got) : 0);
  return s;
}

void node(std::string& out, HWND h) {
  Window* w = window(h);
  out += "{\"handle\":" + std::to_string(h) + ",\"class\":";
  jsonString(out, w->cls->name);
  out += ",\"id\":" + std::to_string(isChildWindow(*w) ? w->id : 0) + ",\"text\":";
  jsonString(out, w->text);
  RECT screen;
  GetWindowRect(h, &screen);
  out += ",\"rect\":";
  jsonRect(out, screen);
  out += ",\"parentRect\":";
  jsonRect(out, w->rect);
  out += std::string(",\"visible\":") + (IsWindowVisible(h) ? "true" : "false");
  out += std::string(",\"enabled\":") + (IsWindowEnabled(h) ? "true" : "false");
  LRESULT kind = SendMessage(h, WM_KXQUERYKIND, 0, 0);
  if (!(w = window(h))) return;
  if (kind == KXKIND_LISTBOX || kind == KXKIND_COMBOBOX) {
    bool list = kind == KXKIND_LISTBOX;
    LRESULT count = SendMessage(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    out += ",\"items\":[";
    for (int i = 0; i < count; ++i) {
      if (i) out.push_back(',');
      jsonString(out, itemText(h, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, list ? LB_GETTEXT : CB_GETLBTEXT, i));
    }
    out += "],\"selected\":[";
    bool first = true;
    for (int i = 0; i < count; ++i) {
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
  if ((w = window(h))) {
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

bool click(HWND hwnd, int x, int y, const std::string& how, std::string& error) {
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

bool keys(HWND hwnd, const std::vector<std::string>& names, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  HWND f = GetFocus();
  if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
  for (const std::string& n : names) {
    KeyChord k;
    if (parseKeyName(n, k) && (n.size() > 1 || k.ctrl || k.alt)) chord(k);
    else typeText(n);
  }
  return true;
}

bool command(HWND hwnd, int id, bool send, std::string& error) {
  if (!IsWindow(hwnd)) return error = "no window " + std::to_string(hwnd), false;
  if (send) SendMessage(hwnd, WM_COMMAND, WPARAM(id), 0);
  else PostMessage(hwnd, WM_COMMAND, WPARAM(id), 0);
  return true;
}

bool pixels(HWND hwnd, std::vector<DWORD>& out, int& width, int& height) {
  Window* top = window(topLevelOf(hwnd));
  if (!top) return false;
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
