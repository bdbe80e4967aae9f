// The caret: one for the program, drawn by inverting its rectangle and blinking on a timer.
#include <algorithm>

#include "platform/user/window.h"

namespace kx {
namespace {

struct Caret {
  HWND owner = 0;
  int width = 0;
  int height = 0;
  POINT pos{0, 0};
  // Starts at 1, so a new caret stays unseen until the first ShowCaret; each HideCaret adds one.
  int hidden = 1;      // ShowCaret counts this down to zero
  bool drawn = false;  // inverted on the screen now
  UINT timer = 0;
  UINT blink = 530;
};

Caret& caret() {
  static Caret c;
  return c;
}

// Inverting the same rectangle twice restores the pixels, so this both draws and erases. Position
// and size must not change while drawn is true, or the second inversion would miss the first.
void toggle() {
  Caret& c = caret();
  if (!IsWindow(c.owner)) return;
  HDC hdc = GetDC(c.owner);
  RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  InvertRect(hdc, &r);
  ReleaseDC(c.owner, hdc);
  c.drawn = !c.drawn;
}

void erase() {
  if (caret().drawn) toggle();
}

void CALLBACK blinkProc(HWND, UINT, UINT, DWORD) {
  Caret& c = caret();
  if (c.hidden == 0 && IsWindowVisible(c.owner)) toggle();
}

// Replacing the timer gives the caret a full interval in its present state after it is shown or
// moved.
void restartBlink() {
  Caret& c = caret();
  if (c.timer) KillTimer(0, c.timer);
  c.timer = SetTimer(0, 0, c.blink, blinkProc);
}

}  // namespace

void caretWindowGone(HWND hwnd) {
  if (caret().owner == hwnd) DestroyCaret();
}

}  // namespace kx

using namespace kx;

void WINAPI CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  // Runs before the check of hwnd, so a failed call also removes the old caret.
  DestroyCaret();
  Caret& c = caret();
  if (!IsWindow(hwnd)) return;
  c.owner = hwnd;
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.pos = POINT{0, 0};
  c.hidden = 1;
  c.drawn = false;
  restartBlink();
}

void WINAPI DestroyCaret(void) {
  Caret& c = caret();
  // Must come before the reset, which forgets the owner and rectangle needed to undo the
  // inversion.
  erase();
  if (c.timer) KillTimer(0, c.timer);
  c = Caret{};
}

void WINAPI ShowCaret(HWND hwnd) {
  Caret& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0) return;
  // Calls nest: after two HideCaret calls on a visible caret, only the second ShowCaret draws it.
  if (--c.hidden == 0) {
    toggle();
    restartBlink();
  }
}

void WINAPI HideCaret(HWND hwnd) {
  Caret& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return;
  erase();
  ++c.hidden;
}

void WINAPI SetCaretPos(int x, int y) {
  Caret& c = caret();
  if (!c.owner) return;
  bool wasDrawn = c.drawn;
  // Erase at the old position first, then redraw at the new one only if it was showing.
  erase();
  c.pos = POINT{x, y};
  if (wasDrawn) toggle();
  restartBlink();
}

void WINAPI GetCaretPos(LPPOINT point) {
  if (point) *point = caret().pos;
}

void WINAPI SetCaretBlinkTime(UINT ms) {
  caret().blink = std::max<UINT>(ms, 50);
  if (caret().owner) restartBlink();
}

UINT WINAPI GetCaretBlinkTime(void) { return caret().blink; }
