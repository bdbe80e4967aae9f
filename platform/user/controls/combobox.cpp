// Combo boxes: simple, drop-down (an edit over a list) and drop-down list (a field over a list),
// owner-drawn or not; the list is a list box that reports to the combo box.
#include <algorithm>
#include <cstring>

#include "platform/user/controls/control.h"
#include "platform/user/controls/host_messages.h"

namespace kx {
namespace {

// Runs a combo box as a window that holds no rows itself: a list box keeps the items and the
// selection, and an optional edit keeps the text. ComboBoxProc finds the window's state and
// forwards item messages to the list, while clicks, keys and the list's done message lead to
// dropDown and closeUp. Selection changes that the list reports while it is open are held back
// until closeUp, which compares with the row noted by dropDown before telling the parent. State
// exists from WM_NCCREATE to WM_NCDESTROY, and messages outside that span get default handling.
const int kEditId = 1001;
const int kListId = 1000;

struct Combo {
  HWND edit = 0;
  HWND list = 0;
  int droppedHeight = 100;  // the height given at creation: field and list together
  int fieldHeight = 0;
  bool dropped = false;
  bool focused = false;
  bool buttonDown = false;
  bool extendedUi = false;
  // Row selected when the list opened, -1 for none; closeUp restores it on cancel and compares
  // against it on accept.
  int selAtDrop = -1;
  HFONT font = 0;
};

ControlStates<Combo> states;

// The low four style bits hold the kind. A value of 0 is none of the named kinds, yet the tests
// below treat it like a drop-down list: no edit, but a list that drops.
UINT kindOf(HWND hwnd) { return UINT(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }
bool hasEdit(HWND hwnd) { return kindOf(hwnd) == CBS_SIMPLE || kindOf(hwnd) == CBS_DROPDOWN; }
bool dropsDown(HWND hwnd) { return kindOf(hwnd) != CBS_SIMPLE; }
bool ownerDrawn(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }

LRESULT toList(const Combo& c, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return c.list ? SendMessage(c.list, msg, wParam, lParam) : CB_ERR;
}

int buttonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT buttonRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  int w = buttonWidth();
  int inset = 2;
  return RECT{c.right - inset - w, c.top + inset, c.right - inset, c.bottom - inset};
}

// The part left of the button, two pixels in from the edges. A simple combo's client area also
// covers its list, so the bottom is cut to fieldHeight first.
RECT fieldRect(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (kindOf(hwnd) == CBS_SIMPLE) c.bottom = c.top + states.get(hwnd)->fieldHeight;
  RECT f{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
  if (dropsDown(hwnd)) f.right = buttonRect(hwnd).left;
  return f;
}

std::string itemText(const Combo& c, int i) {
  LRESULT n = toList(c, LB_GETTEXTLEN, WPARAM(i));
  if (n < 0) return "";
  // One extra byte takes the terminator that LB_GETTEXT writes, and the resize afterwards drops
  // it. For the row "Red", n is 3 and the buffer has 4 bytes.
  std::string s(size_t(n) + 1, '\0');
  toList(c, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(size_t(n));
  return s;
}

// The edit shows the chosen row's text.
void showChoiceInEdit(Combo& c) {
  if (!c.edit) return;
  int sel = int(toList(c, LB_GETCURSEL));
  SetWindowText(c.edit, sel >= 0 ? itemText(c, sel).c_str() : "");
  SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void layOutChildren(HWND hwnd, Combo& c) {
  RECT cl;
  GetClientRect(hwnd, &cl);
  if (c.edit) {
    RECT f = fieldRect(hwnd);
    MoveWindow(c.edit, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, TRUE);
  }
  // Only a simple combo keeps its list in the client area; otherwise the list is a popup that
  // dropDown places in screen coordinates.
  if (kindOf(hwnd) == CBS_SIMPLE && c.list)
    MoveWindow(c.list, 0, c.fieldHeight, cl.right, std::max(0, cl.bottom - c.fieldHeight), TRUE);
}

void drawField(HWND hwnd, Combo& c, HDC hdc) {
  RECT f = fieldRect(hwnd);
  int sel = int(toList(c, LB_GETCURSEL));
  bool highlight = c.focused && !c.dropped;
  if (ownerDrawn(hwnd)) {
    fillSolid(hdc, f, GetSysColor(COLOR_WINDOW));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    // With nothing selected the parent receives -1 cast to UINT, with itemData 0, and must expect
    // a field without a row.
    dis.itemID = UINT(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = f;
    dis.itemData = sel >= 0 ? DWORD(toList(c, LB_GETITEMDATA, WPARAM(sel))) : 0;
    SendMessage(GetParent(hwnd), WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
    return;
  }
  fillSolid(hdc, f, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (sel < 0) return;
  HGDIOBJ old = SelectObject(hdc, fontOrSystem(c.font));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t{f.left + 2, f.top, f.right, f.bottom};
  std::string s = itemText(c, sel);
  DrawText(hdc, s.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (highlight) DrawFocusRect(hdc, &f);
  SelectObject(hdc, old);
}

void paint(HWND hwnd, Combo& c, HDC hdc) {
  RECT cl;
  GetClientRect(hwnd, &cl);
  HBRUSH bg = controlColours(hwnd, hdc, CTLCOLOR_EDIT);
  (void)bg;
  RECT box = cl;
  if (kindOf(hwnd) == CBS_SIMPLE) box.bottom = box.top + c.fieldHeight;
  RECT in = drawSunkenField(hdc, box);
  fillSolid(hdc, in, GetSysColor(COLOR_WINDOW));
  if (dropsDown(hwnd)) {
    RECT b = buttonRect(hwnd);
    RECT face = drawButtonFace(hdc, b, c.buttonDown, false);
    drawArrow(hdc, face, Arrow::Down, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  }
  if (!hasEdit(hwnd)) drawField(hwnd, c, hdc);
}

// Closes an open list; keep accepts the current row and false restores the old one. The parent
// hears CBN_SELENDOK or CBN_SELENDCANCEL first, CBN_SELCHANGE only when an accepted row differs
// from selAtDrop, and CBN_CLOSEUP last. Opening on row 2 and accepting row 5 sends CBN_SELCHANGE;
// accepting row 2 does not.
void closeUp(HWND hwnd, Combo& c, bool keep) {
  if (!c.dropped) return;
  // Cleared before anything that sends messages, so a nested closeUp, for example from a focus
  // loss, returns at once.
  c.dropped = false;
  c.buttonDown = false;
  if (GetCapture() == c.list) ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  if (!keep) {
    toList(c, LB_SETCURSEL, WPARAM(c.selAtDrop));
    notifyParent(hwnd, CBN_SELENDCANCEL);
  } else {
    notifyParent(hwnd, CBN_SELENDOK);
    if (int(toList(c, LB_GETCURSEL)) != c.selAtDrop) {
      // The edit is updated before the parent is told, so a handler that reads the text sees the
      // new choice.
      showChoiceInEdit(c);
      notifyParent(hwnd, CBN_SELCHANGE);
    }
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  notifyParent(hwnd, CBN_CLOSEUP);
}

void dropDown(HWND hwnd, Combo& c) {
  if (c.dropped || !dropsDown(hwnd) || !c.list) return;
  // Sent before the selection and row count are read, so the parent can fill the list in its
  // handler.
  notifyParent(hwnd, CBN_DROPDOWN);
  // That handler may also destroy the combo box, after which its state is gone.
  if (!IsWindow(hwnd)) return;
  c.selAtDrop = int(toList(c, LB_GETCURSEL));
  RECT r;
  GetWindowRect(hwnd, &r);
  int itemH = std::max(1, int(toList(c, LB_GETITEMHEIGHT)));
  // Shows as many rows as fit below the field in droppedHeight, and one row even for an empty
  // list. With droppedHeight 100, fieldHeight 22 and rows of 16 pixels, 78 / 16 allows 4 rows, and
  // the height becomes 4 * 16 + 2 = 66. The inner max keeps the upper bound from falling below the
  // lower one, which std::clamp requires.
  int rows = std::clamp(int(toList(c, LB_GETCOUNT)), 1, std::max(1, (c.droppedHeight - c.fieldHeight) / itemH));
  int height = rows * itemH + 2;
  SetWindowPos(c.list, HWND_TOP, r.left, r.bottom, r.right - r.left, height,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (c.selAtDrop >= 0) toList(c, LB_SETTOPINDEX, WPARAM(c.selAtDrop));
  c.dropped = true;
  // Capture brings mouse input to the list even when the pointer is outside it; closeUp releases
  // it.
  SetCapture(c.list);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void keyDown(HWND hwnd, Combo& c, int vk) {
  bool alt = GetKeyState(VK_MENU) < 0;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (c.dropped) closeUp(hwnd, c, true);
    else dropDown(hwnd, c);
    return;
  }
  if (c.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    closeUp(hwnd, c, vk == VK_RETURN);
    return;
  }
  // Home and End work the list only when there is no edit, because in an edit they move the caret.
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
      (!hasEdit(hwnd) && (vk == VK_HOME || vk == VK_END))) {
    if (c.extendedUi && !c.dropped && vk == VK_DOWN) {
      dropDown(hwnd, c);
      return;
    }
    // The list reports a change (LBN_SELCHANGE), which the combo box passes on.
    SendMessage(c.list, WM_KEYDOWN, WPARAM(vk), 0);
  }
}

// The edit inside passes the combo box the keys that work the list.
WNDPROC editProc = nullptr;
// Subclass procedure of the edit. Keys forwarded to the combo box return 0 so that the edit does
// not act on them too; the rest goes on to the procedure saved by create.
LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(hwnd);
  if (msg == WM_KEYDOWN) {
    int vk = int(wParam);
    bool alt = GetKeyState(VK_MENU) < 0;
    Combo* c = states.get(combo);
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4 ||
        (c && c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) || (alt && vk == VK_DOWN)) {
      SendMessage(combo, WM_KEYDOWN, wParam, lParam);
      return 0;
    }
  }
  if (msg == WM_GETDLGCODE) {
    Combo* c = states.get(combo);
    // With the list open, a dialog would otherwise take Return and Escape for its own buttons, so
    // all keys are claimed.
    return CallWindowProc(editProc, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS |
           (c && c->dropped ? DLGC_WANTALLKEYS : 0);
  }
  return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
}

void create(HWND hwnd, Combo& c, const CREATESTRUCT& cs) {
  DWORD style = DWORD(cs.style);
  UINT kind = UINT(style & 0x0F);
  c.droppedHeight = cs.cy;
  DWORD listStyle = WS_VSCROLL | LBS_NOTIFY;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // Both owner-drawn styles give a fixed-height list, so one item height serves every row.
    listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  }
  if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  HINSTANCE inst = cs.hInstance;
  // Names this window as the host only while the list is created; it is reset right after so that
  // later list boxes do not pick it up.
  nextListHost() = hwnd;
  if (kind == CBS_SIMPLE) {
    c.list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | listStyle, 0, 0, 0, 0,
                          hwnd, HMENU(kListId), inst, nullptr);
  } else {
    // A popup is not clipped to the combo box, so it can extend below the field. It is created
    // without WS_VISIBLE and stays hidden until dropDown shows it.
    c.list = CreateWindowEx(WS_EX_TOPMOST, "listbox", "", WS_POPUP | WS_BORDER | listStyle, 0, 0, 0, 0,
                            hwnd, 0, inst, nullptr);
  }
  nextListHost() = 0;
  HDC hdc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(hdc, fontOrSystem(c.font));
  int textH = fontHeight(hdc);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  int itemH = c.list ? int(toList(c, LB_GETITEMHEIGHT)) : textH;
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    // The selection field is measured as item -1.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(GetDlgCtrlID(hwnd));
    mis.itemID = UINT(-1);
    mis.itemHeight = UINT(itemH);
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight > 0) itemH = int(mis.itemHeight);
  }
  // Leaves 6 pixels beyond the taller of the two: a text of 16 and an item of 18 pixels give 24.
  c.fieldHeight = std::max(textH, itemH) + 6;
  if (kind != CBS_SIMPLE) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (kind == CBS_DROPDOWN)
      c.edit = CreateWindow("edit", "", editStyle, 0, 0, 0, 0, hwnd, HMENU(kEditId), inst, nullptr);
    // The window shrinks from the height given at creation to the field alone; droppedHeight has
    // already kept the full height.
    SetWindowPos(hwnd, 0, 0, 0, cs.cx, c.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    c.edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd,
                          HMENU(kEditId), inst, nullptr);
  }
  if (c.edit) editProc = SetWindowProc(c.edit, ComboEditProc);
  layOutChildren(hwnd, c);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    states.make(hwnd);
    // Scroll bar styles are the list's, not the field's.
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    SetWindowLong(hwnd, GWL_STYLE, style & ~LONG(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Combo* c = states.get(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      create(hwnd, *c, *reinterpret_cast<CREATESTRUCT*>(lParam));
      // Answering WM_CREATE with -1 makes the window's creation fail, since a combo box cannot
      // work without its list.
      return c->list ? 0 : -1;
    case WM_DESTROY:
      // The drop-down list is a popup, not a child, so it is destroyed explicitly. Clearing the
      // handle makes later toList calls return CB_ERR.
      if (c->list && IsWindow(c->list)) DestroyWindow(c->list);
      c->list = 0;
      return 0;
    case WM_NCDESTROY:
      states.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KXQUERYKIND: return KXKIND_COMBOBOX;
    case WM_SETFONT:
      c->font = HFONT(wParam);
      if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
      if (c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return c->font;
    case WM_SIZE: layOutChildren(hwnd, *c); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, *c, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, BOOL(wParam));
      if (c->list) EnableWindow(c->list, BOOL(wParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      // The edit takes the focus; its EN_SETFOCUS then sets focused and tells the parent, so
      // neither is done here.
      if (c->edit) {
        SetFocus(c->edit);
        return 0;
      }
      c->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (c->edit && HWND(wParam) == c->edit) return 0;
      c->focused = false;
      closeUp(hwnd, *c, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      notifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: keyDown(hwnd, *c, int(wParam)); return 0;
    case WM_CHAR:
      if (!hasEdit(hwnd) && c->list) SendMessage(c->list, WM_CHAR, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!dropsDown(hwnd)) return 0;
      if (GetFocus() != hwnd && GetFocus() != c->edit) SetFocus(hwnd);
      // SetFocus can run parent handlers that destroy this window, so the state is looked up
      // again.
      if (!(c = states.get(hwnd))) return 0;
      POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
      RECT b = buttonRect(hwnd);
      // With an edit only the button works the list; without one the whole field does.
      if (c->edit && !PtInRect(&b, p)) return 0;
      if (c->dropped) {
        closeUp(hwnd, *c, true);
      } else {
        c->buttonDown = true;
        dropDown(hwnd, *c);
      }
      return 0;
    }
    // The list reports that the user has finished: a non-zero wParam accepts, zero cancels. A
    // simple combo has nothing to close and only copies an accepted row into the edit.
    case KXCB_LISTDONE:
      if (dropsDown(hwnd)) {
        closeUp(hwnd, *c, wParam != 0);
      } else if (wParam) {
        showChoiceInEdit(*c);
      }
      return 0;
    case WM_COMMAND: {
      // lParam holds the sender's handle in the low word and the code in the high word, as
      // notifyParent packs them.
      HWND from = HWND(LOWORD(lParam));
      UINT code = HIWORD(lParam);
      if (from == c->list) {
        if (code == LBN_SELCHANGE) {
          InvalidateRect(hwnd, nullptr, FALSE);
          // While the list is open, moving through the rows stays provisional; closeUp sends
          // CBN_SELCHANGE once at the end.
          if (!c->dropped) {
            showChoiceInEdit(*c);
            notifyParent(hwnd, CBN_SELCHANGE);
          }
        } else if (code == LBN_DBLCLK && !dropsDown(hwnd)) {
          notifyParent(hwnd, CBN_DBLCLK);
        }
      } else if (from == c->edit && c->edit) {
        if (code == EN_CHANGE) notifyParent(hwnd, CBN_EDITCHANGE);
        else if (code == EN_UPDATE) notifyParent(hwnd, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS) {
          c->focused = true;
          notifyParent(hwnd, CBN_SETFOCUS);
        } else if (code == EN_KILLFOCUS) {
          c->focused = false;
          closeUp(hwnd, *c, false);
          notifyParent(hwnd, CBN_KILLFOCUS);
        }
      }
      return 0;
    }
    case WM_SETTEXT:
      if (c->edit) return SendMessage(c->edit, WM_SETTEXT, wParam, lParam);
      // Without an edit, setting the text selects a row that begins with it; -1 starts the search
      // at the top.
      return toList(*c, LB_SELECTSTRING, WPARAM(-1), lParam) >= 0 ? TRUE : CB_ERR;
    case WM_GETTEXT:
      if (c->edit) return SendMessage(c->edit, WM_GETTEXT, wParam, lParam);
      if (wParam && lParam) {
        int sel = int(toList(*c, LB_GETCURSEL));
        std::string s = sel >= 0 ? itemText(*c, sel) : "";
        // One byte is kept for the terminator: a 5-byte buffer and the text "Yellow" give "Yell"
        // and a result of 4. The check above rules out wParam 0, where the subtraction would wrap
        // around.
        size_t n = std::min(s.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
      }
      return 0;
    case WM_GETTEXTLENGTH: {
      if (c->edit) return SendMessage(c->edit, WM_GETTEXTLENGTH, 0, 0);
      int sel = int(toList(*c, LB_GETCURSEL));
      return sel >= 0 ? toList(*c, LB_GETTEXTLEN, WPARAM(sel)) : 0;
    }
    case CB_ADDSTRING: return toList(*c, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return toList(*c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return toList(*c, LB_DELETESTRING, wParam);
    case CB_DIR: return toList(*c, LB_DIR, wParam, lParam);
    case CB_GETCOUNT: return toList(*c, LB_GETCOUNT);
    case CB_GETCURSEL: return toList(*c, LB_GETCURSEL);
    case CB_GETLBTEXT: return toList(*c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(*c, LB_GETTEXTLEN, wParam);
    case CB_RESETCONTENT:
      toList(*c, LB_RESETCONTENT);
      if (c->edit) SetWindowText(c->edit, "");
      InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    case CB_FINDSTRING: return toList(*c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return toList(*c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT r = toList(*c, LB_SELECTSTRING, wParam, lParam);
      if (r >= 0) showChoiceInEdit(*c);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_SETCURSEL: {
      LRESULT r = toList(*c, LB_SETCURSEL, wParam);
      // Runs even when r is an error: a wParam of -1 clears the selection and still answers
      // LB_ERR, and the edit must then be emptied.
      showChoiceInEdit(*c);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_GETITEMDATA: return toList(*c, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return toList(*c, LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT:
      // Item -1 is the selection field: the closed box takes its new height.
      if (short(wParam) == -1) {
        if (int(lParam) <= 0) return CB_ERR;
        c->fieldHeight = int(lParam);
        if (kindOf(hwnd) != CBS_SIMPLE) {
          RECT r;
          GetWindowRect(hwnd, &r);
          SetWindowPos(hwnd, 0, 0, 0, r.right - r.left, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        layOutChildren(hwnd, *c);
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
      }
      return toList(*c, LB_SETITEMHEIGHT, 0, lParam);
    case CB_GETITEMHEIGHT: return short(wParam) == -1 ? c->fieldHeight : toList(*c, LB_GETITEMHEIGHT);
    case CB_SHOWDROPDOWN:
      if (wParam) dropDown(hwnd, *c);
      else closeUp(hwnd, *c, true);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      // droppedHeight covers field and list together, so the rectangle starts at the field's top.
      // The list on screen may be shorter when it has few rows.
      r.bottom = r.top + c->droppedHeight;
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_SETEXTENDEDUI: c->extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extendedUi;
    case CB_LIMITTEXT: return c->edit ? SendMessage(c->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return c->edit ? SendMessage(c->edit, EM_SETSEL, 0, lParam) : CB_ERR;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The object declared with this type registers the class during static initialisation. The -1
// leaves the class without a background brush, as paint fills the box itself.
struct Registration {
  Registration() { registerSystemClass("combobox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, -1); }
} registration;

}  // namespace
}  // namespace kx
