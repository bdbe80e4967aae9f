// "Select Files To Compress" and the Express Add and Move commands that lead to it.
#include <string>
#include <vector>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/drivers/switch_dialogs.h"
#include "kx52/express/express_builders.h"
#include "kx52/express/express_commands.h"
#include "kx52/express/express_paths.h"
#include "kx52/express/picking_lists.h"
#include "kx52/programs/open_dialog.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7043;
constexpr int kStringBadName = 3002;
constexpr char kAllFiles[] = "*.*";

// What the dialog procedure needs from its caller, handed over as a pointer in lParam.
struct CompressRequest {
  std::string archive;
  int command;
};
// Points at the local of SelectFilesToCompress from WM_INITDIALOG on, so it may be used only while
// that modal dialog runs.
CompressRequest* request = nullptr;

// An emptied mask field lists all files instead of none.
void UpdateListbox(HWND dialog) {
  ShowCurrentPath(dialog);
  std::string mask = DialogItemText(dialog, IDC_PICK_MASK);
  ListDirectoryFiles(GetDlgItem(dialog, IDC_PICK_OFFERED), mask.empty() ? kAllFiles : mask);
}

void Accept(HWND dialog) {
  std::string here = CurrentDosDirectory();
  // Remembered before the selection is checked, so OK with nothing chosen still records the
  // directory. A floppy directory is not recorded.
  if (!OnFloppyDrive(here)) RememberFileDirectory(here);
  std::vector<std::string> names = ChosenNames(dialog);
  // Nothing chosen: the dialog stays open.
  if (names.empty()) return;
  ExpressAddBuilder(dialog, names, request->archive, request->command == kExpressMove ? kExpressMove : kExpressAdd);
  // Ends with OK whatever the builder did; a cancelled password leaves dialogCancelled set.
  EndDialog(dialog, IDOK);
}

// Add and Move: the chooser in the express archive directory, then the dialog; the directory of
// the archive chosen is where the next Add or Move starts.
void AddOrMove(HWND frame, int command) {
  KeptDirectory kept;
  EnterRememberedDirectory(Paths.expressArchiveDirectory);
  std::string archive;
  if (!ChooseArchiveFile(frame, archive)) return;
  SetField(OpenArchiveName, archive);
  if (!IsZipOrArjName(archive)) {
    // The bad-name message appears only if RefusedAsReadOnly returned false. Both refusals count
    // as a cancel.
    if (!RefusedAsReadOnly(frame, archive)) ShowStringMessage(frame, kStringBadName);
    dialogCancelled = 1;
    return;
  }
  SelectFilesToCompress(frame, archive, command);
  // Saved across the two calls that record the directory and put back afterwards, so the caller
  // sees the outcome of the dialog whatever those calls do to the flag.
  const bool cancelled = dialogCancelled;
  std::string directory = DirectoryPart(archive, false);
  RememberArchiveDirectory(directory);
  PushHistory(kExpressNewHistory, directory, false);
  dialogCancelled = cancelled;
}

}  // namespace

BOOL CALLBACK NEWEXPRESSSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<CompressRequest*>(lParam);
      CentreDialog(dialog);
      // ExpFileDir falls back to the current directory. The directory and the mask must both be
      // set before UpdateListbox, which lists from them.
      EnterRememberedDirectory(ReadSettingText(Setting::ExpFileDir, CurrentDosDirectory().c_str()));
      SetDlgItemText(dialog, IDC_PICK_MASK, kAllFiles);
      UpdateListbox(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      // The shared picking code sees each command first; only what it does not handle reaches the
      // cases below.
      if (PickingCommand(dialog, wParam, lParam)) return TRUE;
      switch (LOWORD(wParam)) {
        case IDC_PICK_DIRECTORY:
          // The list is refilled only when BrowseAndEnter reports success.
          if (BrowseAndEnter(dialog)) UpdateListbox(dialog);
          return TRUE;
        case IDC_PICK_UPDATE: UpdateListbox(dialog); return TRUE;
        // The archive's kind decides which dialog opens: ARJ gets its own, any other kind the ZIP
        // one.
        case IDC_PICK_SWITCHES:
          (ExpressArchiveKind(request->archive) == KIND_ARJ ? ArjSwitchesDialog : ZipSwitchesDialog)(dialog);
          return TRUE;
        case IDOK: Accept(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

// `chosen` can be a local because the modal call returns only after the dialog has ended. Any
// result but IDOK, a failure to open included, becomes IDCANCEL and sets dialogCancelled; IDOK
// leaves the flag as the builder left it.
int SelectFilesToCompress(HWND owner, const std::string& archive, int command) {
  CompressRequest chosen{archive, command};
  int result = RunModalDialog(owner, "SELFILESFORARC", NEWEXPRESSSELECTPROC, reinterpret_cast<LPARAM>(&chosen));
  if (result != IDOK) dialogCancelled = 1;
  return result == IDOK ? IDOK : IDCANCEL;
}

void ExpressAddCommand(HWND frame) { AddOrMove(frame, kExpressAdd); }

void ExpressMoveCommand(HWND frame) { AddOrMove(frame, kExpressMove); }
