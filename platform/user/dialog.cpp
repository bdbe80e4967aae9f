// The dialog manager: dialogs made from templates, modal loops (inside one another too),
// modeless dialogs, the keyboard of dialogs (Tab, groups, arrows, mnemonics, Enter, Escape),
// the default button, and the helpers over dialog items.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/user/controls/control.h"
#include "platform/user/controls/host_messages.h"
#include "platform/user/dialog_template.h"
#include "platform/user/dialogs.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Builds dialogs from templates and runs them. createDialogFromTemplate prepares a state, which
// DefDlgProc moves into a table at the window's first message; from then on the state is found by
// window handle. For a modal dialog runModalDialog then pumps messages until EndDialog marks the
// state as ended, while a modeless one relies on the program's own loop calling IsDialogMessage.
// Many calls here run program code that can destroy the dialog, so the state must be fetched again
// after them.
struct Dialog {
  DLGPROC proc = nullptr;
  bool modal = false;
  // Set by EndDialog and read by the modal loop, which does the actual destroying.
  bool ended = false;
  int result = 0;
  // The child that had the focus when the dialog was last deactivated or hidden; it is checked
  // again before use, as it may be gone by then.
  HWND focusSaved = 0;
  HFONT font = 0;
  bool ownsFont = false;
  // The id that Enter falls back on; it stays IDOK when the template has no default push button.
  int defId = IDOK;
  SIZE baseUnits{8, 16};
};

ControlStates<Dialog> dialogs;
Dialog* creating = nullptr;  // the dialog being made, until its window has a handle

Dialog* dialogOf(HWND hwnd) {
  Dialog* d = dialogs.get(hwnd);
  return d;
}


