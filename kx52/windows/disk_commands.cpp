/*
 * Runs the file commands on the active window's directory pane. Copy and Move gather the selected
 * names and bytes, ask for a target, check the free space and hand the names to TransferDiskFiles;
 * Delete and Rename go to their own disk operations. The dialogs take their data from a struct on
 * the command's stack, passed at WM_INITDIALOG, and leave the answer in it. Copy runs inside its
 * progress dialog, where Cancel reaches the copying loop through the shared copyAborted.
 */
#include "kx52/windows/disk_commands.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/core/busy.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/disk_operations.h"
#include "kx52/windows/list_control.h"
#include "kx52/windows/target_directory.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kStringNoSpace = 3005, kStringNoComments = 3044, kStringNothingSelected = 3045;
constexpr int kStringNoDirectories = 3055, kStringNoDriveRename = 3070;
constexpr UINT kCopyTimer = 1;
constexpr DWORD kCopyDelay = 500;

// The file rows of the active pane by their on-disk names, with their bytes; false (the message
// shown, the cancel flag set) when nothing is selected or a comment, drive or directory row is.
struct FileSelection {
  WindowSlot* slot = nullptr;
  std::vector<std::string> names;
  uint64_t bytes = 0;
};

bool SelectedFiles(HWND frame, FileSelection& selection) {
  selection.slot = ActiveWindowSlot();
  // Here no message is shown and the cancel flag stays as it was.
  if (!selection.slot) return false;
  HWND list = selection.slot->directoryList;
  int refusal = 0;
  std::vector<int> rows = SelectedRows(list);
  // With no rows the loop does not run, so this refusal stands.
  if (rows.empty()) refusal = kStringNothingSelected;
  for (int index : rows) {
    std::string row = ListRowText(list, index);
    // Tested before the bracket, so a comment row that contains '[' still gets the message about
    // comments.
    if (IsCommentRow(row)) refusal = kStringNoComments;
    else if (row.find('[') != std::string::npos) refusal = kStringNoDirectories;
    // Names gathered before the refused row remain in `selection`, so a caller must not use it
    // after false.
    if (refusal) break;
    // The stored name is used, because the shown one is in lower case.
    selection.names.emplace_back(RowStoredName(row));
    selection.bytes += static_cast<uint64_t>(RowSize(row));
  }
  if (!refusal) return true;
  ShowStringMessage(frame, refusal);
  dialogCancelled = 1;
  return false;
}

// Whether the target's file system and the temp directory's can both take `bytes`.
bool RoomFor(HWND owner, const std::string& target, uint64_t bytes) {
  // Each place must hold the whole total by itself. Free space that cannot be read counts as no
  // room.
  uint64_t targetFree = 0, tempFree = 0;
  if (KxDirectoryFreeSpace(target, targetFree) && targetFree >= bytes &&
      KxDirectoryFreeSpace(FieldText(Paths.tempDirectory), tempFree) && tempFree >= bytes)
    return true;
  ShowStringMessage(owner, kStringNoSpace);
  return false;
}

// Stops at three characters, so "C:\" keeps its backslash while "C:\WORK\" becomes "C:\WORK".
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// Valid only for a pointer into WindowTable.
int SlotIndex(const WindowSlot* slot) { return static_cast<int>(slot - WindowTable.data()); }

// The two path dialogs: the pane's directory shown and offered as the target, which is edited.
struct TargetDialog {
  // Copy and Move share one procedure; these control numbers and the help topic are what differs
  // between their templates.
  int shownId, targetId, browseId, help;
  std::string directory, target;
};

// The data a dialog was opened with. These dialogs are modal and never nested in one of their own
// kind, so each kind keeps its data in one place while open.
template <typename T>
T* DialogData(UINT message, LPARAM lParam) {
  // Each type T gets its own pointer. It points into the frame of the function that opened the
  // dialog, which waits in RunModalDialog until the dialog ends.
  static T* data = nullptr;
  if (message == WM_INITDIALOG) data = reinterpret_cast<T*>(lParam);
  return data;
}

