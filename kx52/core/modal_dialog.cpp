#include "kx52/core/modal_dialog.h"

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "platform/help.h"

namespace {

constexpr int kStringDialogFailed = 101;
constexpr int kHelpButton = 374;

}  // namespace

int RunModalDialog(HWND owner, LPCSTR name, DLGPROC proc, LPARAM param) {
  int result = DialogBoxParam(0, name, owner, proc, param);
  if (result == -1) ReportStringError(owner, kStringDialogFailed, name, MB_OK);
  return result;
}

BOOL ViewerDialogCommand(HWND dialog, WPARAM wParam, int helpContext) {
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL:
      dialogCancelled = LOWORD(wParam) == IDCANCEL;
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case kHelpButton:
      WinHelp(dialog, ProgramFilePath(kTextHelpFile).c_str(), HELP_CONTEXT, helpContext);
      return TRUE;
    default: return FALSE;
  }
}
