// Static controls: text (left, centred, right, without wrapping), icons, rectangles and frames.
#include "platform/user/controls/control.h"

namespace kx {
namespace {

// Draws and runs the "static" window class: a label, an icon, or a plain rectangle or frame,
// chosen by the low four bits of the style. A record per window is made at WM_NCCREATE, looked up
// for the messages that follow and dropped at WM_NCDESTROY. StaticProc changes the record or the
// text and then invalidates the window, so the drawing waits for paint at the next WM_PAINT. The
// record borrows its font and icon; nothing here destroys them.
struct Static {
  HFONT font = 0;
  HICON icon = 0;
};

ControlStates<Static> states;

UINT kindOf(HWND hwnd) { return UINT(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

COLORREF shapeColour(UINT kind) {
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return GetSysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return GetSysColor(COLOR_BTNSHADOW);
    default: return GetSysColor(COLOR_BTNHIGHLIGHT);
  }
}

void paint(HWND hwnd, Static& s, HDC hdc) {
  RECT c;
  GetClientRect(hwnd, &c);
  UINT kind = kindOf(hwnd);
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  // Rectangles, frames and user items return from this switch, so controlColours is never called
  // for them and their window text is not drawn.
  switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: fillSolid(hdc, c, shapeColour(kind)); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: frameTwoTone(hdc, c, shapeColour(kind), shapeColour(kind)); return;
    case SS_USERITEM: return;
    default: break;
  }
  HBRUSH bg = controlColours(hwnd, hdc, CTLCOLOR_STATIC);
  if (kind == SS_ICON) {
    if (bg) FillRect(hdc, &c, bg);
    if (s.icon) DrawIcon(hdc, 0, 0, s.icon);
    return;
  }
  if (bg) FillRect(hdc, &c, bg);
  HGDIOBJ old = SelectObject(hdc, fontOrSystem(s.font));
  UINT format = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  switch (kind) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  std::string text = windowText(hwnd);
  DrawText(hdc, text.c_str(), -1, &c, format);
  SelectObject(hdc, old);
}

// Tries the module that owns the window first and the system icons (instance 0) second, so a
// program's icon wins over a system one of the same name. A null or empty name gives 0, and paint
// then draws the background alone.
HICON iconNamed(HWND hwnd, const char* name) {
  if (!name || !*name) return 0;
  HICON icon = LoadIcon(HINSTANCE(GetWindowWord(hwnd, GWW_HINSTANCE)), name);
  return icon ? icon : LoadIcon(0, name);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    Static* s = states.make(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    // For an icon control the creation text is the name of its icon, not a caption.
    if ((cs->style & 0x0F) == SS_ICON && cs->lpszName) s->icon = iconNamed(hwnd, cs->lpszName);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Static* s = states.get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (handleFontMessage(hwnd, s->font, msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_CREATE:
      // The control takes the system icon size whatever size was asked for; when no icon was found
      // it keeps the size it was created with.
      if (kindOf(hwnd) == SS_ICON && s->icon) {
        int size = GetSystemMetrics(SM_CXICON);
        SetWindowPos(hwnd, 0, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_NCDESTROY:
      states.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_STATIC;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, *s, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Answers that the background is done, because paint fills the client area itself before it
    // draws.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (kindOf(hwnd) == SS_ICON) s->icon = iconNamed(hwnd, reinterpret_cast<const char*>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: {
      // The previous icon goes back to the caller, who may still have to destroy it.
      HICON old = s->icon;
      s->icon = HICON(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case STM_GETICON: return s->icon;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct Registration {
  Registration() { registerSystemClass("static", StaticProc, CS_PARENTDC, -1); }
} registration;

}  // namespace
}  // namespace kx