BOOL CALLBACK TARGETPATHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TargetDialog* d = DialogData<TargetDialog>(message, lParam);
  // Before the first WM_INITDIALOG the pointer is still null, and messages such as WM_SETFONT
  // arrive earlier than that.
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, d->shownId, d->directory.c_str());
      SetDlgItemText(dialog, d->targetId, d->directory.c_str());
      SendDlgItemMessage(dialog, d->targetId, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, d->targetId));
      // FALSE keeps the focus set above; TRUE would let the system move it to the first control.
      return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) {
        std::string target = WithoutTrailingSeparator(DialogItemText(dialog, d->targetId));
        // Once refused, the dialog stays open and `d->target` is not touched.
        if (RefuseOverlongField(dialog, d->targetId, target)) return TRUE;
        d->target = std::move(target);
        FinishDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == d->browseId) {
        std::string chosen;
        // A cancelled choice leaves the edit as typed.
        if (ChooseTargetDirectory(dialog, chosen)) SetDlgItemText(dialog, d->targetId, chosen.c_str());
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, d->help);
    }
    default: return FALSE;
  }
}

// The pane's directory as target, or false when the dialog was cancelled or left empty.
bool AskTarget(HWND frame, const char* name, TargetDialog& d) {
  int result = RunModalDialog(frame, name, TARGETPATHDLGPROC, reinterpret_cast<LPARAM>(&d));
  // Done after Cancel as well as OK, and before the callers use the target for the space check and
  // the transfer.
  _chdir(d.directory.c_str());
  // An empty target ends the command without a message, just as Cancel does.
  return result == IDOK && !d.target.empty();
}

// Holds references, not copies: the caller's strings and list must last until the dialog closes,
// which TransferWithProgress ensures by waiting for it.
struct CopyJob {
  const std::string& from;
  const std::vector<std::string>& names;
  const std::string& target;
  bool move;
};

// The copy runs inside the progress dialog, once it is on screen, and closes it when done.
BOOL CALLBACK COPYINGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const CopyJob* copyJob = DialogData<const CopyJob>(message, lParam);
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      // The template is worded for copying, so only a move changes the texts.
      if (copyJob->move) {
        SetWindowText(dialog, kTextMovingCaption);
        SetDlgItemText(dialog, 363, kTextMovingLabel);
      }
      // The dialog is not on screen until WM_INITDIALOG returns, so the work waits for a timer 500
      // ms later.
      SetTimer(dialog, kCopyTimer, kCopyDelay, nullptr);
      return TRUE;
    case WM_TIMER: {
      // Must come first: the transfer takes messages while it runs, and another WM_TIMER would
      // start a second transfer inside it.
      KillTimer(dialog, kCopyTimer);
      BeginBusy();
      // The dialog serves twice, as owner of the questions and messages and as the window that
      // shows the progress.
      TransferDiskFiles(dialog, dialog, copyJob->from, copyJob->names, copyJob->target, copyJob->move);
      EndBusy();
      FinishDialog(dialog, IDOK);
      return TRUE;
    }
    case WM_COMMAND:
      // Only the flag is set. CopyContents sees it after the block in hand, and the dialog closes
      // when the transfer has returned.
      if (LOWORD(wParam) == 404 || LOWORD(wParam) == IDCANCEL) copyAborted = 1;
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void CopyFilesCommand(HWND frame) {
  FileSelection selection;
  if (!SelectedFiles(frame, selection)) return;
  // In order: the control showing the directory, the target's edit, the browse button and the help
  // topic.
  TargetDialog d{236, 238, 239, 7059, selection.slot->directory, ""};
  if (!AskTarget(frame, "COPY_FILES", d) || !RoomFor(frame, d.target, selection.bytes)) return;
  // True means only that Cancel was not pressed; a batch ended by an error or by a refused
  // overwrite comes back true as well.
  if (TransferWithProgress(frame, selection.slot->directory, selection.names, d.target, false))
    RefreshDirectoryPane(SlotIndex(selection.slot));
}

