// Composes the shown top-level windows on the desktop colour and writes the picture as PNG.
#include "tools/kxgallery/screen.h"

#include <vector>

#include "platform/gdi.h"

namespace {

// Paints a picture of the screen in memory and saves it as a PNG. saveScreen fills a bitmap with
// the desktop colour, then goes through the top-level windows from the bottom up, letting decorate
// draw a frame and caption around each before its own pixels are copied in. Lines, buttons and
// arrows are built from filled rectangles, whose right and bottom edges are exclusive, so a
// one-pixel line is a rectangle one pixel thick.
void fill(HDC hdc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// The shadow is drawn last and at full length, so it takes the top right and bottom left corners.
void bevel(HDC hdc, RECT r) {
  fill(hdc, r, GetSysColor(COLOR_BTNFACE));
  fill(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
  fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
  fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
}

// Four rows, 1, 3, 5 and 7 pixels wide. Both directions cover cy - 2 to cy + 1, so the two arrows
// line up.
void triangle(HDC hdc, RECT r, bool up) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    fill(hdc, RECT{cx - i, y, cx + i + 1, y + 1}, RGB(0, 0, 0));
  }
}

// The frame and caption the host would draw around a captioned top-level window.
void decorate(HDC hdc, HWND h, RECT w) {
  DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
  // WS_CAPTION is made of two bits, one of them WS_BORDER, so a window with only a border must
  // fail this test.
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  bool active = GetActiveWindow() == h;
  int frame = (style & WS_THICKFRAME) ? 4 : 4, cap = GetSystemMetrics(SM_CYCAPTION);
  // The window rectangle is taken as starting below the caption, so all decoration lies outside
  // it.
  RECT outer{w.left - frame, w.top - frame - cap, w.right + frame, w.bottom + frame};
  COLORREF band = GetSysColor((style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                      : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER));
  fill(hdc, outer, band);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(hdc, &outer, black);
  RECT inner{w.left - 1, w.top - cap - 1, w.right + 1, w.bottom + 1};
  FrameRect(hdc, &inner, black);
  DeleteObject(black);
  // Ends one row above the window; that row gets the black line drawn further down.
  RECT c{w.left, w.top - cap, w.right, w.top - 1};
  fill(hdc, c, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  int box = c.bottom - c.top;
  RECT text = c;
  if (style & WS_SYSMENU) {
    RECT sys{c.left, c.top, c.left + box, c.bottom};
    fill(hdc, sys, GetSysColor(COLOR_BTNFACE));
    fill(hdc, RECT{sys.right - 1, sys.top, sys.right, sys.bottom}, RGB(0, 0, 0));
    int cy = (sys.top + sys.bottom) / 2, cx = (sys.left + sys.right) / 2;
    // A black bar of 14 by 5 with a light one of 12 by 3 inside leaves a one-pixel outline.
    fill(hdc, RECT{cx - 7, cy - 2, cx + 7, cy + 3}, RGB(0, 0, 0));
    fill(hdc, RECT{cx - 6, cy - 1, cx + 6, cy + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
    text.left = sys.right;
  }
  int right = c.right;
  // Goes from right to left, so the maximize box is outermost. With right 600 and box 19 the
  // button spans 581 to 600, its black edge is at 580, and the next button ends there.
  for (DWORD which : {DWORD(WS_MAXIMIZEBOX), DWORD(WS_MINIMIZEBOX)}) {
    if (!(style & which)) continue;
    RECT b{right - box, c.top, right, c.bottom};
    bevel(hdc, b);
    fill(hdc, RECT{b.left - 1, b.top, b.left, b.bottom}, RGB(0, 0, 0));
    triangle(hdc, b, which == WS_MAXIMIZEBOX);
    right -= box + 1;
  }
  text.right = right;
  fill(hdc, RECT{c.left, c.bottom, c.right, c.bottom + 1}, RGB(0, 0, 0));
  char title[256];
  GetWindowText(h, title, sizeof title);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DrawText(hdc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, old);
}

}  // namespace

bool saveScreen(const char* hostPath) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen DC, since a new memory DC is monochrome and would give a monochrome
  // bitmap.
  HBITMAP bm = CreateCompatibleBitmap(screen, sw, sh);
  ReleaseDC(0, screen);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  fill(mem, RECT{0, 0, sw, sh}, GetSysColor(COLOR_BACKGROUND));
  std::vector<HWND> tops;
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&tops));
  // EnumWindows lists the topmost window first; going backwards lets upper windows cover lower
  // ones.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    HWND h = *it;
    if (!IsWindowVisible(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    decorate(mem, h, r);
    HDC src = GetWindowDC(h);
    BitBlt(mem, r.left, r.top, r.right - r.left, r.bottom - r.top, src, 0, 0, SRCCOPY);
    ReleaseDC(h, src);
  }
  RECT all{0, 0, sw, sh};
  bool ok = KxSavePng(mem, &all, hostPath);
  // A bitmap cannot be deleted while it is selected into a DC.
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  return ok;
}
