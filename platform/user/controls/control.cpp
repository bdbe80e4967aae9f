// Shared pieces of the standard controls: registration, notification, colours, fonts, faces.
#include "platform/user/controls/control.h"

#include <algorithm>
#include <cctype>

#include "platform/user/controls/scrollbars.h"
#include "platform/user/window.h"

namespace kx {
namespace {
// Gives the controls a common look and common ways of talking to their parent: class registration,
// WM_COMMAND notices, colour requests, and the drawing of frames, button faces and arrows. The
// drawing helpers build on fillSolid, and drawSunkenField and drawButtonFace return the rectangle
// left inside for the content. One program-wide flag switches fields between a flat one-pixel
// frame and a two-pixel sunken one; changing it does not repaint existing windows.
bool ctl3dState = false;
}

void registerSystemClass(const char* name, WNDPROC proc, UINT classStyle, int colourIndex) {
  WNDCLASS wc{};
  wc.style = classStyle | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // A class background is given as colour index plus one, because 0 means no brush: index 5
  // becomes 6, and -1 gives none.
  wc.hbrBackground = colourIndex < 0 ? 0 : HBRUSH(colourIndex + 1);
  wc.lpszClassName = name;
  RegisterClass(&wc);
  auto it = userState().classes.find(lowerName(name));
  if (it != userState().classes.end()) it->second->system = true;
}

// SendMessage returns only after the parent has handled the notice, and that handler may destroy
// the control, so callers must not assume their window still exists.
LRESULT notifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(control)),
                     MAKELPARAM(control, code));
}

HBRUSH controlColours(HWND control, HDC hdc, int ctlColorType) {
  HWND parent = GetParent(control);
  LRESULT brush = 0;
  if (parent)
    brush = SendMessage(parent, WM_CTLCOLOR, WPARAM(hdc), MAKELPARAM(control, ctlColorType));
  // A missing parent, or one that answers 0, leaves the colours to the default handling.
  if (!brush) brush = DefWindowProc(control, WM_CTLCOLOR, WPARAM(hdc), MAKELPARAM(control, ctlColorType));
  return HBRUSH(brush);
}

HFONT fontOrSystem(HFONT font) { return font ? font : HFONT(GetStockObject(SYSTEM_FONT)); }

int fontHeight(HDC hdc) {
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

bool handleFontMessage(HWND hwnd, HFONT& font, UINT msg, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
  if (msg == WM_SETFONT) {
    font = HFONT(wParam);
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    result = 0;
    return true;
  }
  if (msg == WM_GETFONT) {
    result = font;
    return true;
  }
  return false;
}

std::string windowText(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string s(size_t(std::max(n, 0)) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), int(s.size()));
  s.resize(size_t(std::max(got, 0)));
  return s;
}

bool ctl3dOn() { return ctl3dState; }
void setCtl3d(bool on) { ctl3dState = on; }

