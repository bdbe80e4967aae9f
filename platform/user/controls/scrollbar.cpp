// Scroll bars: window bars and scroll bar controls, their ranges and positions, their look and
// the loop that follows the mouse on them.
#include <algorithm>
#include <unordered_map>

#include "platform/user/controls/control.h"
#include "platform/user/controls/scrollbars.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Range and position of one bar. SetScrollPos and SetScrollRange keep pos between the limits, even
// when min is greater than max.
struct BarInfo {
  int min = 0;
  int max = 100;
  int pos = 0;
  UINT disabled = ESB_ENABLE_BOTH;
};

// Indexed by SB_HORZ and SB_VERT, which are 0 and 1.
struct WindowBars {
  BarInfo bar[2];
};

// Window bars kept by handle; the property marks the window they were made for, so a handle
// used again by a later window starts afresh.
const char* const kMark = "KxScrollBars";
std::unordered_map<HWND, WindowBars> windowBars;

struct ScrollControl {
  BarInfo info;
};
ControlStates<ScrollControl> controls;

// Finds the record of a bar, or null for a dead window, an unknown bar or a control that is not a
// scroll bar. With create set, a window bar without a record gets one with default values;
// controls have theirs from WM_NCCREATE.
BarInfo* infoFor(HWND hwnd, int bar, bool create) {
  if (!IsWindow(hwnd)) return nullptr;
  if (bar == SB_CTL) {
    ScrollControl* c = controls.get(hwnd);
    return c ? &c->info : nullptr;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  auto it = windowBars.find(hwnd);
  // An entry without the mark belongs to an earlier window with the same handle, so its range must
  // not carry over.
  if (it != windowBars.end() && !GetProp(hwnd, kMark)) {
    windowBars.erase(it);
    it = windowBars.end();
  }
  if (it == windowBars.end()) {
    if (!create) return nullptr;
    // The mark and the entry are made together; without the mark the next lookup would throw the
    // entry away.
    SetProp(hwnd, kMark, 1);
    it = windowBars.emplace(hwnd, WindowBars{}).first;
  }
  return &it->second.bar[bar];
}

BarInfo defaults;

// For reading: a bar without a record looks like range 0 to 100 at position 0, and asking about it
// creates nothing.
const BarInfo& infoOrDefault(HWND hwnd, int bar) {
  BarInfo* b = infoFor(hwnd, bar, false);
  return b ? *b : defaults;
}

// The areas of a bar. In a horizontal bar the Up parts are the left ones and the Down parts the
// right ones.
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// The pieces of a bar in the coordinates of the rectangle given to layOut. The thumb rectangle has
// meaning only when hasThumb is set.
struct Layout {
  RECT bar;
  bool vertical;
  RECT up, down, track, thumb;
  bool hasThumb;
};

// Painting, hit testing and dragging all take their geometry from here, so they agree. The result
// is in whatever coordinates r uses: client, window or screen.
Layout layOut(const RECT& r, bool vertical, const BarInfo& info) {
  Layout l{r, vertical, {}, {}, {}, {}, false};
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thick = vertical ? r.right - r.left : r.bottom - r.top;
  // Arrows are square until the bar is too short for two of them, then they share it: 16 thick and
  // 20 long gives two arrows of 10 and an empty track.
  int arrow = std::min(thick, length / 2);
  if (vertical) {
    l.up = RECT{r.left, r.top, r.right, r.top + arrow};
    l.down = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
    l.track = RECT{r.left, l.up.bottom, r.right, l.down.top};
  } else {
    l.up = RECT{r.left, r.top, r.left + arrow, r.bottom};
    l.down = RECT{r.right - arrow, r.top, r.right, r.bottom};
    l.track = RECT{l.up.right, r.top, l.down.left, r.bottom};
  }
  int trackLen = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
  int thumb = thick;
  int span = info.max - info.min;
  // No thumb appears when there is nothing to scroll, when the track is too short to hold it, or
  // when the bar is disabled.
  l.hasThumb = span > 0 && trackLen >= thumb && info.disabled != ESB_DISABLE_BOTH;
  if (l.hasThumb) {
    // The thumb travels over the track less its own size: position 25 of 0 to 100 with a track of
    // 168 and a thumb of 16 gives 25 * 152 / 100 = 38. The product is 64-bit so that large ranges
    // do not overflow.
    int at = int(int64_t(std::clamp(info.pos, info.min, info.max) - info.min) * (trackLen - thumb) / span);
    l.thumb = vertical ? RECT{r.left, l.track.top + at, r.right, l.track.top + at + thumb}
                       : RECT{l.track.left + at, r.top, l.track.left + at + thumb, r.bottom};
  }
  return l;
}

Part hit(const Layout& l, POINT p) {
  if (!PtInRect(&l.bar, p)) return Part::None;
  if (PtInRect(&l.up, p)) return Part::LineUp;
  if (PtInRect(&l.down, p)) return Part::LineDown;
  // The track is split into page areas by the thumb, so without one it answers to nothing.
  if (!l.hasThumb) return Part::None;
  if (PtInRect(&l.thumb, p)) return Part::Thumb;
  bool before = l.vertical ? p.y < l.thumb.top : p.x < l.thumb.left;
  return before ? Part::PageUp : Part::PageDown;
}

void paintBar(HDC hdc, const Layout& l, Part pressed) {
  // A bar without a thumb has nothing to scroll, and its arrows are drawn grey.
  bool enabled = l.hasThumb;
  COLORREF arrowInk = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  RECT face = drawButtonFace(hdc, l.up, pressed == Part::LineUp, false);
  drawArrow(hdc, face, l.vertical ? Arrow::Up : Arrow::Left, arrowInk);
  face = drawButtonFace(hdc, l.down, pressed == Part::LineDown, false);
  drawArrow(hdc, face, l.vertical ? Arrow::Down : Arrow::Right, arrowInk);
  RECT t = l.track;
  if (IsRectEmpty(&t)) return;
  fillSolid(hdc, t, GetSysColor(COLOR_SCROLLBAR));
  COLORREF black = RGB(0, 0, 0);
  if (l.vertical) {
    fillSolid(hdc, RECT{t.left, t.top, t.left + 1, t.bottom}, black);
    fillSolid(hdc, RECT{t.right - 1, t.top, t.right, t.bottom}, black);
  } else {
    fillSolid(hdc, RECT{t.left, t.top, t.right, t.top + 1}, black);
    fillSolid(hdc, RECT{t.left, t.bottom - 1, t.right, t.bottom}, black);
  }
  if (pressed == Part::PageUp || pressed == Part::PageDown) {
    RECT p = t;
    // The shaded part runs from the arrow to the near edge of the thumb, so just one side of the
    // track rectangle is moved.
    if (l.vertical) (pressed == Part::PageUp ? p.bottom : p.top) = pressed == Part::PageUp ? l.thumb.top : l.thumb.bottom;
    else (pressed == Part::PageUp ? p.right : p.left) = pressed == Part::PageUp ? l.thumb.left : l.thumb.right;
    InflateRect(&p, l.vertical ? -1 : 0, l.vertical ? 0 : -1);
    fillSolid(hdc, p, RGB(0, 0, 0));
  }
  if (l.hasThumb) drawButtonFace(hdc, l.thumb, false, false);
}

// The reverse of layOut: turns a pointer position into a scroll position. The grab offset keeps
// the thumb from jumping to the pointer.
int positionAt(const Layout& l, const BarInfo& info, POINT p, int grab) {
  int trackLen = l.vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
  int thumb = l.vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
  // A thumb that fills the track leaves no room, and the minimum of 1 avoids a division by zero.
  int room = std::max(1, trackLen - thumb);
  int at = (l.vertical ? p.y - l.track.top : p.x - l.track.left) - grab;
  at = std::clamp(at, 0, room);
  // Half of room is added to round to the nearest position: with room 152 and range 0 to 100,
  // offset 38 gives (3800 + 76) / 152 = 25, the position layOut placed there.
  return info.min + int((int64_t(at) * (info.max - info.min) + room / 2) / room);
}

// The left and right codes have the same values as the up and down ones, so one mapping serves
// both directions.
UINT codeOf(Part p) {
  switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// Where a bar is on the screen and how it is painted, for the tracking loop.
struct BarSite {
  HWND owner;     // the window whose bar it is, or the control
  int bar;        // SB_HORZ, SB_VERT or SB_CTL
  HWND notify;    // who gets WM_xSCROLL
  HWND control;   // the control's handle in lParam, 0 for window bars
  bool vertical;
  RECT screenRect() const {
    RECT r{0, 0, 0, 0};
    if (bar == SB_CTL) {
      GetWindowRect(owner, &r);
      return r;
    }
    RECT w;
    GetWindowRect(owner, &w);
    // This rectangle is relative to the window's corner, hence the shift below. A bar that is not
    // shown leaves it empty, and no point hits it.
    windowScrollBarRect(owner, bar, r);
    OffsetRect(&r, w.left, w.top);
    return r;
  }
  // Draws at once instead of waiting for WM_PAINT, so a press shows immediately. Window bars lie
  // outside the client area and need the window DC.
  void repaint(Part pressed) const {
    RECT r;
    HDC hdc;
    if (bar == SB_CTL) {
      GetClientRect(owner, &r);
      hdc = GetDC(owner);
    } else {
      if (!windowScrollBarRect(owner, bar, r)) return;
      hdc = GetWindowDC(owner);
    }
    paintBar(hdc, layOut(r, vertical, infoOrDefault(owner, bar)), pressed);
    ReleaseDC(owner, hdc);
  }
  void send(UINT code, int pos) const {
    // The low word of lParam carries the position and the high word the control, which is 0 for a
    // window's own bar.
    SendMessage(notify, vertical ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(pos, control));
  }
};

const UINT kRepeatTimer = 0xFE01;

// Client mouse messages carry client coordinates and non-client ones screen coordinates. The short
// casts keep points left of or above the window negative while the mouse is captured.
POINT screenPointOf(const MSG& m) {
  POINT p{short(LOWORD(m.lParam)), short(HIWORD(m.lParam))};
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ClientToScreen(m.hwnd, &p);
  return p;
}

// Runs its own message loop from the press until the button is released, Escape is pressed, the
// capture is lost, the window goes away or the program quits. It returns after the final messages
// have been sent.
void trackBar(const BarSite& site, POINT start) {
  RECT s = site.screenRect();
  Layout l = layOut(s, site.vertical, infoOrDefault(site.owner, site.bar));
  Part part = hit(l, start);
  if (part == Part::None) return;
  // The distance from the thumb's edge to the pointer, used just when the thumb was hit.
  int grab = site.vertical ? start.y - l.thumb.top : start.x - l.thumb.left;
  HWND captureWindow = site.owner;
  SetCapture(captureWindow);
  if (part != Part::Thumb) {
    site.repaint(part);
    // The first step goes out with the press. Holding the button repeats it after 400 milliseconds
    // and then every 50.
    site.send(codeOf(part), 0);
    SetTimer(captureWindow, kRepeatTimer, 400, nullptr);
  }
  int lastPos = infoOrDefault(site.owner, site.bar).pos;
  POINT pointer = start;
  for (;;) {
    // Handlers run by send and DispatchMessage can destroy the window or take the capture, so both
    // are checked on each round.
    if (!IsWindow(site.owner) || GetCapture() != captureWindow) break;
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
      // This loop has consumed WM_QUIT, so it is posted again for the caller's loop to end as
      // well.
      PostQuitMessage(int(m.wParam));
      break;
    }
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (mouse) {
      pointer = screenPointOf(m);
      if (m.message >= WM_NCMOUSEMOVE) pointer = POINT{short(LOWORD(m.lParam)), short(HIWORD(m.lParam))};
      if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
      if (part == Part::Thumb && (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE)) {
        // The layout is worked out afresh because the program may have changed the range or the
        // window since the last move.
        l = layOut(site.screenRect(), site.vertical, infoOrDefault(site.owner, site.bar));
        int pos = positionAt(l, infoOrDefault(site.owner, site.bar), pointer, grab);
        // The owner hears of new positions, not of each mouse move. The thumb is not moved here;
        // it follows when the owner calls SetScrollPos.
        if (pos != lastPos) {
          lastPos = pos;
          site.send(SB_THUMBTRACK, pos);
        }
      }
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == captureWindow && m.wParam == kRepeatTimer) {
      SetTimer(captureWindow, kRepeatTimer, 50, nullptr);
      l = layOut(site.screenRect(), site.vertical, infoOrDefault(site.owner, site.bar));
      // Repeats while the pointer is still on the part first pressed. Paging therefore stops by
      // itself once the thumb reaches the pointer.
      if (hit(l, pointer) == part) site.send(codeOf(part), 0);
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    // Keys are swallowed during tracking; other messages are dispatched, so windows go on
    // painting.
    if (m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_KEYUP) continue;
    DispatchMessage(&m);
  }
  if (IsWindow(captureWindow)) KillTimer(captureWindow, kRepeatTimer);
  if (GetCapture() == captureWindow) ReleaseCapture();
  if (!IsWindow(site.owner)) return;
  // The final position precedes SB_ENDSCROLL, and the window is checked again after it because its
  // handler may have destroyed it.
  if (part == Part::Thumb) site.send(SB_THUMBPOSITION, lastPos);
  site.send(SB_ENDSCROLL, 0);
  if (IsWindow(site.owner)) site.repaint(Part::None);
}

void redrawBar(HWND hwnd, int bar) {
  // A control draws its bar in the client area, while a window's bar is part of the frame and
  // needs RDW_FRAME to be repainted.
  if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, FALSE);
  else RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

DWORD styleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

void showWindowBar(HWND hwnd, int bar, bool show) {
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  LONG want = show ? (style | LONG(styleBit(bar))) : (style & ~LONG(styleBit(bar)));
  // Stopping here when the style already matches spares a frame recalculation on each range
  // update.
  if (want == style) return;
  SetWindowLong(hwnd, GWL_STYLE, want);
  // Changing the style bit does not resize the client area; SWP_FRAMECHANGED makes the window work
  // out its frame again with or without the bar.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    controls.make(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ScrollControl* c = controls.get(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  bool vertical = GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT;
  switch (msg) {
    case WM_NCDESTROY:
      controls.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_SCROLLBAR;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      paintBar(hdc, layOut(r, vertical, c->info), Part::None);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // paintBar covers the whole control, so erasing first would just make it flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // Taking a double click as another press lets quick clicks each move the bar.
    case WM_LBUTTONDBLCLK: {
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
      POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
      // trackBar compares points in screen coordinates.
      ClientToScreen(hwnd, &p);
      trackBar(BarSite{hwnd, SB_CTL, GetParent(hwnd), hwnd, vertical}, p);
      return 0;
    }
    case WM_KEYDOWN: {
      UINT code;
      // Arrow keys of both directions work on either kind of bar. The control leaves its own
      // position alone; the parent answers the message by setting it.
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      BarSite{hwnd, SB_CTL, GetParent(hwnd), hwnd, vertical}.send(code, 0);
      return 0;
    }
    case WM_KEYUP:
      // The paging, Home, End and arrow keys have consecutive codes between these two, so the
      // range covers the keys handled above.
      if (wParam >= VK_PRIOR && wParam <= VK_DOWN)
        BarSite{hwnd, SB_CTL, GetParent(hwnd), hwnd, vertical}.send(SB_ENDSCROLL, 0);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct Registration {
  Registration() {
    registerSystemClass("scrollbar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, -1);
    // The hooks let the window code paint and track bars in the frame, which do not belong to a
    // control with its own procedure.
    nonClientHooks().paintScrollBars = paintWindowScrollBars;
    nonClientHooks().trackScrollBar = trackWindowScrollBar;
  }
} registration;

}  // namespace

// Bars lie just outside the client area, at its right and bottom edges, in coordinates relative to
// the window's corner. With a client area of 4, 24, 204, 124 and a bar width of 16 the vertical
// bar is 204, 24, 220, 124. False leaves rect untouched.
bool windowScrollBarRect(HWND hwnd, int bar, RECT& rect) {
  Window* w = window(hwnd);
  if (!w || !(w->style & styleBit(bar))) return false;
  const RECT& c = w->client;
  if (bar == SB_VERT)
    rect = RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  else
    rect = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

void paintWindowScrollBars(HWND hwnd, HDC hdc) {
  RECT r;
  for (int bar : {SB_VERT, SB_HORZ})
    if (windowScrollBarRect(hwnd, bar, r)) paintBar(hdc, layOut(r, bar == SB_VERT, infoOrDefault(hwnd, bar)), Part::None);
  RECT v, h;
  // With both bars shown, neither covers the square where they meet, so it is filled here.
  if (windowScrollBarRect(hwnd, SB_VERT, v) && windowScrollBarRect(hwnd, SB_HORZ, h))
    fillSolid(hdc, RECT{v.left, h.top, v.right, h.bottom}, GetSysColor(COLOR_BTNFACE));
}

void trackWindowScrollBar(HWND hwnd, int bar, POINT screen) {
  // A window's own bar reports to the window itself and carries no control handle.
  trackBar(BarSite{hwnd, bar, hwnd, 0, bar == SB_VERT}, screen);
}

}  // namespace kx

using namespace kx;

// Returns the position before the call, or 0 when there is no such bar. The value is clamped to
// the range, so the range has to be set first when both change.
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  BarInfo* b = infoFor(hwnd, bar, true);
  if (!b) return 0;
  int old = b->pos;
  b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
  if (redraw && old != b->pos) redrawBar(hwnd, bar);
  return old;
}

int WINAPI GetScrollPos(HWND hwnd, int bar) { return infoOrDefault(hwnd, bar).pos; }

void WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  BarInfo* b = infoFor(hwnd, bar, true);
  if (!b) return;
  b->min = minPos;
  b->max = maxPos;
  b->pos = std::clamp(b->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  // Equal limits hide a window bar and different ones show it, which can change the client size.
  // Controls stay visible either way.
  if (bar != SB_CTL) showWindowBar(hwnd, bar, minPos != maxPos);
  if (redraw) redrawBar(hwnd, bar);
}

void WINAPI GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  const BarInfo& b = infoOrDefault(hwnd, bar);
  if (minPos) *minPos = b.min;
  if (maxPos) *maxPos = b.max;
}

void WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  // SB_BOTH passes both tests, so each bar is handled in turn.
  if (bar == SB_BOTH || bar == SB_HORZ) showWindowBar(hwnd, SB_HORZ, show);
  if (bar == SB_BOTH || bar == SB_VERT) showWindowBar(hwnd, SB_VERT, show);
}

BOOL WINAPI EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  BarInfo* b = infoFor(hwnd, bar, true);
  if (!b) return FALSE;
  // FALSE also means that the state was already as asked, not just that the bar is absent.
  if (b->disabled == arrows) return FALSE;
  b->disabled = arrows;
  redrawBar(hwnd, bar);
  return TRUE;
}
