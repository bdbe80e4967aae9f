/*
 * Asks for one line of text in a pop-up and waits for the answer. AskText keeps the state on its
 * stack, points `entry` at it and runs its own message loop; the window procedure edits the text
 * and calls Finish, which ends that loop. The shared pointer allows one entry at a time.
 */
#include "engines/dll/text_entry.h"

#include "engines/dll/popup.h"

#include "platform/gdi.h"
#include "platform/user.h"

namespace kxengine {
namespace {

constexpr char kEntryClass[] = "KXEngineEntry";
constexpr int kWidth = 420, kHeight = 150;

struct Entry {
  std::string prompt, text;
  bool masked = false;
  size_t maxLength = 0;
  bool done = false, accepted = false;
};
Entry* entry = nullptr;  // one entry at a time, on the caller's thread

RECT EditRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  return {12, 58, c.right - 12, 80};
}
RECT ButtonRect(HWND hwnd, int which) {  // 0 OK, 1 Cancel
  RECT c;
  GetClientRect(hwnd, &c);
  int x = c.right / 2 + (which ? 10 : -100);
  return {x, c.bottom - 34, x + 90, c.bottom - 10};
}

void Finish(bool accepted) {
  entry->done = true;
  entry->accepted = accepted;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT c;
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  RECT p = {12, 8, c.right - 12, 54};
  DrawText(dc, entry->prompt.c_str(), -1, &p, DT_WORDBREAK | DT_NOPREFIX);
  RECT e = EditRect(hwnd);
  FillRect(dc, &e, HBRUSH(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &e, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // A masked text is drawn as one star per byte; the bar at the end stands for the caret.
  std::string shown = (entry->masked ? std::string(entry->text.size(), '*') : entry->text) + "|";
  RECT t = {e.left + 4, e.top, e.right - 4, e.bottom};
  DrawText(dc, shown.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  DrawButtonFace(dc, ButtonRect(hwnd, 0), "OK");
  DrawButtonFace(dc, ButtonRect(hwnd, 1), "Cancel");
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK EntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!entry) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_CHAR:
      // Enter and Escape also arrive here as characters, after WM_KEYDOWN has handled them; the
      // lower bound of 0x20 keeps them out of the text.
      if (wParam == VK_BACK) {
        if (!entry->text.empty()) entry->text.pop_back();
      } else if (wParam >= 0x20 && wParam != 0x7f && entry->text.size() < entry->maxLength) {
        entry->text += char(wParam);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) Finish(true);
      if (wParam == VK_ESCAPE) Finish(false);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT pt = MousePoint(lParam);
      for (int i = 0; i < 2; i++) {
        RECT b = ButtonRect(hwnd, i);
        if (PtInRect(&b, pt)) Finish(i == 0);
      }
      return 0;
    }
    case WM_CLOSE:
      Finish(false);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::optional<std::string> AskText(HWND owner, const char* caption, const std::string& prompt,
                                   const std::string& initial, bool masked, size_t maxLength) {
  Entry state;
  state.prompt = prompt;
  // Cut to the limit at the start, so the text never exceeds `maxLength`.
  state.text = initial.substr(0, maxLength);
  state.masked = masked;
  state.maxLength = maxLength;
  entry = &state;
  HWND hwnd = OpenPopup(kEntryClass, EntryProc, caption, kWidth, kHeight, owner);
  std::optional<std::string> result;
  if (hwnd) {
    // True only if the owner was enabled before, so an owner the caller had disabled stays
    // disabled.
    bool reenable = owner && IsWindow(owner) && !EnableWindow(owner, FALSE);
    SetFocus(hwnd);
    MSG msg;
    // GetMessage returns 0 on WM_QUIT, which ends the loop with nothing accepted.
    while (!state.done && GetMessage(&msg, 0, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (reenable) EnableWindow(owner, TRUE);
    // An accepted empty text is a result of its own; only cancelling or a failed window gives no
    // value.
    if (state.accepted) result = state.text;
  }
  ClosePopup(hwnd, kEntryClass);
  // Cleared after the window is gone, since `state` dies with this call.
  entry = nullptr;
  return result;
}

}  // namespace kxengine
