// Express Delete: the archive chooser, then "Select Files To Delete From This Archive".
#include <string>
#include <vector>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/drivers/other_commands.h"
#include "kx52/express/express_builders.h"
#include "kx52/express/express_commands.h"
#include "kx52/express/express_paths.h"
#include "kx52/express/picking_lists.h"
#include "kx52/programs/open_dialog.h"
#include "kx52/programs/open_file.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7047;
constexpr char kAllFiles[] = "*.*";

// Points at the local of ExpressDeleteCommand, set at WM_INITDIALOG and usable only until that
// dialog ends.
PickingArchive* request = nullptr;

// Fills the offered list from the archive's contents, not from the disk; an empty mask again means
// every member.
void UpdateListbox(HWND dialog) {
  std::string mask = DialogItemText(dialog, IDC_PICK_MASK);
  ListArchiveMembers(GetDlgItem(dialog, IDC_PICK_OFFERED), request->archive, request->kind,
                     mask.empty() ? kAllFiles : mask);
}

// The archive's directory is recorded even when no member is chosen; in that case the dialog stays
// open and nothing is deleted.
void Accept(HWND dialog) {
  std::string directory = DirectoryPart(request->archive, false);
  RememberArchiveDirectory(directory);
  std::vector<std::string> members = ChosenNames(dialog);
  if (members.empty()) return;
  ExpressDeleteBuilder(dialog, members, request->archive);
  // Ends with OK whatever the builder did; a cancelled password leaves dialogCancelled set.
  EndDialog(dialog, IDOK);
}

}  // namespace

BOOL CALLBACK EXPRESSDELETEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Has to come before UpdateListbox, which reads the archive and its kind through this
      // pointer.
      request = reinterpret_cast<PickingArchive*>(lParam);
      CentreDialog(dialog);
      SetDlgItemText(dialog, IDC_PICK_MASK, kAllFiles);
      UpdateListbox(dialog);
      return TRUE;
    case WM_COMMAND:
      // Commands of the picking lists are consumed here, so the switch handles just the mask
      // update, OK and the rest.
      if (PickingCommand(dialog, wParam, lParam)) return TRUE;
      switch (LOWORD(wParam)) {
        case IDC_PICK_UPDATE: UpdateListbox(dialog); return TRUE;
        case IDOK: Accept(dialog); return TRUE;
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
  }
  return FALSE;
}

void ExpressDeleteCommand(HWND frame) {
  // Starts in the directory stored under ExpArcDir, or in the source directory when that key is
  // not set.
  EnterRememberedDirectory(ReadSettingText(Setting::ExpArcDir, Paths.sourceDirectory.c_str()));
  std::string archive;
  if (!ChooseArchiveFile(frame, archive)) return;
  SetField(OpenArchiveName, archive);
  // The kind is settled once here and travels with the path, so that the dialog lists members
  // without working it out again.
  PickingArchive chosen{archive, CheckedArchiveKind(frame, archive)};
  // Tested from left to right: kind 0 ends the command first, and the file's existence is checked
  // only for a kind that is not refused as read-only.
  if (!chosen.kind || RefuseReadOnlyKind(frame, chosen.kind) || !ArchiveFileExists(frame, archive)) return;
  // Leaving the dialog other than by OK marks the command as cancelled. After OK the flag is not
  // touched, which preserves a cancel made inside the builder.
  if (RunModalDialog(frame, "DELETEFILES", EXPRESSDELETEPROC, reinterpret_cast<LPARAM>(&chosen)) != IDOK)
    dialogCancelled = 1;
}
