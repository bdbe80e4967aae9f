// Buttons: push and default push, check boxes (manual, automatic, three states), radio buttons
// (manual and automatic over their group), group boxes and owner-drawn buttons.
#include <algorithm>

#include "platform/user/controls/control.h"
#include "platform/user/controls/host_messages.h"

namespace kx {
namespace {

struct Button {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // shown pressed
  bool tracking = false;  // mouse captured
  // Set by a space key press and required by the release, so a release whose press went to another
  // window does not click.
  bool spaceDown = false;
  bool focused = false;
  HFONT font = 0;
};

ControlStates<Button> states;

// The kind is the low four style bits. It is read afresh each time because BM_SETSTYLE can change
// it during the button's life.
UINT kindOf(HWND hwnd) { return UINT(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

bool isCheck(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool isRadio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool isPush(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON; }

// A 12 by 12 radio button: b black, d shadow, w highlight, l face, i field.
const char* const kRadio[12] = {
    "....dddd....", "..ddbbbbdd..", ".dbbiiiibbw.", ".dbiiiiiilw.", "dbiiiiiiiilw",
    "dbiiiiiiiilw", "dbiiiiiiiilw", "dbiiiiiiiilw", ".dbiiiiiilw.", ".dlliiiillw.",
    "..wwllllww..", "....wwww....",
};
const char* const kRadioFlat[12] = {
    "....bbbb....", "..bbiiiibb..", ".biiiiiiiib.", ".biiiiiiiib.", "biiiiiiiiiib",
    "biiiiiiiiiib", "biiiiiiiiiib", "biiiiiiiiiib", ".biiiiiiiib.", ".biiiiiiiib.",
    "..bbiiiibb..", "....bbbb....",
};

// Each row ends at its terminating zero. Characters without a colour, such as the dots, leave the
// pixel as it was, so the background shows around the round shape.
void drawPicture(HDC hdc, int x, int y, const char* const* rows, int height, COLORREF field) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; rows[r][c]; ++c) {
      COLORREF col;
      switch (rows[r][c]) {
        case 'b': col = RGB(0, 0, 0); break;
        case 'd': col = GetSysColor(COLOR_BTNSHADOW); break;
        case 'w': col = GetSysColor(COLOR_BTNHIGHLIGHT); break;
        case 'l': col = GetSysColor(COLOR_BTNFACE); break;
        case 'i': col = field; break;
        default: continue;
      }
      SetPixel(hdc, x + c, y + r, col);
    }
}

void drawCheckMark(HDC hdc, const RECT& box, UINT state) {
  COLORREF ink = state == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
  // Without the 3D look the mark is a cross: two diagonals, one pixel per row, over the width of
  // the box.
  if (!ctl3dOn()) {
    for (int i = 0; i < box.right - box.left; ++i) {
      SetPixel(hdc, box.left + i, box.top + i, ink);
      SetPixel(hdc, box.right - 1 - i, box.top + i, ink);
    }
    return;
  }
  // A tick: down from the left for three rows, then up to the right; three pixels thick.
  int x = box.left + 1, y = box.top + 3;
  for (int i = 0; i < 7; ++i) {
    // For i from 0 to 6 this gives 0, 1, 2, 1, 0, -1, -2: the turning point is the third column,
    // and the right arm ends two rows above the start.
    int dy = i < 3 ? i : 4 - i;
    for (int t = 0; t < 3; ++t) SetPixel(hdc, x + i, y + 1 + dy + t, ink);
  }
}

// Returns where the label went.
RECT drawLabel(HWND hwnd, HDC hdc, RECT r, UINT format, bool focused) {
  std::string text = windowText(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // DT_CALCRECT only measures, and it changes the rectangle it is given, so it works on a copy and
  // r stays intact for placing and clipping.
  RECT measure = r;
  DrawText(hdc, text.c_str(), -1, &measure, format | DT_CALCRECT);
  int w = measure.right - measure.left, h = measure.bottom - measure.top;
  RECT place = r;
  // The position is worked out by hand: a text 60 wide in a rectangle 100 wide starts 20 from the
  // left. The alignment flags are therefore removed when drawing, and the vertical centring
  // applies whatever the format says.
  if (format & DT_CENTER) place.left = r.left + (r.right - r.left - w) / 2;
  else if (format & DT_RIGHT) place.left = r.right - w;
  place.top = r.top + (r.bottom - r.top - h) / 2;
  place.right = place.left + w;
  place.bottom = place.top + h;
  // Disabled text looks engraved: a highlight copy one pixel down and right, then the grey text
  // over it. The order matters, as the grey must end up on top.
  if (!enabled && ctl3dOn()) {
    RECT shade = place;
    OffsetRect(&shade, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(hdc, text.c_str(), -1, &shade, format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER));
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawText(hdc, text.c_str(), -1, &place, format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER));
  if (focused && !text.empty()) {
    RECT f{place.left - 1, place.top, place.right + 1, place.bottom};
    // Keeps the focus rectangle inside the label's area when the text is larger than the space for
    // it.
    IntersectRect(&f, &f, &r);
    DrawFocusRect(hdc, &f);
  }
  return place;
}

// The parent does the drawing, during this SendMessage call. The structure is on the stack and the
// caller releases the device context afterwards, so neither outlives the message. The action says
// why it is sent: whole redraw, selection or focus change.
void paintOwnerDrawn(HWND hwnd, Button& b, HDC hdc, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetDlgCtrlID(hwnd));
  dis.itemAction = action;
  dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  SendMessage(GetParent(hwnd), WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void paint(HWND hwnd, Button& b, HDC hdc) {
  UINT kind = kindOf(hwnd);
  DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
  RECT c;
  GetClientRect(hwnd, &c);
  if (kind == BS_OWNERDRAW) {
    paintOwnerDrawn(hwnd, b, hdc, ODA_DRAWENTIRE);
    return;
  }
  // The old font goes back into the device context on each way out below; a new early return must
  // do the same.
  HGDIOBJ oldFont = SelectObject(hdc, fontOrSystem(b.font));
  if (isPush(kind)) {
    controlColours(hwnd, hdc, CTLCOLOR_BTN);
    RECT face = drawButtonFace(hdc, c, b.pushed, kind == BS_DEFPUSHBUTTON);
    RECT label = drawLabel(hwnd, hdc, face, DT_CENTER | DT_SINGLELINE, false);
    if (b.focused) {
      // Inset in the face, but never through the label: a tall font in a low button (the
      // system font in a message box's 23-pixel button) pushes the rectangle out to the face.
      RECT f = face;
      InflateRect(&f, -2, -2);
      // With a face from 2 to 21 and a label from 3 to 20, the inset gives 4 to 19; the label
      // widens that to 2 to 21, and the face is the limit.
      f.top = std::max(face.top, std::min(f.top, label.top - 1));
      f.bottom = std::min(face.bottom, std::max(f.bottom, label.bottom + 1));
      DrawFocusRect(hdc, &f);
    }
    SelectObject(hdc, oldFont);
    return;
  }
  HBRUSH bg = controlColours(hwnd, hdc, CTLCOLOR_BTN);
  // With no brush from the parent's side, the window colour is used; FillRect takes a system
  // colour index plus one in place of a brush.
  FillRect(hdc, &c, bg ? bg : HBRUSH(COLOR_WINDOW + 1));
  int lineH = fontHeight(hdc);
  if (kind == BS_GROUPBOX) {
    // The frame's top edge runs through the middle of the title: with a line height of 16 it lies
    // 8 pixels down.
    int mid = lineH / 2;
    RECT frame{c.left, c.top + mid, c.right, c.bottom};
    if (ctl3dOn()) {
      // A highlight frame shifted one pixel down and right, then a shadow frame over it, makes the
      // line look like a groove.
      RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
      frameTwoTone(hdc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
      RECT outer{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
      frameTwoTone(hdc, outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    } else {
      frameTwoTone(hdc, frame, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    std::string text = windowText(hwnd);
    if (!text.empty()) {
      RECT t{c.left + 8, c.top, c.right - 8, c.top + lineH};
      RECT m = t;
      DrawText(hdc, text.c_str(), -1, &m, DT_SINGLELINE | DT_CALCRECT);
      // Wipes the part of the frame behind the title, with two pixels to spare on either side,
      // before the text is drawn there. A long title's gap stops two pixels short of the right
      // edge.
      RECT gap{t.left - 2, t.top, std::min(t.left + (m.right - m.left) + 2, c.right - 2), t.bottom};
      FillRect(hdc, &gap, bg ? bg : HBRUSH(COLOR_WINDOW + 1));
      drawLabel(hwnd, hdc, t, DT_SINGLELINE | DT_LEFT, false);
    }
    SelectObject(hdc, oldFont);
    return;
  }
  // Check boxes and radio buttons: the mark, then the text beside it.
  const int box = isRadio(kind) ? 12 : 13;
  bool leftText = style & BS_LEFTTEXT;
  // Centres the mark vertically: a box of 13 in a height of 20 starts at row 3.
  int y = c.top + (c.bottom - c.top - box) / 2;
  int x = leftText ? c.right - box : c.left;
  // While pressed, the inside of the mark takes the button face colour, which is the only sign of
  // the press on these kinds.
  COLORREF field = GetSysColor(b.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
  if (isRadio(kind)) {
    drawPicture(hdc, x, y, ctl3dOn() ? kRadio : kRadioFlat, 12, field);
    if (b.check) {
      // A four by four square in the middle of the 12 pixel picture; putting the field colour back
      // in its corners rounds it.
      RECT dot{x + 4, y + 4, x + 8, y + 8};
      fillSolid(hdc, dot, RGB(0, 0, 0));
      SetPixel(hdc, x + 4, y + 4, field);
      SetPixel(hdc, x + 7, y + 4, field);
      SetPixel(hdc, x + 4, y + 7, field);
      SetPixel(hdc, x + 7, y + 7, field);
    }
  } else {
    RECT sq{x, y, x + box, y + box};
    RECT in = drawSunkenField(hdc, sq);
    fillSolid(hdc, in, field);
    if (b.check) drawCheckMark(hdc, in, b.check);
  }
  // The label gets what the mark leaves, less a gap of four pixels. As drawLabel clips to this
  // rectangle, the focus rectangle cannot run over the mark.
  RECT text = leftText ? RECT{c.left, c.top, c.right - box - 4, c.bottom}
                       : RECT{c.left + box + 4, c.top, c.right, c.bottom};
  drawLabel(hwnd, hdc, text, DT_SINGLELINE | (leftText ? DT_RIGHT : DT_LEFT), b.focused);
  SelectObject(hdc, oldFont);
}

void repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
}

void setPushed(HWND hwnd, Button& b, bool on) {
  // Mouse moves during a press and repeated key presses call this again and again; only a real
  // change redraws.
  if (b.pushed == on) return;
  b.pushed = on;
  if (kindOf(hwnd) == BS_OWNERDRAW) {
    // An owner-drawn button is redrawn at once, so the parent can be told that only the selection
    // changed. The other kinds wait for WM_PAINT.
    HDC hdc = GetDC(hwnd);
    paintOwnerDrawn(hwnd, b, hdc, ODA_SELECT);
    ReleaseDC(hwnd, hdc);
    return;
  }
  repaint(hwnd);
}

void showFocus(HWND hwnd, Button& b) {
  if (kindOf(hwnd) != BS_OWNERDRAW) {
    repaint(hwnd);
    return;
  }
  HDC hdc = GetDC(hwnd);
  paintOwnerDrawn(hwnd, b, hdc, ODA_FOCUS);
  ReleaseDC(hwnd, hdc);
}

// An automatic radio button checks itself and clears the others of its group.
void checkInGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  // The group walk wraps round, so it ends on coming back to hwnd, or on null. Members that do not
  // report DLGC_RADIOBUTTON are left alone.
  for (HWND h = GetNextDlgGroupItem(parent, hwnd, FALSE); h && h != hwnd;
       h = GetNextDlgGroupItem(parent, h, FALSE)) {
    if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(h, BM_SETCHECK, 0, 0);
  }
  SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// Automatic kinds change their check before the parent hears of the click, so a BN_CLICKED handler
// already reads the new state. Manual kinds only notify, and the parent must set the check itself.
// Nothing is touched after the notification, whose handler may destroy the button.
void click(HWND hwnd) {
  Button* b = states.get(hwnd);
  if (!b) return;
  switch (kindOf(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, b->check ? 0 : 1, 0); break;
    // Steps unchecked, checked, indeterminate and back: 0, 1, 2, 0.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: checkInGroup(hwnd); break;
    default: break;
  }
  notifyParent(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state exists from here until WM_NCDESTROY. Messages outside that span find none and get
  // the default handling.
  if (msg == WM_NCCREATE) {
    states.make(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Button* b = states.get(hwnd);
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (handleFontMessage(hwnd, b->font, msg, wParam, lParam, result)) return result;
  UINT kind = kindOf(hwnd);
  switch (msg) {
    case WM_NCDESTROY:
      states.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_BUTTON;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, *b, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as done, so nothing is wiped before paint covers it, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      // The default handling stores the new text, so it must run before the repaint that shows it.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      repaint(hwnd);
      return r;
    }
    case WM_ENABLE: repaint(hwnd); return 0;
    case WM_NCHITTEST:
      // A group box frames other controls: clicks inside it belong to them.
      if (kind == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (isPush(kind) || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (isRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case BM_GETCHECK: return isCheck(kind) || isRadio(kind) ? b->check : 0;
    case BM_SETCHECK: {
      if (!isCheck(kind) && !isRadio(kind)) return 0;
      UINT v = UINT(wParam);
      // Indeterminate is kept only by the three-state kinds. Sending 2 to a plain check box, or 7
      // to any kind that has a check, gives checked.
      if (v > BST_INDETERMINATE || (v == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE))
        v = v ? BST_CHECKED : BST_UNCHECKED;
      if (v != b->check) {
        b->check = v;
        repaint(hwnd);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check value fills the low two bits, with pressed and focused above it: checked,
      // pressed and focused together give 1 + 4 + 8 = 13.
      return LRESULT(b->check | (b->pushed ? 0x0004 : 0) | (b->focused ? 0x0008 : 0));
    case BM_SETSTATE: setPushed(hwnd, *b, wParam != 0); return 0;
    case BM_SETSTYLE: {
      LONG s = GetWindowLong(hwnd, GWL_STYLE);
      // Only the kind is replaced; other style bits such as BS_LEFTTEXT survive.
      SetWindowLong(hwnd, GWL_STYLE, (s & ~0x0FL) | LONG(wParam & 0x0F));
      if (LOWORD(lParam)) repaint(hwnd);
      return 0;
    }
    case KXBM_CLICK:
      click(hwnd);
      return 0;
    case WM_SETFOCUS:
      b->focused = true;
      showFocus(hwnd, *b);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus cancels a press in progress. With tracking and spaceDown cleared, the
      // later mouse or key release does not click. Clearing focused first means that an
      // owner-drawn button's selection redraw already shows it without focus.
      b->focused = false;
      if (b->tracking) {
        b->tracking = false;
        ReleaseCapture();
      }
      b->spaceDown = false;
      setPushed(hwnd, *b, false);
      showFocus(hwnd, *b);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These kinds report a double click and start no press. For the others the second press
      // counts as an ordinary one, so quick clicking toggles a check box each time.
      if (isRadio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON) {
        notifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // SetFocus sends messages whose handlers may destroy this button, so the old pointer cannot
      // be relied on and the state is looked up again.
      if (!(b = states.get(hwnd))) return 0;
      b->tracking = true;
      SetCapture(hwnd);
      setPushed(hwnd, *b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT c;
        GetClientRect(hwnd, &c);
        // With the mouse captured, the position can lie left of or above the button. The casts
        // keep the sign: 0xFFFB is -5, not 65531.
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        // Sliding off the button raises it and sliding back presses it again, so pushed also
        // records whether a release now would click.
        setPushed(hwnd, *b, PtInRect(&c, p));
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking) {
        b->tracking = false;
        ReleaseCapture();
        // Must be read before setPushed clears it. The click comes last, when capture and pressed
        // look are already undone, because the parent may open a dialog or destroy the button in
        // reply.
        bool inside = b->pushed;
        setPushed(hwnd, *b, false);
        if (inside) click(hwnd);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
        b->spaceDown = true;
        setPushed(hwnd, *b, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        setPushed(hwnd, *b, false);
        click(hwnd);
      }
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

struct Registration {
  // The constructor runs during static initialisation, which registers the class without an
  // explicit call. CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK.
  Registration() { registerSystemClass("button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, -1); }
} registration;

}  // namespace
}  // namespace kx

void WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

// Gives 0 for a button kind that has no check, the same as for an unchecked one.
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  // The two ends may come in either order. A checkId outside the range clears the whole range, and
  // buttons without a check ignore the message.
  for (int id = std::min(firstId, lastId); id <= std::max(firstId, lastId); ++id)
    SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
}
