/*
 * Shows the confirmation settings as check boxes and stores them on OK. One table pairs boxes with
 * bits for both loading and saving, so a new setting needs a row there and a box in the dialog.
 */
#include "kx52/options/confirmations.h"

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7009;

// Each box and the ConfirmFlags bit it mirrors.
constexpr struct {
  int id;
  ConfirmBit bit;
} kBoxes[] = {
    {309, CONFIRM_DELETE}, {310, CONFIRM_MOVE},        {311, CONFIRM_COPY},
    {312, CONFIRM_DEL_DIR}, {313, CONFIRM_DRAG_N_DROP}, {420, CONFIRM_TARGET_DIR},
};

void Accept(HWND dialog) {
  // Each pass sets or clears one bit, so flags without a box here keep their value; the result is
  // written once, after the loop.
  for (const auto& box : kBoxes)
    ConfirmFlags = IsDlgButtonChecked(dialog, box.id) ? (ConfirmFlags | box.bit) : (ConfirmFlags & ~box.bit);
  WriteConfirmFlags();
}

}  // namespace

BOOL CALLBACK WARNINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = 0;
      for (const auto& box : kBoxes) CheckDlgButton(dialog, box.id, (ConfirmFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      // The flags are saved before the shared handler also receives OK.
      if (LOWORD(wParam) == IDOK) Accept(dialog);
      return ViewerDialogCommand(dialog, wParam, kHelpContext);
    default: return FALSE;
  }
}

void ConfirmationsDialog(HWND owner) { RunModalDialog(owner, "WARNING", WARNINGDLGPROC, 0); }
