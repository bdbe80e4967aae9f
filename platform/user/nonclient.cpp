// Frames and captions are drawn here for child windows and for top-level windows without a
// caption; a top-level window with a caption gets its frame from the host's window manager.
#include "platform/user/nonclient.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Turns style bits into the space around a client area, and uses it to size, hit-test, paint and
// drag windows. The insets are the common measure: clientFromWindow shrinks a rectangle by them
// and AdjustWindowRectEx grows one by them, while hitTest and paintNonClient place the frame and
// caption by them, so a change in one has to be matched in the others. The hit test and the
// painter also rely on the window's stored client rectangle, which is relative to its top left
// corner. trackMoveOrSize takes over the message loop while a drag lasts.
struct Insets {
  int frame = 0;    // all four sides
  int caption = 0;  // below the top frame, including its separator line
  bool thick = false;
};

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
// plain test would also accept a window that has only a border.
bool hostFramed(DWORD style) { return !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION; }

// The first matching frame style wins: thick, then dialog, then border. A window framed by the
// host gets zeros, so only its menu and scroll bars take space from the client area.
Insets insetsOf(DWORD style, DWORD exStyle) {
  Insets in;
  if (hostFramed(style)) return in;
  if (style & WS_THICKFRAME) {
    in.frame = GetSystemMetrics(SM_CXFRAME);
    in.thick = true;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    in.frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    in.frame = GetSystemMetrics(SM_CXBORDER);
  }
  // The metric of 20 gives 19 rows here: 18 for the bar and one for the separator line under it.
  if ((style & WS_CAPTION) == WS_CAPTION) in.caption = GetSystemMetrics(SM_CYCAPTION) - 1;
  return in;
}

// A child gets no menu bar, whatever its menu field holds.
int menuHeight(HWND hwnd, int width) {
  Window* w = window(hwnd);
  if (!w || isChildWindow(*w) || !w->menu) return 0;
  if (auto f = nonClientHooks().menuBarHeight) return f(hwnd, width);
  return GetSystemMetrics(SM_CYMENU);
}

// The bar in window coordinates, without the separator row. With a frame of 4 and a width of 400
// it is 4, 4, 396, 22. The window must exist, as the lookup is not checked here.
RECT captionRect(HWND hwnd) {
  Window* w = window(hwnd);
  Insets in = insetsOf(w->style, w->exStyle);
  int width = w->rect.right - w->rect.left;
  return RECT{in.frame, in.frame, width - in.frame, in.frame + in.caption - 1};
}

// A system colour index plus one stands for a brush in the Windows API; the one keeps colour index
// 0 from looking like a null brush.
void fill(HDC hdc, RECT r, int colour) { FillRect(hdc, &r, HBRUSH(colour + 1)); }

// The highlight lines stop one pixel short, and the shadow lines run the full length, so the top
// right and bottom left corners belong to the shadow.
void bevelBox(HDC hdc, RECT r) {
  fill(hdc, r, COLOR_BTNFACE);
  fill(hdc, RECT{r.left, r.top, r.right - 1, r.top + 1}, COLOR_BTNHIGHLIGHT);
  fill(hdc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, COLOR_BTNHIGHLIGHT);
  fill(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, COLOR_BTNSHADOW);
  fill(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, COLOR_BTNSHADOW);
}

// A small filled triangle pointing up (maximise) or down (minimise) in a caption box.
void arrow(HDC hdc, RECT r, bool up) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Row i is 2i + 1 pixels wide, so the rows are 1, 3, 5 and 7 wide. Both directions cover the
  // same four rows, cy - 2 to cy + 1.
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    fill(hdc, RECT{cx - i, y, cx + i + 1, y + 1}, COLOR_BTNTEXT);
  }
}

}  // namespace

