#include "kx52/drivers/password_dialog.h"

#include <algorithm>
#include <array>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "platform/user.h"

std::string PasswordBuffer;

namespace {

constexpr int kPasswordEdit = 370;
constexpr int kPasswordHelp = 7091;

// The compiler may not drop these stores as dead.
void Wipe(char* text, size_t size) {
  volatile char* p = text;
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void TakePassword(HWND dialog) {
  std::array<char, kPasswordLimit + 1> typed{};
  int length = GetDlgItemText(dialog, kPasswordEdit, typed.data(), static_cast<int>(typed.size()));
  ClearPasswordBuffer();
  PasswordBuffer.assign(typed.data(), static_cast<size_t>(std::max(length, 0)));
  Wipe(typed.data(), typed.size());
  // The control's own copy goes before the dialog does.
  SetDlgItemText(dialog, kPasswordEdit, "");
}

BOOL CALLBACK PASSWORDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = 0;
      SendDlgItemMessage(dialog, kPasswordEdit, EM_LIMITTEXT, kPasswordLimit, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        TakePassword(dialog);
        // Nothing typed is no password: the operation stops as at Cancel.
        FinishDialog(dialog, PasswordBuffer.empty() ? IDCANCEL : IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) SetDlgItemText(dialog, kPasswordEdit, "");
      return CancelOrHelpCommand(dialog, wParam, kPasswordHelp);
    default: return FALSE;
  }
}

}  // namespace

bool PasswordDialog(HWND owner) {
  ClearPasswordBuffer();
  int result = RunModalDialog(owner, "PASSWORD", PASSWORDDLGPROC, 0);
  if (result == IDOK && !PasswordBuffer.empty()) return true;
  ClearPasswordBuffer();
  dialogCancelled = 1;
  return false;
}

void WipeText(std::string& secret) {
  secret.resize(secret.capacity());  // reaches what a longer text once left behind
  Wipe(secret.data(), secret.size());
  secret.clear();
}

void ClearPasswordBuffer() { WipeText(PasswordBuffer); }
