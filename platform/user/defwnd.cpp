// The default window procedure: what every window does unless its procedure does otherwise.
#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/user/nonclient.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Gives each message its standard effect when a window procedure passes it on: frame painting,
// text storage, activation, cursor shape, and turning mouse and key presses into WM_SYSCOMMAND,
// which comes back here to be carried out. Since handlers reached through SendMessage may destroy
// the window, the helpers look it up again before further use. The flag below is shared by all
// windows: pressing Alt sets it, another key passing through here clears it, and releasing Alt
// with it still set opens the menu.
bool altAlone = false;

LRESULT setCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = window(hwnd);
  // The parent is asked first and may settle the shape by returning TRUE. A parent that also ends
  // up in this function sees that wParam names the child, returns FALSE below, and so leaves the
  // choice to the child.
  if (isChildWindow(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Hit codes can be negative, HTERROR among them, so the low word is read as signed.
  int hit = short(LOWORD(lParam));
  if (hit == HTERROR) {
    UINT msg = HIWORD(lParam);
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hwnd != HWND(wParam)) return FALSE;
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      if ((w = window(hwnd)) && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      break;
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  SetCursor(LoadCursor(0, shape));
  return TRUE;
}

void sizeAndMove(HWND hwnd, const WINDOWPOS& pos) {
  Window* w = window(hwnd);
  if (!w) return;
  if (!(pos.flags & SWP_NOSIZE)) {
    WPARAM type = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  }
  // The WM_SIZE handler may have destroyed the window, hence the second lookup. The client
  // rectangle is stored relative to the window's corner: a window at 100 with a client offset of 4
  // reports 104.
  if ((w = window(hwnd)) && !(pos.flags & SWP_NOMOVE))
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
}

}  // namespace

// Returns false when the window is not minimised or has no icon, having painted nothing, so the
// caller still has to handle the paint.
bool paintMinimised(HWND hwnd) {
  Window* w = window(hwnd);
  HICON icon = w && (w->style & WS_MINIMIZE) ? iconOf(hwnd) : 0;
  if (!icon) return false;
  w->erase = false;  // the procedure's background is not the icon's
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  Window* parent = isChildWindow(*w) ? window(w->parent) : nullptr;
  HBRUSH back = parent && parent->cls->background ? parent->cls->background : HBRUSH(COLOR_APPWORKSPACE + 1);
  FillRect(hdc, &r, back);
  // Centres the icon: a client area 36 wide and an icon 32 wide give a left edge of 2.
  DrawIcon(hdc, (r.right - GetSystemMetrics(SM_CXICON)) / 2, (r.bottom - GetSystemMetrics(SM_CYICON)) / 2, icon);
  EndPaint(hwnd, &ps);
  return true;
}

}  // namespace kx

using namespace kx;

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // The rectangle comes in as the window's and goes out, in the same place, as the client
      // area's.
      if (r) *r = clientFromWindow(hwnd, *r);
      return 0;
    }
    case WM_NCHITTEST: return hitTest(hwnd, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
    case WM_NCPAINT: paintNonClient(hwnd); return 0;
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      // WS_CAPTION is made of two bits, border and dialog frame, so it has to be compared whole;
      // testing for nonzero would also accept a window with just a border.
      if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_DLGFRAME)) {
        w->ncDirty = true;
        // Repaint now: activation usually comes between messages the caption would wait for.
        if (visibleChain(hwnd)) {
          w->ncDirty = false;
          paintNonClient(hwnd);
        }
      }
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      // Without a class brush the answer 0 tells the sender that the background has not been
      // erased.
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(HDC(wParam), &r, brush);
      return 1;
    }
    case WM_ICONERASEBKGND: return 0;
    case WM_CTLCOLOR: {
      bool scroll = HIWORD(lParam) == CTLCOLOR_SCROLLBAR;
      SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(HDC(wParam), GetSysColor(scroll ? COLOR_SCROLLBAR : COLOR_WINDOW));
      return GetSysColorBrush(scroll ? COLOR_SCROLLBAR : COLOR_WINDOW);
    }
    case WM_SETTEXT: {
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        w->ncDirty = true;
        // A hidden window keeps the dirty mark set instead of painting its frame now.
        if (visibleChain(hwnd)) {
          w->ncDirty = false;
          paintNonClient(hwnd);
        }
      }
      if (!isChildWindow(*w)) backend().windowTextChanged(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the closing zero as well: a buffer of 5 receives "Stat" from "Static", and 4
      // is returned.
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_QUERYDRAGICON: return w->cls->icon;
    case WM_WINDOWPOSCHANGED:
      if (lParam) sizeAndMove(hwnd, *reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // A nonzero high word of lParam means the window is minimised, and then it is not given the
      // focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam)) {
        // Keep a focus that is already inside the window (a child control, say).
        HWND f = GetFocus();
        if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // A nonzero answer from the parent decides; otherwise the window is activated.
      if (isChildWindow(*w))
        if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      return MA_ACTIVATE;
    case WM_SETCURSOR: return setCursorDefault(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN: {
      int hit = int(wParam);
      POINT start{short(LOWORD(lParam)), short(HIWORD(lParam))};
      if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
        // A top-level window with a full caption does not enter the tracking loop from here.
        if (isChildWindow(*w) || !((w->style & WS_CAPTION) == WS_CAPTION)) trackMoveOrSize(hwnd, hit, start);
      } else if (hit == HTMINBUTTON) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      } else if (hit == HTMAXBUTTON) {
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      } else if (hit == HTSYSMENU || hit == HTMENU) {
        // The hit code travels in the low four bits of the command: SC_MOUSEMENU is 0xF090, so
        // HTSYSMENU (3) makes 0xF093. The 0xFFF0 mask under WM_SYSCOMMAND removes it again to find
        // the command.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | WPARAM(hit), lParam);
      } else if ((hit == HTVSCROLL || hit == HTHSCROLL) && nonClientHooks().trackScrollBar) {
        nonClientHooks().trackScrollBar(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, start);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (IsIconic(hwnd))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
      else if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU && (w->style & WS_SYSMENU))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
          // The hook is optional; without one the menu commands do nothing.
          if (auto f = nonClientHooks().menuCommand) f(hwnd, wParam, lParam);
          break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) {
        altAlone = true;
        return 0;
      }
      altAlone = false;
      // Bit 29 of lParam says that Alt was down with the key.
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
        SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_KEYDOWN:
      altAlone = false;
      if (wParam == VK_RETURN && IsIconic(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && altAlone) SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      altAlone = false;
      return 0;
    case WM_SYSCHAR:
      // The typed character goes along in lParam, whereas a lone Alt sends 0 there.
      if (wParam != VK_RETURN && wParam != VK_ESCAPE)
        SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_CANCELMODE:
      // The capture is released only by the window that holds it, so cancelling one window does
      // not disturb another's drag.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    default: return 0;
  }
}