void fillSolid(HDC hdc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// The top and left lines stop a pixel short, so the top right and bottom left corners take the
// bottomRight colour. For 0,0,10,10 the top line covers x 0 to 8 and the right line x 9.
void frameTwoTone(HDC hdc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  fillSolid(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  fillSolid(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  fillSolid(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  fillSolid(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT drawSunkenField(HDC hdc, const RECT& r) {
  if (!ctl3dOn()) {
    frameTwoTone(hdc, r, RGB(0, 0, 0), RGB(0, 0, 0));
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  frameTwoTone(hdc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  frameTwoTone(hdc, in, RGB(0, 0, 0), GetSysColor(COLOR_BTNFACE));
  return RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
}

RECT drawButtonFace(HDC hdc, const RECT& r, bool pressed, bool isDefault) {
  RECT o = r;
  COLORREF black = RGB(0, 0, 0);
  frameTwoTone(hdc, o, black, black);
  InflateRect(&o, -1, -1);
  if (isDefault) {
    frameTwoTone(hdc, o, black, black);
    InflateRect(&o, -1, -1);
  }
  COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
           light = GetSysColor(COLOR_BTNHIGHLIGHT);
  fillSolid(hdc, o, face);
  if (pressed) {
    fillSolid(hdc, RECT{o.left, o.top, o.right, o.top + 1}, shadow);
    fillSolid(hdc, RECT{o.left, o.top, o.left + 1, o.bottom}, shadow);
    // For 0,0,20,20 without the default frame, the content box is 3,3,19,19 pressed against
    // 3,3,17,17 raised, so centred content moves one pixel right and down.
    return RECT{o.left + 2, o.top + 2, o.right, o.bottom};
  }
  frameTwoTone(hdc, o, light, shadow);
  RECT in{o.left + 1, o.top + 1, o.right - 1, o.bottom - 1};
  fillSolid(hdc, RECT{in.left, in.top, in.right - 1, in.top + 1}, light);
  fillSolid(hdc, RECT{in.left, in.top, in.left + 1, in.bottom - 1}, light);
  fillSolid(hdc, RECT{in.left, in.bottom - 1, in.right, in.bottom}, shadow);
  fillSolid(hdc, RECT{in.right - 1, in.top, in.right, in.bottom}, shadow);
  return RECT{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
}

void drawArrow(HDC hdc, const RECT& r, Arrow dir, COLORREF colour) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // A 13 by 13 rectangle gives 13 / 4 + 1 = 4 rows. Each row has an odd length, here 7, 5, 3 and 1
  // for Down, so the tip is centred on cx.
  int size = std::max(2, std::min(w, h) / 4 + 1);  // rows of the triangle
  int cx = r.left + w / 2, cy = r.top + h / 2;
  for (int i = 0; i < size; ++i) {
    switch (dir) {
      case Arrow::Up:
        fillSolid(hdc, RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour);
        break;
      case Arrow::Down:
        fillSolid(hdc, RECT{cx - (size - 1 - i), cy - size / 2 + i, cx + (size - 1 - i) + 1,
                            cy - size / 2 + i + 1},
                  colour);
        break;
      case Arrow::Left:
        fillSolid(hdc, RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour);
        break;
      case Arrow::Right:
        fillSolid(hdc, RECT{cx - size / 2 + i, cy - (size - 1 - i), cx - size / 2 + i + 1,
                            cy + (size - 1 - i) + 1},
                  colour);
        break;
    }
  }
}

char mnemonicOf(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    // A doubled ampersand stands for a literal one and is skipped as a pair, so "A && &b" gives B.
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1] ? char(std::toupper(static_cast<unsigned char>(p[1]))) : 0;
  }
  return 0;
}


bool handleFieldBorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg != WM_NCCALCSIZE && msg != WM_NCPAINT) return false;
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  if (!ctl3dOn() || !(style & WS_CHILD) || !(style & WS_BORDER)) return false;
  if (msg == WM_NCCALCSIZE) {
    result = DefWindowProc(hwnd, msg, wParam, lParam);
    // Takes one pixel more on each side than the default, to make room for the two-pixel frame
    // drawn on WM_NCPAINT. The clamps stop a tiny window from getting an inverted rectangle.
    if (auto* r = reinterpret_cast<RECT*>(lParam)) {
      InflateRect(r, -1, -1);
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
    }
    return true;
  }
  RECT w;
  GetWindowRect(hwnd, &w);
  HDC hdc = GetWindowDC(hwnd);
  // The window DC has its origin at the window's corner, so the frame starts at 0,0. Default
  // painting is skipped, which is why the scroll bars are painted here too.
  drawSunkenField(hdc, RECT{0, 0, w.right - w.left, w.bottom - w.top});
  paintWindowScrollBars(hwnd, hdc);
  ReleaseDC(hwnd, hdc);
  result = 0;
  return true;
}

}  // namespace kx
