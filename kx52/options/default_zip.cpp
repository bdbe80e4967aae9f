/*
 * Lets the user pick the internal zip engines or PKZIP and keeps the Zip Options menu items in
 * step with the choice. OK stores the radio choice through SetSwitch, hands the same value to
 * EnableZipOptions and then redraws the menu bar; Cancel touches neither.
 */
#include "kx52/options/default_zip.h"

#include "kx52/core/centre_dialog.h"
#include "kx52/core/frame.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/drivers/switch_settings.h"
#include "platform/user.h"

namespace {

// CheckRadioButton clears the ids from the first to the last, so no other control may take an id
// between these two.
constexpr int kInternal = 422, kPkzip = 423;
constexpr UINT kZipOptionsManager = 1023;
constexpr UINT kZipOptionsExpress = 4039;

}  // namespace

void EnableZipOptions(bool usePkzip) {
  const UINT state = usePkzip ? MF_ENABLED : MF_GRAYED;
  // Either menu may be absent, so each handle is tested on its own.
  if (Frame.managerMenu) EnableMenuItem(Frame.managerMenu, kZipOptionsManager, state);
  if (Frame.expressMenu) EnableMenuItem(Frame.expressMenu, kZipOptionsExpress, state);
}

BOOL CALLBACK CHOOSEZIPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = 0;
      CheckRadioButton(dialog, kInternal, kPkzip, Switches.usePkzip ? kPkzip : kInternal);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const bool pkzip = IsDlgButtonChecked(dialog, kPkzip) == BST_CHECKED;
        SetSwitch(Setting::UsePkzip, pkzip);
        EnableZipOptions(pkzip);
        if (frameWindow) DrawMenuBar(frameWindow);
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      // Cancel alone reaches the helper; other ids go back as not handled.
      return LOWORD(wParam) == IDCANCEL && CancelOrHelpCommand(dialog, wParam, 0);
    default: return FALSE;
  }
}

void DefaultZipDialog(HWND owner) { RunModalDialog(owner, "DefaultZIP", CHOOSEZIPDLGPROC, 0); }
