// A dialog-like parent for control tests: it records the notifications and owner-drawing
// requests its controls send, and answers WM_MEASUREITEM with a chosen height.
#pragma once

#include <string>
#include <vector>

#include "tests/platform/headless.h"

namespace kxtest {

// Gives control tests a real parent window whose procedure writes what its controls send into one
// shared log. A test creates a control under that parent, drives it, then reads the log by control
// or by order of arrival. SetUp empties the log before creating the parent, and a test clears it
// again to look at one step alone.
struct Notice {
  int id;
  HWND control;
  UINT code;
};

struct ParentLog {
  std::vector<Notice> commands;
  // Copies of the structures; a device context in them is good only while the message is being
  // handled.
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  UINT measuredHeight = 20;
  // Leaves measuredHeight alone, so a height chosen by a test survives.
  void clear() {
    commands.clear();
    draws.clear();
    measures.clear();
  }
  std::vector<UINT> codesFrom(HWND control) const {
    std::vector<UINT> out;
    for (const Notice& n : commands)
      if (n.control == control) out.push_back(n.code);
    return out;
  }
};

// A function-local static in an inline function is one object for the whole program, so the window
// procedure and the tests see the same log.
inline ParentLog& parentLog() {
  static ParentLog log;
  return log;
}

inline LRESULT CALLBACK LoggingParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      // Win16 packing: the id is wParam, the control is the low word of lParam and the code is the
      // high word.
      parentLog().commands.push_back(Notice{int(w), HWND(LOWORD(l)), UINT(HIWORD(l))});
      return 0;
    case WM_DRAWITEM:
      parentLog().draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // Logged before the height is filled in, so the entry shows what the control sent.
      parentLog().measures.push_back(*mis);
      mis->itemHeight = parentLog().measuredHeight;
      return TRUE;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

class Controls : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingParentProc;
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "kxtestparent";
    WNDCLASS existing;
    // The class outlives a single test, and registering the same name twice fails.
    if (!GetClassInfo(0, wc.lpszClassName, &existing)) RegisterClass(&wc);
    parentLog().clear();
    parentLog().measuredHeight = 20;
    parent = track(CreateWindow("kxtestparent", "Parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, 0, 0, 0, nullptr));
  }
  // Takes edges, not sizes: the default rectangle makes a control 200 by 100.
  HWND control(const char* cls, const char* text, DWORD style, int id, RECT r = RECT{10, 10, 210, 110}) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, HMENU(id), 0, nullptr);
  }
  static void type(HWND h, const std::vector<std::string>& keys) {
    KxTestKeys(h, keys);
    KxTestRunUntilIdle();
  }
  // The message parameters let combo boxes use it too. The buffer has one extra character for the
  // nul, trimmed afterwards; a negative length becomes <err>.
  static std::string text(HWND lb, int i, UINT lenMsg = LB_GETTEXTLEN, UINT textMsg = LB_GETTEXT) {
    LRESULT n = SendMessage(lb, lenMsg, WPARAM(i), 0);
    if (n < 0) return "<err>";
    std::string s(size_t(n) + 1, '\0');
    SendMessage(lb, textMsg, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
  }
  // The extra slot keeps the buffer non-empty for an empty list. A negative result, as from a
  // single-selection list, is clamped to give no items.
  static std::vector<int> selection(HWND lb) {
    std::vector<int> items(size_t(SendMessage(lb, LB_GETCOUNT, 0, 0)) + 1);
    LRESULT n = SendMessage(lb, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    items.resize(size_t(std::max<LRESULT>(n, 0)));
    return items;
  }
  HWND parent = 0;
};

}  // namespace kxtest
