// Express New: the New Archive template as "Create New Archive", naming the archive that
// "Select Files To Compress" then fills.
#include <string>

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
#include "kx52/programs/history_controls.h"
#include "kx52/programs/new_archive.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7043;
constexpr int kStringNeedDirectory = 415;
// Shown in two cases: the name field is empty, or the finished name is refused and
// RefusedAsReadOnly has not already said why.
constexpr int kStringBadName = 3002;
constexpr int kExpressNew = 4000;
constexpr char kCaption[] = "Create New Archive";

bool ArjChecked(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_NEW_ARJ) == BST_CHECKED; }

// A refusal returns without ending the dialog, so the user can correct the field and press OK
// again.
void Accept(HWND dialog) {
  std::string typed = DialogItemText(dialog, IDC_NEW_DIRECTORY);
  if (typed.empty()) {
    ShowStringMessage(dialog, kStringNeedDirectory);
    return;
  }
  std::string directory = ExpressDirectory(typed, CurrentDosDirectory());
  std::string name = DialogItemText(dialog, IDC_NEW_NAME);
  if (name.empty()) {
    ShowStringMessage(dialog, kStringBadName);
    return;
  }
  // The directory goes into the history and the settings before the archive name is judged, so a
  // name refused below still leaves it remembered.
  PushHistory(kExpressNewHistory, directory, false);
  RememberArchiveDirectory(directory);
  // The name as typed: upper case is only for matching.
  if (name.find('.') == std::string::npos) name += ArjChecked(dialog) ? ".ARJ" : ".ZIP";
  // With ARJ checked, "DATA" arrives here as "DATA.ARJ". A name that already holds a dot gets no
  // extension, so "DATA.TXT" stays as it is and fails the test below.
  std::string archive = AbsoluteDosPath(name, directory);
  if (!IsZipOrArjName(archive)) {
    // RefusedAsReadOnly shows its own message when it returns true, so 3002 is kept for the other
    // names and the user sees one message, not two.
    if (!RefusedAsReadOnly(dialog, archive)) ShowStringMessage(dialog, kStringBadName);
    return;
  }
  SelectFilesToCompress(dialog, archive, kExpressNew);
  // Ends with OK whatever that dialog returned; its Cancel leaves dialogCancelled set.
  EndDialog(dialog, IDOK);
}

}  // namespace

BOOL CALLBACK NEWEXPRESSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CentreDialog(dialog);
      SetWindowText(dialog, kCaption);
      HWND combo = GetDlgItem(dialog, IDC_NEW_DIRECTORY);
      SetWindowText(combo, Paths.sourceDirectory.c_str());
      FillHistory(kExpressNewHistory, combo);
      // The field is read back after the history is filled, so the directory entered is the one
      // the user sees. Accept later resolves a relative entry against it.
      EnterRememberedDirectory(DialogItemText(dialog, IDC_NEW_DIRECTORY));
      dialogCancelled = 0;
      CheckRadioButton(dialog, IDC_NEW_ZIP, IDC_NEW_ARJ, IDC_NEW_ZIP);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NEW_ZIP:
        case IDC_NEW_ARJ: CheckRadioButton(dialog, IDC_NEW_ZIP, IDC_NEW_ARJ, LOWORD(wParam)); return TRUE;
        case IDC_NEW_SWITCHES: (ArjChecked(dialog) ? ArjSwitchesDialog : ZipSwitchesDialog)(dialog); return TRUE;
        case IDC_NEW_BROWSE: BrowseIntoControl(dialog, IDC_NEW_DIRECTORY); return TRUE;
        case IDOK: Accept(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

// The dialog changes the current directory as it opens, so the old one must be saved before it
// runs. The destructor puts it back on return.
void ExpressNewCommand(HWND frame) {
  KeptDirectory kept;
  if (RunModalDialog(frame, "NEW_ARCHIVE", NEWEXPRESSPROC, 0) != IDOK) dialogCancelled = 1;
}