// Passing the message lets a control answer for that one key; without it the control describes
// itself in general.
UINT dlgCode(HWND h, const MSG* m = nullptr) {
  return UINT(SendMessage(h, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(m)));
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

// A control the keyboard can reach: shown and enabled itself (its dialog may still be hidden).
bool usable(HWND h) { return (styleOf(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The dialog's direct children in tab order (creation order).
std::vector<HWND> controlsOf(HWND dlg) {
  // The list is a snapshot, so messages sent while walking it cannot upset the walk through the
  // sibling chain.
  std::vector<HWND> out;
  for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

// The control of the dialog that holds h (h itself, or the combo box around its edit).
HWND controlHolding(HWND dlg, HWND h) {
  // Climbs until the parent is the dialog. The result is 0 when h is null or lies outside the
  // dialog.
  while (h && GetParent(h) != dlg) {
    HWND p = GetParent(h);
    if (!p || p == h) return 0;
    h = p;
  }
  return h;
}

HWND defaultButton(HWND dlg) {
  Dialog* d = dialogOf(dlg);
  if (!d) return 0;
  HWND h = GetDlgItem(dlg, d->defId);
  return h;
}

bool isPushButton(HWND h) { return dlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// The button drawn as default follows the focus among push buttons, else the dialog's default.
void showDefault(HWND dlg, HWND focus) {
  // Changes the look alone: defId stays as it is, so the dialog's own default is drawn again once
  // the focus leaves the push buttons.
  HWND def = defaultButton(dlg);
  HWND want = (focus && isPushButton(focus)) ? focus : def;
  for (HWND h : controlsOf(dlg)) {
    UINT code = dlgCode(h);
    if (code & DLGC_DEFPUSHBUTTON && h != want) SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((code & DLGC_UNDEFPUSHBUTTON) && h == want &&
             (GetWindowLong(h, GWL_STYLE) & 0x0F) == BS_PUSHBUTTON)
      SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// Focus to a control as the keyboard gives it: edits select their text.
void focusControl(HWND dlg, HWND h) {
  if (!h) return;
  // The range 0 to 0xFFFF covers the whole text of the edit.
  if (dlgCode(h) & DLGC_HASSETSEL) SendMessage(h, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SetFocus(h);
  // The focus is read back rather than assumed to be h, because a handler may have moved it on.
  showDefault(dlg, controlHolding(dlg, GetFocus()));
}

// Tabbing into a group of radio buttons lands on the checked one.
HWND checkedInGroup(HWND dlg, HWND h) {
  if (!(dlgCode(h) & DLGC_RADIOBUTTON)) return h;
  HWND c = h;
  // Goes once round the group and falls back to h when no button is checked. The group walk skips
  // unusable controls, so h itself must be usable for the round to end.
  do {
    if ((dlgCode(c) & DLGC_RADIOBUTTON) && SendMessage(c, BM_GETCHECK, 0, 0) && usable(c)) return c;
    c = GetNextDlgGroupItem(dlg, c, FALSE);
  } while (c && c != h);
  return h;
}

void endModalOwnerState(HWND owner, bool ownerWasEnabled) {
  // An owner that was already disabled, for example by an outer modal dialog, must stay disabled
  // when the inner one closes.
  if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
}

// toupper is undefined for negative values, which characters above 127 have where char is signed;
// hence the casts.
bool sameChar(char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); }

// A mnemonic: the control whose text (or the static before it) has &c; statics hand over to
// the next control that takes the focus.
bool mnemonic(HWND dlg, char c) {
  std::vector<HWND> all = controlsOf(dlg);
  HWND focus = controlHolding(dlg, GetFocus());
  // The search starts after the focused control, so repeating a key steps through controls that
  // share a mnemonic. With three controls and the focus on index 1 the order is 2, 0, 1; without a
  // focus in the dialog it starts at 0.
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    HWND h = all[(start + k) % all.size()];
    if (!usable(h)) continue;
    UINT code = dlgCode(h);
    char m = mnemonicOf(windowText(h).c_str());
    if (!m || !sameChar(m, c)) continue;
    if (code & DLGC_STATIC) {
      // In such a static the & is ordinary text, not a mnemonic mark.
      if (styleOf(h) & SS_NOPREFIX) continue;
      HWND next = GetNextDlgTabItem(dlg, h, FALSE);
      if (next) focusControl(dlg, next);
      return true;
    }
    if (code & DLGC_BUTTON) {
      // A push button is clicked without taking the focus; check boxes and radio buttons take it
      // first.
      if (isPushButton(h)) {
        SendMessage(h, KXBM_CLICK, 0, 0);
      } else {
        focusControl(dlg, h);
        SendMessage(h, KXBM_CLICK, 0, 0);
      }
      return true;
    }
    focusControl(dlg, h);
    return true;
  }
  return false;
}

// What Enter does: a focused push button wins over the dialog's default.
void pressDefault(HWND dlg) {
  HWND focus = controlHolding(dlg, GetFocus());
  if (focus && isPushButton(focus) && usable(focus)) {
    SendMessage(dlg, WM_COMMAND, WPARAM(GetDlgCtrlID(focus)), MAKELPARAM(focus, BN_CLICKED));
    return;
  }
  // The id is asked for by message, not read from the state, so that a dialog procedure can supply
  // its own.
  LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
  int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  HWND b = GetDlgItem(dlg, id);
  // A disabled default only beeps, but an id with no control behind it still sends WM_COMMAND, so
  // Enter works in dialogs without an OK button.
  if (b && !IsWindowEnabled(b)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dlg, WM_COMMAND, WPARAM(id), MAKELPARAM(b, BN_CLICKED));
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 8 by 16, 50 units across are 100 pixels and 14 units down are 28.
int dialogUnitsX(const Dialog& d, int v) { return v * d.baseUnits.cx / 4; }
int dialogUnitsY(const Dialog& d, int v) { return v * d.baseUnits.cy / 8; }

SIZE measureBaseUnits(HFONT font) {
  HDC hdc = GetDC(0);
  HGDIOBJ old = SelectObject(hdc, font ? font : HFONT(GetStockObject(SYSTEM_FONT)));
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{};
  GetTextExtentPoint(hdc, letters, 52, &sz);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  // The average width of the 52 letters, rounded to the nearest pixel: 390 pixels give 390 / 26 =
  // 15, then (15 + 1) / 2 = 8 for an average of 7.5. The lower limit of 1 keeps a failed
  // measurement from shrinking dialogs to nothing.
  return SIZE{std::max(1, (sz.cx / 26 + 1) / 2), std::max(1, tm.tmHeight)};
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

struct Registration {
  Registration() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = DialogClassProc;
    // The extra window bytes hold DWL_MSGRESULT, which DefDlgProc clears and reads around each
    // call of the dialog procedure.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "#32770";
    RegisterClass(&wc);
    auto it = userState().classes.find("#32770");
    if (it != userState().classes.end()) it->second->system = true;
  }
} registration;

}  // namespace

// Returns 0 if creation fails or if program code destroys the dialog on the way. A modal dialog
// comes back still hidden, for runModalDialog to show.
HWND createDialogFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM param, bool modal) {
  auto state = std::make_unique<Dialog>();
  state->proc = proc;
  state->modal = modal;
  if (t.pointSize > 0) {
    LOGFONT lf{};
    // Points to pixels at 96 per inch, rounded by adding half of 72: 8 points give -(768 + 36) /
    // 72 = -11. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -(t.pointSize * 96 + 36) / 72;
    lf.lfWeight = FW_BOLD;  // the dialog font of this system is bold
    std::strncpy(lf.lfFaceName, t.faceName.c_str(), LF_FACESIZE - 1);
    state->font = CreateFontIndirect(&lf);
    state->ownsFont = state->font != 0;
  }
  state->baseUnits = measureBaseUnits(state->font);
  for (const auto& item : t.items)
    if (lowerName(item.className.c_str()) == "button" && (item.style & 0x0F) == BS_DEFPUSHBUTTON) {
      state->defId = item.id;
      break;
    }
  Dialog& d = *state;
  // The dialog stays hidden until its controls exist and WM_INITDIALOG has run.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  if (t.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
  // The template gives the size of the client area; the frame, caption and menu are added around
  // it.
  RECT r{0, 0, dialogUnitsX(d, t.cx), dialogUnitsY(d, t.cy)};
  HMENU menu = t.menu.empty() ? 0 : LoadMenu(inst, t.menu.c_str());
  AdjustWindowRectEx(&r, style, menu != 0, exStyle);
  int x = dialogUnitsX(d, t.x), y = dialogUnitsY(d, t.y);
  if (style & WS_CHILD) {
    // placed in the parent's client area
  } else if (!(t.style & DS_ABSALIGN) && owner) {
    POINT p{x, y};
    ClientToScreen(owner, &p);
    x = p.x;
    y = p.y;
  }
  // left and top are zero or negative after the adjustment, so this moves the window out by its
  // frame and puts the client area at the template's position. With a frame of 4, x = 100 becomes
  // 96.
  x += r.left;
  y += r.top;
  const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
  // Must be set before CreateWindowEx, which sends the first messages before it returns a handle.
  creating = state.get();
  std::unique_ptr<Dialog> handOver = std::move(state);  // copied into the table at the first message
  HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, x, y, r.right - r.left,
                            r.bottom - r.top, owner, (style & WS_CHILD) ? 0 : menu, inst,
                            reinterpret_cast<LPVOID>(param));
  // DefDlgProc clears the pointer when it takes the state, so an unchanged pointer means nobody
  // took it. That includes a window that could not be created at all.
  if (creating == handOver.get()) {
    // No message reached the dialog manager: a class of the program that does not use it.
    creating = nullptr;
    if (dlg) DestroyWindow(dlg);
    if (handOver->ownsFont) DeleteObject(handOver->font);
    return 0;
  }
  if (!dlg) return 0;
  Dialog* dp = dialogOf(dlg);
  if (dp && dp->font) SendMessage(dlg, WM_SETFONT, dp->font, FALSE);
  for (const auto& item : t.items) {
    if (!IsWindow(dlg)) return 0;
    DWORD cs = item.style | WS_CHILD | WS_VISIBLE;
    // For a child window the menu argument carries the control's id, which GetDlgItem looks for
    // later.
    HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), cs,
                            dialogUnitsX(*dp, item.x), dialogUnitsY(*dp, item.y),
                            dialogUnitsX(*dp, item.cx), dialogUnitsY(*dp, item.cy), dlg,
                            HMENU(item.id), inst, nullptr);
    // Creating a control can run program code that destroys the dialog, so the state is looked up
    // anew before it is used again.
    if (!(dp = dialogOf(dlg))) return 0;
    if (c && dp->font) SendMessage(c, WM_SETFONT, dp->font, FALSE);
  }
  HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
  if (first) first = checkedInGroup(dlg, first);
  // A nonzero answer asks for the focus to go to the first control; zero means the procedure has
  // placed it itself, and just the default button is redrawn.
  LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, WPARAM(first), param);
  if (!IsWindow(dlg)) return 0;
  if (setFocus && first && IsWindow(first)) focusControl(dlg, first);
  else showDefault(dlg, controlHolding(dlg, GetFocus()));
  if ((t.style & WS_VISIBLE) && !modal) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

bool loadDialogTemplate(LPCSTR name, DialogTemplate& t) {
  std::string_view data;
  std::string error;
  return findResource("dialogs", name, data) && parseDialogTemplate(data, t, error);
}

// Returns the value given to EndDialog, or -1 when there is no dialog, when it is destroyed
// without EndDialog, or when the program quits.
int runModalDialog(HWND dlg, HWND owner, int filterCode) {
  if (!dlg) return -1;
  HWND ownerTop = owner ? topLevelOf(owner) : 0;
  bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
  if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
  ShowWindow(dlg, SW_SHOWNORMAL);
  if (IsWindow(dlg) && !IsChild(dlg, GetFocus())) {
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    if (first) focusControl(dlg, checkedInGroup(dlg, first));
  }
  bool idleSent = false;
  bool noIdle = styleOf(dlg) & DS_NOIDLEMSG;
  int result = -1;
  for (;;) {
    // Looked up in each round, because the message just handled may have destroyed the dialog.
    Dialog* d = dialogOf(dlg);
    if (!d) break;
    if (d->ended) {
      result = d->result;
      break;
    }
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
      // The owner hears once per quiet spell that the dialog is idle. The loop then starts over
      // instead of waiting, since the owner's handler may have ended the dialog or posted
      // something.
      if (!idleSent && ownerTop && !noIdle) {
        idleSent = true;
        SendMessage(ownerTop, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, LPARAM(dlg));
        continue;
      }
    }
    if (!GetMessage(&m, 0, 0, 0)) {
      // WM_QUIT was taken out of the queue here, so it is posted again for the loop outside, which
      // may be that of another modal dialog.
      PostQuitMessage(int(m.wParam));
      break;
    }
    idleSent = false;
    // A message hook that returns nonzero has consumed the message.
    if (CallMsgFilter(&m, filterCode)) continue;
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // The owner is enabled before the dialog is destroyed; otherwise the activation could pass to
  // some other window, as a disabled one cannot receive it.
  endModalOwnerState(ownerTop, ownerWasEnabled);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (ownerTop && IsWindow(ownerTop) && IsWindowVisible(ownerTop)) SetActiveWindow(ownerTop);
  return result;
}

}  // namespace kx

using namespace kx;

HWND WINAPI CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                              LPARAM param) {
  DialogTemplate t;
  if (!loadDialogTemplate(templateName, t)) return 0;
  return createDialogFromTemplate(inst, t, owner, proc, param, false);
}

HWND WINAPI CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(inst, templateName, owner, proc, 0);
}

