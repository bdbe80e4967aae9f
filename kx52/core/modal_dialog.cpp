/*
 * Runs modal dialogs and supplies the command handling they share. A message-filter hook turns F1
 * into the Help button's WM_COMMAND, so the key and the button take the same path through the
 * dialog procedure. A procedure that hands its commands to ViewerDialogCommand gets OK handled
 * there and the rest by CancelOrHelpCommand. Dialogs ended through FinishDialog leave their
 * outcome in the shared dialogCancelled as well as in the dialog result.
 */
#include "kx52/core/modal_dialog.h"

#include <algorithm>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "platform/help.h"

namespace {

constexpr int kStringDialogFailed = 101;
constexpr int kHelpButton = 374;

HHOOK helpKeyHook = 0;

// F1 in a dialog does what its Help button does.
LRESULT CALLBACK DialogHelpKey(int code, WPARAM, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code != MSGF_DIALOGBOX || msg->message != WM_KEYDOWN || msg->wParam != VK_F1) return 0;
  // The key goes to the control with the focus; climbing out of WS_CHILD windows reaches the
  // dialog that owns the Help button.
  HWND dialog = msg->hwnd;
  while (dialog && (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD)) dialog = GetParent(dialog);
  HWND help = dialog ? GetDlgItem(dialog, kHelpButton) : 0;
  if (!help || !IsWindowVisible(help) || !IsWindowEnabled(help)) return 0;
  SendMessage(dialog, WM_COMMAND, kHelpButton, MAKELPARAM(help, BN_CLICKED));
  // Nonzero marks the key as handled, so the dialog loop does not process it further.
  return 1;
}

}  // namespace

void InstallDialogHelpKey() {
  if (!helpKeyHook) helpKeyHook = SetWindowsHookEx(WH_MSGFILTER, DialogHelpKey, 0, 0);
}

void RemoveDialogHelpKey() {
  if (helpKeyHook) UnhookWindowsHookEx(helpKeyHook);
  helpKeyHook = 0;
}

int RunModalDialog(HWND owner, LPCSTR name, DLGPROC proc, LPARAM param) {
  int result = DialogBoxParam(0, name, owner, proc, param);
  if (result == -1) ReportStringError(owner, kStringDialogFailed, name, MB_OK);
  return result;
}

std::string WholeWindowText(HWND window) {
  // A length of 5 gives a 6-byte buffer with room for the terminator; the count copied, 5, then
  // trims it off.
  std::string text(static_cast<size_t>(std::max(GetWindowTextLength(window), 0)) + 1, '\0');
  text.resize(static_cast<size_t>(std::max(GetWindowText(window, text.data(), static_cast<int>(text.size())), 0)));
  return text;
}

std::string DialogItemText(HWND dialog, int id) { return WholeWindowText(GetDlgItem(dialog, id)); }

bool RefuseOverlongField(HWND dialog, int id, std::string_view text, LongText what) {
  if (!(what == LongText::Path ? RefuseOverlongPath(dialog, text) : RefuseOverlongText(dialog, text, what)))
    return false;
  SetFocus(GetDlgItem(dialog, id));
  return true;
}

void OpenDialogHelp(HWND dialog, int helpContext) {
  WinHelp(dialog, ProgramFilePath(kTextHelpFile).c_str(), HELP_CONTEXT, helpContext);
}

void FinishDialog(HWND dialog, int result) {
  dialogCancelled = result == IDCANCEL;
  EndDialog(dialog, result);
}

BOOL CancelOrHelpCommand(HWND dialog, WPARAM wParam, int helpContext) {
  switch (LOWORD(wParam)) {
    case IDCANCEL: FinishDialog(dialog, IDCANCEL); return TRUE;
    case kHelpButton: OpenDialogHelp(dialog, helpContext); return TRUE;
    default: return FALSE;
  }
}

BOOL ViewerDialogCommand(HWND dialog, WPARAM wParam, int helpContext) {
  if (LOWORD(wParam) != IDOK) return CancelOrHelpCommand(dialog, wParam, helpContext);
  FinishDialog(dialog, IDOK);
  return TRUE;
}