bool TransferWithProgress(HWND owner, const std::string& from, const std::vector<std::string>& names,
                          const std::string& to, bool move) {
  CopyJob job{from, names, to, move};
  // Cleared first, or the Cancel of an earlier copy would be returned for this one. The dialog's
  // own result is of no use, since it closes with IDOK either way.
  copyAborted = 0;
  RunModalDialog(owner, "Copying", COPYINGDLGPROC, reinterpret_cast<LPARAM>(&job));
  return !copyAborted;
}

void MoveFilesCommand(HWND frame) {
  FileSelection selection;
  if (!SelectedFiles(frame, selection)) return;
  TargetDialog d{295, 294, 302, 7062, selection.slot->directory, ""};
  // The room is required although a move within one file system only renames, since MoveDiskFile
  // falls back to copying.
  if (!AskTarget(frame, "Move_Files1", d) || !RoomFor(frame, d.target, selection.bytes)) return;
  BeginBusy();
  // There is no progress window here, so no messages are taken between blocks.
  TransferDiskFiles(frame, 0, selection.slot->directory, selection.names, d.target, true);
  EndBusy();
  // Listed again however the batch ended: files moved before a stop are already gone from here.
  RefreshDirectoryPane(SlotIndex(selection.slot));
}

void DeleteFilesCommand(HWND frame) {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot) return;
  // Checked here for the message, because DeleteDirectorySelection returns without one. Directory
  // rows are accepted, unlike in Copy and Move.
  if (SelectedRows(slot->directoryList).empty()) {
    ShowStringMessage(frame, kStringNothingSelected);
    return;
  }
  DeleteDirectorySelection(slot->childWindow);
}

namespace {

struct RenameDialog {
  WindowSlot* slot;
  std::string name;  // on disk
  // Set only by a rename that succeeded, so Cancel leaves it false.
  bool renamed = false;
};

BOOL CALLBACK RENAMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RenameDialog* d = DialogData<RenameDialog>(message, lParam);
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      SetDlgItemText(dialog, 179, d->slot->directory.c_str());
      SetDlgItemText(dialog, 234, d->name.c_str());
      SetDlgItemText(dialog, 235, d->name.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const std::string newName = DialogItemText(dialog, 235);
        // The length is judged on the whole path, directory and separator included, not on the
        // name alone.
        if (RefuseOverlongField(dialog, 235, d->slot->directory + "\\" + newName)) return TRUE;
        if (RenameDiskEntry(dialog, d->slot->directory, d->name, newName)) {
          d->renamed = true;
          FinishDialog(dialog, IDOK);
        }
        // After a failed rename the dialog stays open, so another name can be tried.
        return TRUE;
      }
      return CancelOrHelpCommand(dialog, wParam, 7065);
    default: return FALSE;
  }
}

}  // namespace

void RenameCommand(HWND frame) {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot) return;
  std::string row;
  // Only the first selected row is renamed, however many are selected.
  if (!FirstSelectedRow(slot->directoryList, row)) {
    ShowStringMessage(frame, kStringNothingSelected);
    return;
  }
  std::string_view name = RowName(row);
  if (IsDirectoryRow(row) && name.size() > 1 && name[1] == '-') {
    ShowStringMessage(frame, kStringNoDriveRename);
    return;
  }
  // "[WORK]" loses its brackets and gives "WORK"; a file row gives its on-disk name.
  RenameDialog d{slot, IsDirectoryRow(row) ? std::string(name.substr(1, name.size() - 2))
                                           : std::string(RowStoredName(row))};
  RunModalDialog(frame, "RENAME", RENAMEDLGPROC, reinterpret_cast<LPARAM>(&d));
  if (!d.renamed) return;
  // Both lists are refreshed, and only after a rename that took place.
  RefreshArchiveWindow(SlotIndex(slot));
  RefreshDirectoryPane(SlotIndex(slot));
}