int WINAPI DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                          LPARAM param) {
  DialogTemplate t;
  if (!loadDialogTemplate(templateName, t)) return -1;
  HWND dlg = createDialogFromTemplate(inst, t, owner, proc, param, true);
  if (!dlg) return -1;
  return runModalDialog(dlg, owner);
}

int WINAPI DialogBox(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(inst, templateName, owner, proc, 0);
}

// Records the result and leaves the window alive, so the dialog procedure can carry on after the
// call. It also works during WM_INITDIALOG, because the modal loop tests the flag before it waits
// for a message.
void WINAPI EndDialog(HWND dialog, int result) {
  Dialog* d = dialogOf(dialog);
  if (!d) return;
  d->ended = true;
  d->result = result;
  // A modal dialog goes when its loop sees this; wake the loop.
  if (d->modal) {
    ShowWindow(dialog, SW_HIDE);
    PostMessage(dialog, WM_NULL, 0, 0);
  }
}

LRESULT WINAPI DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Dialog* d = dialogOf(hwnd);
  if (!d && creating) {
    // The first message of a dialog being made: its state joins the table.
    d = dialogs.make(hwnd);
    *d = *creating;
    creating = nullptr;
  }
  if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
  // The dialog procedure sees each message first; the default handling below runs when it returns
  // zero.
  if (d->proc) {
    SetWindowLong(hwnd, DWL_MSGRESULT, 0);
    BOOL handled = d->proc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, and then the old pointer must not be touched.
    if (!(d = dialogOf(hwnd))) return handled;
    switch (msg) {
      case WM_CTLCOLOR:
      case WM_COMPAREITEM:
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
      case WM_QUERYDRAGICON:
      case WM_INITDIALOG:
        // For these messages the procedure's return value is itself the answer, such as a brush,
        // while others answer through DWL_MSGRESULT. WM_INITDIALOG returns even a zero, since zero
        // tells the creator to leave the focus alone.
        if (handled || msg == WM_INITDIALOG) return handled;
        break;
      default:
        if (handled) return GetWindowLong(hwnd, DWL_MSGRESULT);
    }
  }
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: {
      HDC hdc = HDC(wParam);
      // The dialog asks itself for the brush, so its procedure can choose the background by
      // answering WM_CTLCOLOR.
      HBRUSH b = HBRUSH(SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
      RECT c;
      GetClientRect(hwnd, &c);
      FillRect(hdc, &c, b ? b : HBRUSH(COLOR_WINDOW + 1));
      return 1;
    }
    case WM_CTLCOLOR: {
      int type = HIWORD(lParam);
      if (ctl3dOn() && (type == CTLCOLOR_DLG || type == CTLCOLOR_STATIC || type == CTLCOLOR_BTN ||
                        type == CTLCOLOR_MSGBOX)) {
        SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
        SetTextColor(HDC(wParam), GetSysColor(COLOR_BTNTEXT));
        return GetSysColorBrush(COLOR_BTNFACE);
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // Closing acts as pressing Cancel: the procedure receives IDCANCEL and decides, and nothing
      // is destroyed here. A disabled Cancel button blocks it, a missing one does not.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_SETFOCUS: {
      HWND target = d->focusSaved && IsWindow(d->focusSaved) && IsChild(hwnd, d->focusSaved)
                        ? d->focusSaved
                        : GetNextDlgTabItem(hwnd, 0, FALSE);
      if (target) focusControl(hwnd, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) d->focusSaved = f;
      } else {
        HWND f = GetFocus();
        // Goes through WM_SETFOCUS so that the saved control gets the focus back, unless the focus
        // is already inside the dialog.
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SendMessage(hwnd, WM_SETFOCUS, 0, 0);
      }
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) d->focusSaved = f;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case DM_GETDEFID: return MAKELRESULT(d->defId, DC_HASDEFID);
    case DM_SETDEFID:
      d->defId = int(wParam);
      showDefault(hwnd, controlHolding(hwnd, GetFocus()));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word makes wParam the control to go to; otherwise wParam is a direction,
      // nonzero meaning backwards.
      if (LOWORD(lParam)) target = HWND(wParam);
      else target = GetNextDlgTabItem(hwnd, controlHolding(hwnd, GetFocus()), wParam != 0);
      if (target) focusControl(hwnd, target);
      return 0;
    }
    case WM_GETFONT: return d->font;
    case WM_SETFONT: d->font = HFONT(wParam); return 0;
    case WM_KXQUERYKIND: return KXKIND_DIALOG;
    case WM_NCDESTROY:
      if (d->ownsFont && d->font) DeleteObject(d->font);
      dialogs.drop(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// TRUE means the message has been dealt with, including its dispatch, so the caller must not
// dispatch it again. FALSE is returned for messages of windows outside the dialog.
BOOL WINAPI IsDialogMessage(HWND dlg, LPMSG msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  // An accelerator-like key of the dialog: keys and characters only.
  if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_SYSCHAR) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  HWND target = msg->hwnd;
  UINT code = dlgCode(target, msg);
  // The control claims this key for itself, so it gets past Tab, Enter, Escape and the mnemonics.
  if (code & DLGC_WANTMESSAGE) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  HWND ctl = controlHolding(dlg, target);
  if (msg->message == WM_SYSCHAR) {
    if (mnemonic(dlg, char(msg->wParam))) return TRUE;
    // An Alt key that matches no control goes on to the window, where the default handling can
    // offer it to the menu.
    DispatchMessage(msg);
    return TRUE;
  }
  if (msg->message == WM_CHAR) {
    if (code & DLGC_WANTCHARS) {
      DispatchMessage(msg);
      return TRUE;
    }
    char c = char(msg->wParam);
    // The space is left out because it presses the focused button. The cast keeps characters above
    // 127 from counting as negative and being skipped.
    if (BYTE(c) > ' ' && mnemonic(dlg, c)) return TRUE;
    DispatchMessage(msg);
    return TRUE;
  }
  switch (msg->wParam) {
    case VK_TAB:
      if (!(code & DLGC_WANTTAB)) {
        HWND next = GetNextDlgTabItem(dlg, ctl, GetKeyState(VK_SHIFT) < 0);
        if (next) focusControl(dlg, checkedInGroup(dlg, next));
        return TRUE;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (!(code & DLGC_WANTARROWS)) {
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dlg, ctl, back);
        if (next && next != ctl) {
          focusControl(dlg, next);
          // Automatic radio buttons are clicked as the arrows reach them, so the choice moves with
          // the focus.
          if ((dlgCode(next) & DLGC_RADIOBUTTON) &&
              (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
            SendMessage(next, KXBM_CLICK, 0, 0);
        }
        return TRUE;
      }
      break;
    case VK_RETURN:
      pressDefault(dlg);
      return TRUE;
    case VK_ESCAPE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return TRUE;
      }
      // Sent even when the dialog has no Cancel button; a disabled one has already beeped above.
      SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return TRUE;
    }
    default: break;
  }
  // Only keys that no case consumed are translated, so a Tab or Enter handled above produces no
  // WM_CHAR afterwards.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  // Searches direct children only; when an id occurs twice, the first in child order wins.
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetDlgCtrlID(h) == id) return h;
  return 0;
}