RECT clientFromWindow(HWND hwnd, const RECT& r) {
  Window* w = window(hwnd);
  if (!w) return r;
  // A minimised window is all icon.
  if (w->style & WS_MINIMIZE) return r;
  // The frame comes off first because the menu bar is measured at the width left inside it.
  Insets in = insetsOf(w->style, w->exStyle);
  RECT c{r.left + in.frame, r.top + in.frame + in.caption, r.right - in.frame, r.bottom - in.frame};
  c.top += menuHeight(hwnd, c.right - c.left);
  // A framed window gives the bar 16 pixels, an unframed one the full 17. AdjustWindowRectEx uses
  // the same figures and has to keep doing so.
  if (w->style & WS_VSCROLL) c.right -= GetSystemMetrics(SM_CXVSCROLL) - (in.frame ? 1 : 0);
  if (w->style & WS_HSCROLL) c.bottom -= GetSystemMetrics(SM_CYHSCROLL) - (in.frame ? 1 : 0);
  // A window too small for its frame and bars gets an empty client area, never an inverted one.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

int hitTest(HWND hwnd, POINT screen) {
  Window* w = window(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  // From here on the point is relative to the window, like the stored client rectangle.
  POINT p{screen.x - wr.left, screen.y - wr.top};
  // An icon is taken by its title: dragged, and restored by a double click.
  if (IsIconic(hwnd)) return HTCAPTION;
  if (PtInRect(&w->client, p)) return HTCLIENT;
  Insets in = insetsOf(w->style, w->exStyle);
  int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (in.frame && (p.x < in.frame || p.y < in.frame || p.x >= width - in.frame || p.y >= height - in.frame)) {
    if (!in.thick) return HTBORDER;
    // Corners reach one caption height along each edge, which makes them easier to grab than the
    // thin frame alone. At x = 15, y = 2 the answer is the top left corner; at x = 50, y = 2 it is
    // the top edge.
    int corner = GetSystemMetrics(SM_CYCAPTION);
    bool left = p.x < corner, right = p.x >= width - corner;
    bool top = p.y < corner, bottom = p.y >= height - corner;
    if (p.y < in.frame) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - in.frame) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < in.frame) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  // This range includes the separator row that captionRect leaves out, so the line still drags the
  // window.
  if (in.caption && p.y < in.frame + in.caption) {
    RECT cap = captionRect(hwnd);
    // The caption boxes are square, as wide as the bar is high.
    int box = cap.bottom - cap.top;
    if ((w->style & WS_SYSMENU) && p.x < cap.left + box) return HTSYSMENU;
    int right = cap.right;
    if (w->style & WS_MAXIMIZEBOX) {
      if (p.x >= right - box) return HTMAXBUTTON;
      right -= box;
    }
    if ((w->style & WS_MINIMIZEBOX) && p.x >= right - box) return HTMINBUTTON;
    return HTCAPTION;
  }
  if ((w->style & WS_VSCROLL) && p.x >= w->client.right) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && p.y >= w->client.bottom) return HTHSCROLL;
  // Frame and caption are dealt with by now, so what is left above the client area is the menu
  // bar.
  if (p.y < w->client.top) return HTMENU;
  return HTNOWHERE;
}

void paintNonClient(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || (w->style & WS_MINIMIZE)) return;
  // The origin of this device context is the window's top left corner, so the rectangles below are
  // window coordinates.
  HDC hdc = GetWindowDC(hwnd);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  Insets in = insetsOf(w->style, w->exStyle);
  bool active = w->ncActive;
  if (in.frame) {
    RECT outer{0, 0, width, height};
    if (in.frame == 1) {
      FrameRect(hdc, &outer, HBRUSH(COLOR_WINDOWFRAME + 1));
    } else {
      int band = in.thick ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                          : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
      // Only the ring between the outer edge and the interior is filled, so the client area is not
      // painted over.
      Region ring(outer);
      ring.subtract(RECT{in.frame, in.frame, width - in.frame, height - in.frame});
      for (const RECT& r : ring.rects()) fill(hdc, r, band);
      FrameRect(hdc, &outer, HBRUSH(COLOR_WINDOWFRAME + 1));
      // For a frame of 4 this line lies at pixel 3 and the outer one at 0, which leaves pixels 1
      // and 2 in the band colour.
      RECT inner{in.frame - 1, in.frame - 1, width - in.frame + 1, height - in.frame + 1};
      FrameRect(hdc, &inner, HBRUSH(COLOR_WINDOWFRAME + 1));
    }
  }
  if (in.caption) {
    RECT cap = captionRect(hwnd);
    fill(hdc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    fill(hdc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, COLOR_WINDOWFRAME);
    int box = cap.bottom - cap.top;
    RECT textArea = cap;
    if (w->style & WS_SYSMENU) {
      RECT sys{cap.left, cap.top, cap.left + box, cap.bottom};
      fill(hdc, sys, COLOR_BTNFACE);
      fill(hdc, RECT{sys.right - 1, sys.top, sys.right, sys.bottom}, COLOR_WINDOWFRAME);
      int cy = (sys.top + sys.bottom) / 2;
      // A child window's system menu box shows a short bar; a top-level one a long bar.
      int half = isChildWindow(*w) ? 3 : 6;
      int cx = (sys.left + sys.right) / 2;
      fill(hdc, RECT{cx - half, cy - 1, cx + half, cy + 2}, COLOR_BTNHIGHLIGHT);
      RECT barFrame{cx - half - 1, cy - 2, cx + half + 1, cy + 3};
      FrameRect(hdc, &barFrame, HBRUSH(COLOR_BTNTEXT + 1));
      textArea.left = sys.right;
    }
    int right = cap.right;
    // Boxes are laid out from the right, maximise first, so a lone minimise box moves into the
    // corner.
    for (DWORD boxStyle : {DWORD(WS_MAXIMIZEBOX), DWORD(WS_MINIMIZEBOX)}) {
      if (!(w->style & boxStyle)) continue;
      RECT b{right - box, cap.top, right, cap.bottom};
      bevelBox(hdc, b);
      fill(hdc, RECT{b.left - 1, b.top, b.left, b.bottom}, COLOR_WINDOWFRAME);
      if (boxStyle == WS_MAXIMIZEBOX && IsZoomed(hwnd)) {
        // The halves overlap a little around the middle. For a box from 4 to 22 they are 4 to 14
        // and 12 to 22, which puts the up arrow on rows 7 to 10 and the down arrow on rows 15 to
        // 18.
        RECT upper{b.left, b.top, b.right, (b.top + b.bottom) / 2 + 1};
        RECT lower{b.left, (b.top + b.bottom) / 2 - 1, b.right, b.bottom};
        arrow(hdc, upper, true);
        arrow(hdc, lower, false);
      } else {
        arrow(hdc, b, boxStyle == WS_MAXIMIZEBOX);
      }
      // The extra pixel is the dividing line drawn left of the box.
      right -= box + 1;
    }
    // The title is centred in the space between the boxes, not in the whole caption.
    textArea.right = right;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    DrawText(hdc, w->text.c_str(), -1, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, old);
  }
  if (w->menu && !isChildWindow(*w)) {
    int top = in.frame + in.caption;
    // The bar's height comes from the stored client rectangle, not from a new measurement.
    RECT bar{in.frame, top, width - in.frame, w->client.top};
    if (auto f = nonClientHooks().paintMenuBar) f(hwnd, hdc, bar);
    else fill(hdc, bar, COLOR_MENU);
  }
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
    if (auto f = nonClientHooks().paintScrollBars) {
      f(hwnd, hdc);
    } else {
      if (w->style & WS_VSCROLL) fill(hdc, RECT{w->client.right, w->client.top, width - in.frame, w->client.bottom}, COLOR_SCROLLBAR);
      if (w->style & WS_HSCROLL) fill(hdc, RECT{w->client.left, w->client.bottom, w->client.right, height - in.frame}, COLOR_SCROLLBAR);
    }
    // With both bars present, the square where they meet belongs to neither and gets the button
    // colour.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
      fill(hdc, RECT{w->client.right, w->client.bottom, width - in.frame, height - in.frame}, COLOR_BTNFACE);
  }
  ReleaseDC(hwnd, hdc);
}

