// Express Extract: "Archive Extract Options", and "Select Files To Extract" for part of an archive.
#include <string>
#include <vector>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/switch_dialogs.h"
#include "kx52/express/express_builders.h"
#include "kx52/express/express_commands.h"
#include "kx52/express/express_paths.h"
#include "kx52/express/picking_lists.h"
#include "kx52/programs/history_controls.h"
#include "kx52/programs/open_dialog.h"
#include "kx52/programs/open_file.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7045;
constexpr int kStringNeedDirectory = 415;

// The two radio buttons have neighbouring numbers because CheckRadioButton clears the whole range
// from 335 to 336 before it checks one.
enum ExtractOptionsControl : int {
  IDC_EXTRACT_DIRECTORY = 334,
  IDC_EXTRACT_ENTIRE = 335,
  IDC_EXTRACT_SELECTED = 336,
  IDC_EXTRACT_BROWSE = 337,
};

// The archive both dialogs work on. It points to a local of ExpressExtractCommand, so it may be
// used only while that command's modal dialog runs. The options dialog sets it; the part dialog is
// started with 0 and relies on it.
PickingArchive* request = nullptr;

// OK of the options: the target made whole, made on the user's Yes and entered; then the whole
// archive, or the members picked in the next dialog. The options stay open after a Cancel there.
void AcceptOptions(HWND dialog) {
  // The options can stay open after a cancelled attempt, and the extract builder does not clear
  // this flag itself. Without the reset, an old Cancel would keep the dialog open after a later
  // extraction that went through.
  dialogCancelled = 0;
  std::string typed = DialogItemText(dialog, IDC_EXTRACT_DIRECTORY);
  if (typed.empty()) {
    ShowStringMessage(dialog, kStringNeedDirectory);
    return;
  }
  std::string directory = ExpressDirectory(typed, CurrentDosDirectory());
  // Refusing to make the directory, or failing to make it, ends the whole dialog, while an empty
  // field or a directory that cannot be entered leaves it open.
  if (!OfferToMakeDirectory(dialog, directory)) {
    FinishDialog(dialog, IDCANCEL);
    return;
  }
  // The target must be current before the part dialog opens, because that dialog shows the current
  // directory and extracts into it.
  if (ChangeToDirectory(directory.c_str()) != 0) {
    ShowMessage(dialog, WithArgument(kTextCannotEnterTarget, directory).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  PushHistory(kExpressExtractHistory, directory, false);
  if (IsDlgButtonChecked(dialog, IDC_EXTRACT_ENTIRE) == BST_CHECKED) {
    ExpressExtractBuilder(dialog, nullptr, request->archive, directory);
  } else if (RunModalDialog(dialog, "EXTRACTPART", EXPRESSEXTRACTSELECTPROC, 0) != IDOK) {
    dialogCancelled = 1;
  }
  // The flag is also set when the password was cancelled, even though the part dialog itself ended
  // with OK. In both cases the options stay open for another try.
  if (!dialogCancelled) FinishDialog(dialog, IDOK);
}

// Extracts into whatever directory is current at this moment: the target chosen in the options, or
// the one the user has browsed to since. With no member chosen, ChosenNames has already shown its
// message and the dialog stays open.
void AcceptPart(HWND dialog) {
  std::string here = CurrentDosDirectory();
  RememberFileDirectory(here);
  std::vector<std::string> members = ChosenNames(dialog);
  if (members.empty()) return;
  ExpressExtractBuilder(dialog, &members, request->archive, here);
  // Ends with OK whatever the builder did; a cancelled password leaves dialogCancelled set.
  EndDialog(dialog, IDOK);
}

}  // namespace

BOOL CALLBACK SELECTEXTRACTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<PickingArchive*>(lParam);
      CentreDialog(dialog);
      CheckRadioButton(dialog, IDC_EXTRACT_ENTIRE, IDC_EXTRACT_SELECTED, IDC_EXTRACT_ENTIRE);
      HWND combo = GetDlgItem(dialog, IDC_EXTRACT_DIRECTORY);
      SetWindowText(combo, Paths.targetDirectory.c_str());
      FillHistory(kExpressExtractHistory, combo);
      // A relative directory typed later is resolved from here, since AcceptOptions joins it to
      // the current directory.
      EnterRememberedDirectory(DialogItemText(dialog, IDC_EXTRACT_DIRECTORY));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXTRACT_ENTIRE:
        case IDC_EXTRACT_SELECTED:
          CheckRadioButton(dialog, IDC_EXTRACT_ENTIRE, IDC_EXTRACT_SELECTED, LOWORD(wParam));
          return TRUE;
        case IDC_EXTRACT_BROWSE: BrowseIntoControl(dialog, IDC_EXTRACT_DIRECTORY); return TRUE;
        case IDOK: AcceptOptions(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

BOOL CALLBACK EXPRESSEXTRACTSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      dialogCancelled = 0;
      ShowCurrentPath(dialog);
      ListArchiveMembers(GetDlgItem(dialog, IDC_PICK_OFFERED), request->archive, request->kind, "*.*");
      // The read-only kind has its own engine: of the zip switches it follows only restore-directories,
      // which the Options menu still sets.
      EnableWindow(GetDlgItem(dialog, IDC_PICK_SWITCHES), request->kind != KIND_OTHER);
      return TRUE;
    case WM_COMMAND:
      // The shared list commands are tried first. FALSE means the command is not one of them, so
      // the dialog's own buttons are looked at next.
      if (PickingCommand(dialog, wParam, lParam)) return TRUE;
      switch (LOWORD(wParam)) {
        case IDC_PICK_DIRECTORY:
          BrowseAndEnter(dialog);
          // The path is read back from the current directory, not from the browser's answer, so a
          // directory that could not be entered is not shown as the target.
          ShowCurrentPath(dialog);
          return TRUE;
        case IDC_PICK_SWITCHES: (request->kind == KIND_ARJ ? ArjSwitchesDialog : ZipSwitchesDialog)(dialog); return TRUE;
        case IDOK: AcceptPart(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

// The user's directory is saved first, because the chooser's starting directory, the options and
// the browse button can all change it.
void ExpressExtractCommand(HWND frame) {
  KeptDirectory kept;
  EnterRememberedDirectory(ReadSettingText(Setting::ExpFileDir, ""));
  std::string archive;
  if (!ChooseArchiveFile(frame, archive)) return;
  // The chosen name is recorded before its kind is checked, so it stays recorded even if the
  // archive is then refused.
  SetField(OpenArchiveName, archive);
  PickingArchive chosen{archive, CheckedArchiveKind(frame, archive)};
  // CheckedArchiveKind has already shown 3039 for a kind of 0, so nothing more is said here and
  // the file is not looked for.
  if (!chosen.kind || !ArchiveFileExists(frame, archive)) return;
  if (RunModalDialog(frame, "EXTRACTOPTIONS", SELECTEXTRACTPROC, reinterpret_cast<LPARAM>(&chosen)) != IDOK)
    dialogCancelled = 1;
}
