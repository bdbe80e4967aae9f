// Message boxes in the classic look: icon at the left, the text beside it, the buttons centred
// below; Enter presses the default button, Escape answers Cancel where there is one.
#include "platform/user/msgbox.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/controls/control.h"
#include "platform/user/dialogs.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Builds message boxes as dialogs whose controls are made at run time. Both entry points pass a
// Box through createDialogFromTemplate to MessageBoxProc, which on WM_INITDIALOG keeps the flags
// and calls layOut to create the icon, text and buttons and size the window. Later commands are
// checked against the same flags. showMessageBoxDialog waits for the answer, while
// createMessageBoxWindow returns the window at once.
struct ButtonSet {
  int ids[3];
};
const ButtonSet kSets[6] = {{{IDOK, 0, 0}},          {{IDOK, IDCANCEL, 0}}, {{IDABORT, IDRETRY, IDIGNORE}},
                            {{IDYES, IDNO, IDCANCEL}}, {{IDYES, IDNO, 0}},    {{IDRETRY, IDCANCEL, 0}}};
// Indexed by button id, from IDOK (1) to IDNO (7), so the order must follow those values.
const char* const kButtonText[8] = {"", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"};

struct Box {
  std::string text;
  UINT flags = 0;
};

const int kMargin = 12, kButtonW = 75, kButtonH = 23, kGap = 8, kIcon = 32;

// Unknown types above 5 fall back to the last set, which keeps the index inside kSets; zeros only
// pad the shorter sets.
std::vector<int> buttonsOf(UINT flags) {
  std::vector<int> ids;
  for (int id : kSets[std::min<UINT>(flags & MB_TYPEMASK, 5)].ids)
    if (id) ids.push_back(id);
  return ids;
}

LPCSTR iconName(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

void layOut(HWND dlg, const Box& box) {
  HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
  HDC hdc = GetDC(dlg);
  HGDIOBJ old = SelectObject(hdc, font);
  // Text wraps at three eighths of the screen width, 240 pixels on a screen of 640; DT_CALCRECT
  // then sets the rectangle to the size really needed.
  RECT t{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 8, 0};
  DrawText(hdc, box.text.c_str(), -1, &t, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(hdc, old);
  ReleaseDC(dlg, hdc);
  LPCSTR icon = iconName(box.flags);
  int textX = kMargin + (icon ? kIcon + kMargin : 0);
  int textW = t.right - t.left, textH = t.bottom - t.top;
  int top = kMargin;
  int bodyH = std::max(textH, icon ? kIcon : 0);
  std::vector<int> ids = buttonsOf(box.flags);
  int buttonsW = int(ids.size()) * kButtonW + (int(ids.size()) - 1) * kGap;
  // The wider of text and button row decides. Three buttons take 3 * 75 + 2 * 8 = 241, so with
  // margins the client area is at least 265 wide.
  int clientW = std::max(textX + textW + kMargin, buttonsW + 2 * kMargin);
  int buttonsY = top + bodyH + kMargin + 4;
  int clientH = buttonsY + kButtonH + kMargin;
  if (icon) {
    HWND s = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, top, kIcon, kIcon, dlg, HMENU(-1), 0, nullptr);
    SendMessage(s, STM_SETICON, LoadIcon(0, icon), 0);
  }
  // Centres short text beside the icon: a 16-pixel line next to a 32-pixel icon starts at 12 + 8 =
  // 20.
  int textY = top + (bodyH - textH) / 2;
  HWND s = CreateWindow("static", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textX, textY,
                        textW + 1, textH, dlg, HMENU(0xFFFF), 0, nullptr);
  SendMessage(s, WM_SETFONT, font, FALSE);
  // A default beyond the last button moves back to it: MB_DEFBUTTON3 gives 2, which becomes 1 in a
  // box with OK and Cancel.
  int defIndex = std::min<int>(int((box.flags & MB_DEFMASK) >> 8), int(ids.size()) - 1);
  int x = (clientW - buttonsW) / 2;
  HWND def = 0;
  for (size_t i = 0; i < ids.size(); ++i, x += kButtonW + kGap) {
    bool isDef = int(i) == defIndex;
    HWND b = CreateWindow("button", kButtonText[ids[i]],
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDef ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                          x, buttonsY, kButtonW, kButtonH, dlg, HMENU(ids[i]), 0, nullptr);
    SendMessage(b, WM_SETFONT, font, FALSE);
    if (isDef) def = b;
  }
  SendMessage(dlg, DM_SETDEFID, WPARAM(ids[size_t(defIndex)]), 0);
  RECT r{0, 0, clientW, clientH};
  AdjustWindowRectEx(&r, DWORD(GetWindowLong(dlg, GWL_STYLE)), FALSE, DWORD(GetWindowLong(dlg, GWL_EXSTYLE)));
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetParent(dlg);
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
  int px = std::clamp(int(area.left + (area.right - area.left - w) / 2), 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
  // Leaves a third of the spare height above the box and two thirds below, then keeps it on the
  // screen.
  int py = std::clamp(int(area.top + (area.bottom - area.top - h) / 3), 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  SetWindowPos(dlg, 0, px, py, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (def) SetFocus(def);
}

BOOL CALLBACK MessageBoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* box = reinterpret_cast<Box*>(lParam);
      // WM_COMMAND arrives without the Box, so the flags are kept in the dialog itself.
      SetWindowLong(dlg, DWL_USER, LONG(box->flags));
      layOut(dlg, *box);
      // FALSE keeps the dialog manager from moving the focus that layOut put on the default
      // button.
      return FALSE;
    }
    case WM_COMMAND: {
      int id = int(wParam);
      UINT flags = UINT(GetWindowLong(dlg, DWL_USER));
      std::vector<int> ids = buttonsOf(flags);
      // Only ids of buttons in this box count as answers, so Escape, which arrives as IDCANCEL, is
      // ignored in a Yes/No box.
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
        EndDialog(dlg, id);
      } else if (id == IDCANCEL && (flags & MB_TYPEMASK) == MB_OK) {
        EndDialog(dlg, IDOK);  // Escape closes a box that only informs
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

DialogTemplate boxTemplate(const char* caption, UINT flags) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | ((flags & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
  t.caption = caption ? caption : "Error";
  // Provisional size; layOut replaces it once the text is measured.
  t.cx = 100;
  t.cy = 40;
  return t;
}

void beepFor(UINT flags) { MessageBeep(flags & MB_ICONMASK); }

}  // namespace

int showMessageBoxDialog(HWND owner, const char* text, const char* caption, UINT flags) {
  Box box{text ? text : "", flags};
  beepFor(flags);
  // Task- and system-modal boxes without an owner stop every window of the program meanwhile.
  std::vector<HWND> disabled;
  if ((flags & (MB_TASKMODAL | MB_SYSTEMMODAL)) && !owner) {
    // Runs before the dialog is created, so the box does not disable itself. The list holds only
    // windows disabled here, and those that were already disabled stay so afterwards.
    for (HWND top : userState().topLevels)
      if (IsWindowVisible(top) && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        disabled.push_back(top);
      }
  }
  HWND dlg = createDialogFromTemplate(0, boxTemplate(caption, flags), owner, MessageBoxProc,
                                      reinterpret_cast<LPARAM>(&box), true);
  int answer = dlg ? runModalDialog(dlg, owner, MSGF_MESSAGEBOX) : 0;
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // A failed creation or a negative dialog result both reach the caller as 0.
  return answer < 0 ? 0 : answer;
}

HWND createMessageBoxWindow(HWND owner, const char* text, const char* caption, UINT flags) {
  // Static, so the Box outlives this call; each call overwrites it.
  static Box box;
  box = Box{text ? text : "", flags};
  HWND dlg = createDialogFromTemplate(0, boxTemplate(caption, flags), owner, MessageBoxProc,
                                      reinterpret_cast<LPARAM>(&box), false);
  if (dlg) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

}  // namespace kx