// Runs until the button is released, Escape is pressed, the capture is lost, the window is gone or
// the program quits. The start point must be in screen coordinates, like the message positions it
// is compared with.
void trackMoveOrSize(HWND hwnd, int hit, POINT start) {
  Window* w = window(hwnd);
  if (!w || (w->style & WS_MAXIMIZE)) return;
  RECT origin = w->rect;
  SetCapture(hwnd);
  MSG msg;
  for (;;) {
    if (!GetMessage(&msg, 0, 0, 0)) {
      // GetMessage has already taken the quit request, so it is posted again for the loops outside
      // this one.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // Handlers dispatched below may destroy the window or move the capture, so both are checked
    // after each message.
    if (!window(hwnd) || GetCapture() != hwnd) break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      MoveWindow(hwnd, origin.left, origin.top, origin.right - origin.left, origin.bottom - origin.top, TRUE);
      break;
    }
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && !up) {
      // Painting and timers go on during the drag; other messages are consumed here without being
      // dispatched.
      if (msg.message == WM_PAINT || msg.message == WM_TIMER) DispatchMessage(&msg);
      continue;
    }
    POINT now = msg.pt;
    int dx = now.x - start.x, dy = now.y - start.y;
    // Each step starts from the original rectangle and the total mouse travel, so limits and
    // rounding do not add up.
    RECT r = origin;
    if (hit == HTCAPTION) {
      OffsetRect(&r, dx, dy);
    } else {
      int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
      // The opposite edge stays put when the minimum is reached. With left 50, right 200, a
      // minimum of 100 and dx = 80, left becomes 100 and not 130.
      if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left = std::min(r.left + dx, r.right - minW);
      if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right = std::max(r.right + dx, r.left + minW);
      if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top = std::min(r.top + dy, r.bottom - minH);
      if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom = std::max(r.bottom + dy, r.top + minH);
    }
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The release is tested after the move, so the position where the button went up still counts.
    if (up) break;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace kx

using namespace kx;

// Layout, hit testing and painting here read their sizes from this table. Only the screen values
// come from the backend, and an index not listed gives 0.
int WINAPI GetSystemMetrics(int index) {
  SIZE screen = backend().screenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CYFULLSCREEN: return screen.cy - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU:
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 64;
    default: return 0;
  }
}

// Grows a client rectangle to the window rectangle. There is no window to measure, so a menu
// counts as one row of 18. For a child with a thick frame and a caption, 0, 0, 100, 50 becomes -4,
// -23, 104, 54.
void WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return;
  Insets in = insetsOf(style, exStyle);
  rect->left -= in.frame;
  rect->right += in.frame;
  rect->top -= in.frame + in.caption + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->bottom += in.frame;
  if (style & WS_VSCROLL) rect->right += GetSystemMetrics(SM_CXVSCROLL) - (in.frame ? 1 : 0);
  if (style & WS_HSCROLL) rect->bottom += GetSystemMetrics(SM_CYHSCROLL) - (in.frame ? 1 : 0);
}

void WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  AdjustWindowRectEx(rect, style, menu, 0);
}