void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (HWND h = GetDlgItem(dialog, id)) SetWindowText(h, text);
}

int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferSize) {
  HWND h = GetDlgItem(dialog, id);
  if (!h) {
    // A missing control leaves the buffer as an empty string rather than untouched.
    if (buffer && bufferSize > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(h, buffer, bufferSize);
}

void WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned) std::snprintf(text, sizeof text, "%d", int(value));
  else std::snprintf(text, sizeof text, "%u", value);
  SetDlgItemText(dialog, id, text);
}

// Zero is returned both for the number 0 and on failure; translated tells them apart.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char text[64];
  if (!GetDlgItemText(dialog, id, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  while (*end == ' ') ++end;
  // Anything but spaces after the digits rejects the whole text, so "12abc" is not read as 12.
  if (*end) return 0;
  // The limits are those of 16-bit numbers: "40000" fails as signed and passes as unsigned.
  // strtoll stops at its extreme values on overflow, so longer numbers fail here too.
  if (isSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)) return 0;
  if (translated) *translated = TRUE;
  return UINT(v);
}

LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(dialog, id);
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = controlsOf(dialog);
  if (all.empty()) return 0;
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return 0;
  size_t i = size_t(it - all.begin());
  // The group: from the last WS_GROUP at or before the control to the next WS_GROUP.
  size_t first = i;
  while (first > 0 && !(styleOf(all[first]) & WS_GROUP)) --first;
  size_t last = i;
  while (last + 1 < all.size() && !(styleOf(all[last + 1]) & WS_GROUP)) ++last;
  size_t n = last - first + 1;
  // Running k up to n brings the walk back to the control itself last, after the others in its
  // group.
  for (size_t k = 1; k <= n; ++k) {
    // Adding n before subtracting k keeps the unsigned value from wrapping. In a group at 2 to 4,
    // going back from 2 gives 2 + (0 + 3 - 1) % 3 = 4, and going forward from 4 gives 2 + (2 + 1)
    // % 3 = 2.
    size_t j = previous ? first + (i - first + n - k) % n : first + (i - first + k) % n;
    if (usable(all[j])) return all[j];
  }
  return control;
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = controlsOf(dialog);
  if (all.empty()) return 0;
  size_t n = all.size();
  auto it = std::find(all.begin(), all.end(), control);
  // An unknown or null control starts one step outside the list. With five controls, forward
  // starts at 4 and first tries (4 + 1) % 5 = 0, and backward starts at 0 and first tries 4.
  size_t i = it == all.end() ? (previous ? 0 : n - 1) : size_t(it - all.begin());
  for (size_t k = 1; k <= n; ++k) {
    size_t j = previous ? (i + n - k) % n : (i + k) % n;
    HWND h = all[j];
    if ((styleOf(h) & WS_TABSTOP) && usable(h)) return h;
  }
  // With no tab stop to go to, the caller gets its own control back, which is 0 if it passed 0.
  return control;
}

void WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  Dialog* d = dialogOf(dialog);
  // For a window that is not a dialog the rectangle is left unchanged.
  if (!d || !rect) return;
  rect->left = dialogUnitsX(*d, rect->left);
  rect->right = dialogUnitsX(*d, rect->right);
  rect->top = dialogUnitsY(*d, rect->top);
  rect->bottom = dialogUnitsY(*d, rect->bottom);
}

DWORD WINAPI GetDialogBaseUnits(void) {
  // Measured once, with the system font; a dialog whose template names a font has its own units,
  // which MapDialogRect uses.
  static SIZE units = measureBaseUnits(0);
  return DWORD(MAKELONG(units.cx, units.cy));
}
