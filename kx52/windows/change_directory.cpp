/*
 * Runs the ChangeDir dialog for the active archive window. The command opens it only when a window
 * slot is active; OK then looks up the active slot again, changes the program's directory first
 * and refreshes the pane from that new current directory. The dialog stays open until a change
 * succeeds or the user cancels.
 */
#include "kx52/windows/change_directory.h"

#include <string>

#include "kx52/bars/bars.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/target_directory.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7040;
constexpr int kStringNeedDirectory = 415;

// Changes the program and the pane to `typed`; false when it cannot be entered.
bool MovePaneTo(WindowSlot& slot, const std::string& typed) {
  // ChangeToDirectory takes a writable buffer, so it gets a copy and the caller's text stays as
  // typed.
  std::string path = typed;
  if (ChangeToDirectory(path.data()) != 0) return false;
  // The index comes from pointer subtraction, so slot must be a reference into WindowTable itself;
  // a copied slot would give a meaningless index.
  const int index = static_cast<int>(&slot - WindowTable.data());
  ShowCurrentDirectoryInPane(index);
  // The first character of the slot's directory is the drive to mark; an empty directory gives 0,
  // and the drive bar is then left as it was.
  const char drive = FieldText(slot.directory).empty() ? 0 : FieldText(slot.directory)[0];
  if (drivebarWindow && drive) SendMessage(drivebarWindow, KXM_MARKDRIVE, static_cast<WPARAM>(drive), 0);
  return true;
}

}  // namespace

BOOL CALLBACK CHANGEDIRDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, IDC_CHANGEDIR_CURRENT, CurrentDosDirectory().c_str());
      SetDlgItemText(dialog, IDC_CHANGEDIR_TO, std::string(FieldText(Paths.workDirectory)).c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const std::string typed = DialogItemText(dialog, IDC_CHANGEDIR_TO);
          if (typed.empty()) {
            ShowStringMessage(dialog, kStringNeedDirectory);
            return TRUE;
          }
          WindowSlot* slot = ActiveWindowSlot();
          // A missing slot and a directory that cannot be entered end in the same message, and the
          // dialog stays open for another try.
          if (!slot || !MovePaneTo(*slot, typed)) {
            ShowMessage(dialog, kTextInvalidSubdirectory, kTextCaption, MB_OK);
            return TRUE;
          }
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        case IDC_CHANGEDIR_BROWSE: {
          std::string chosen;
          if (ChooseTargetDirectory(dialog, chosen)) SetDlgItemText(dialog, IDC_CHANGEDIR_TO, chosen.c_str());
          return TRUE;
        }
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
      break;
  }
  return FALSE;
}

void ChangeDirectoryCommand(HWND owner) {
  if (!ActiveWindowSlot()) return;
  RunModalDialog(owner, "ChangeDir", CHANGEDIRDLGPROC, 0);
}
