/*
 * Copies, moves, deletes and renames disk entries given by DOS paths, asking and reporting as it
 * goes. TransferDiskFiles sends each name through CopyDiskFile or MoveDiskFile; a skipped file
 * lets the batch go on and a stopped one ends it. DeleteDirectorySelection does the same for rows,
 * with RowStep as the verdict. Both loops set confirmationAnswer to AnswerYes at the start and to
 * 0 at the end, so "Yes to All" holds for one batch. copyAborted carries the progress dialog's
 * Cancel into the copying loop.
 */
#include "kx52/windows/disk_operations.h"

#include <sys/stat.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/core/busy.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_refresh.h"
#include "kx52/windows/confirm_delete.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_control.h"
#include "kx52/windows/make_directory.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

// Set by the progress dialog's Cancel and cleared at the start of each file's copying. It also
// tells a cancelled copy from a failed one, which alone gets an error message.
int copyAborted = 0;

namespace {

constexpr int kStringMakeDirectory = 421;
constexpr int kStringSameFile = 3025, kStringTreeNotDeleted = 3037, kStringCopyError = 3040;
constexpr int kStringNoDriveDelete = 3059, kStringNoParentDelete = 3060, kStringDeleteFile = 3061;
constexpr int kStringDeleteTree = 3012, kStringCannotCreate = 3069;
constexpr int kProgressSource = 364, kProgressTarget = 365;
// The size of one block; messages and Cancel are attended to once per block.
constexpr UINT kBufferBytes = 32766;

// Where a DOS path leads on the host, following links; false when nothing is there.
bool StatDos(const std::string& dosPath, struct stat& st) {
  std::string host;
  return DosPathToHost(dosPath, host) && stat(host.c_str(), &st) == 0;
}

std::string DirectoryOf(const std::string& dosPath) {
  size_t cut = dosPath.find_last_of("\\/");
  if (cut == std::string::npos) return "";
  // "C:\WORK\A.TXT" gives "C:\WORK", but "C:\A.TXT" gives "C:\": the backslash stays, since "C:"
  // alone means the drive's current directory.
  return dosPath.substr(0, cut == 2 && dosPath[1] == ':' ? 3 : cut);
}

// The destination's directory exists or the user had it made; false when the batch stops.
bool DestinationDirectoryReady(HWND owner, const std::string& destination) {
  std::string directory = DirectoryOf(destination);
  struct stat st;
  // A destination without a directory part has nothing to be made.
  if (directory.empty() || StatDos(directory, st)) return true;
  if (ShowMessage(owner, StringMessage(kStringMakeDirectory, directory).c_str(), kTextCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (MakeDirectories(directory)) return true;
  ShowStringMessage(owner, kStringCannotCreate);
  return false;
}

// One pending message of the progress dialog, so that it moves and its Cancel works.
void TakeOneMessage(HWND progress) {
  MSG msg;
  // Takes one message at most, and none when there is no progress window.
  if (!progress || !PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return;
  // IsDialogMessage has already dispatched what it accepts, so only the rest is translated and
  // dispatched here; otherwise a message would be handled twice.
  if (!IsDialogMessage(progress, &msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Copies the open source into the replacement; false on a read or write error or a cancel.
bool CopyContents(HWND progress, HFILE from, HFILE to) {
  std::vector<char> buffer(kBufferBytes);
  for (;;) {
    UINT got = _lread(from, buffer.data(), kBufferBytes);
    if (got == static_cast<UINT>(-1)) return false;  // a read error is never the end of the file
    if (got == 0) return true;
    // Fewer bytes written than read, as on a full disk, is a failure.
    if (_lwrite(to, buffer.data(), got) != got) return false;
    TakeOneMessage(progress);
    // Looked at right after the message was taken, since handling it may have set the flag.
    if (copyAborted) return false;
  }
}

// `format` with the path and then the system's reason for `error`.
void ReportFailure(HWND owner, const char* format, const std::string& path, int error) {
  // The texts are filled in one after the other, path first, so `format` must have its places in
  // that order. Callers read errno before anything else can change it.
  std::string text = WithArgument(format, path);
  ShowMessage(owner, WithArgument(text.c_str(), std::strerror(error)).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

std::string JoinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // A root is kept as "C:", so the separator makes "C:\A.TXT"; "C:\" does not get a second one. An
  // empty directory gives the name alone.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path.append(name);
}

CopyOutcome CopyDiskFile(HWND owner, HWND progress, const std::string& source, const std::string& destination) {
  struct stat from, to;
  // A source that is missing or not an ordinary file stops the batch without a message from here.
  if (!StatDos(source, from) || !S_ISREG(from.st_mode)) return CopyOutcome::Stopped;
  bool exists = StatDos(destination, to);
  // By a link, a case variant or a second mount the destination may be the source itself:
  // writing it would destroy what is being copied.
  if (exists && from.st_dev == to.st_dev && from.st_ino == to.st_ino) {
    ShowStringMessage(owner, kStringSameFile);
    return CopyOutcome::Stopped;
  }
  if (exists && (ConfirmFlags & CONFIRM_COPY) && confirmationAnswer != AnswerYesToAll) {
    int answer = AskOverwrite(owner, destination, source);
    // No passes over this file and the batch goes on; Cancel ends it.
    if (answer == AnswerNo) return CopyOutcome::Skipped;
    if (answer == 0) return CopyOutcome::Stopped;
  }
  if (!exists && !DestinationDirectoryReady(owner, destination)) return CopyOutcome::Stopped;

  // The source is opened before the replacement is begun, so one that cannot be read leaves the
  // destination untouched.
  HFILE in = _lopen(source.c_str(), OF_READ);
  if (in == HFILE_ERROR) {
    ShowStringMessage(owner, kStringCopyError);
    return CopyOutcome::Stopped;
  }
  KxReplacement replacement;
  if (KxBeginReplace(destination.c_str(), &replacement, nullptr) == HFILE_ERROR) {
    _lclose(in);
    ShowStringMessage(owner, kStringCannotCreate);
    return CopyOutcome::Stopped;
  }
  // Cleared for each file, so that afterwards it speaks of this copy only.
  copyAborted = 0;
  bool whole = CopyContents(progress, in, replacement.file);
  _lclose(in);
  if (!whole) {
    // The data went to replacement.file and is put in place only by KxCommitReplace; a failed or
    // cancelled copy is dropped here instead.
    KxAbandonReplace(&replacement);
    if (!copyAborted) ShowStringMessage(owner, kStringCopyError);
    return CopyOutcome::Stopped;
  }
  if (!KxCommitReplace(&replacement)) {
    ShowStringMessage(owner, kStringCopyError);
    return CopyOutcome::Stopped;
  }
  // The contents are in place; a file system that keeps no modes or times still has the copy.
  KxCopyFileFacts(source.c_str(), destination.c_str());
  return CopyOutcome::Copied;
}

CopyOutcome MoveDiskFile(HWND owner, const std::string& source, const std::string& destination) {
  struct stat from, to, directory;
  std::string hostSource, hostDestination;
  // A rename is tried only when the destination does not exist and its directory is on the
  // source's device. An existing destination goes to CopyDiskFile, which asks before overwriting.
  bool sameFileSystem = StatDos(source, from) && !StatDos(destination, to) &&
                        StatDos(DirectoryOf(destination), directory) && from.st_dev == directory.st_dev &&
                        DosPathToHost(source, hostSource) && DosPathToHost(destination, hostDestination);
  // Drives are directories of the host, so one file system may hold two of them: the file itself
  // moves, never over a name that appeared meanwhile.
  if (sameFileSystem &&
      renameat2(AT_FDCWD, hostSource.c_str(), AT_FDCWD, hostDestination.c_str(), RENAME_NOREPLACE) == 0)
    return CopyOutcome::Copied;
  // Also reached when the rename itself failed.
  CopyOutcome outcome = CopyDiskFile(owner, 0, source, destination);
  // After a skipped or stopped copy the source stays.
  if (outcome != CopyOutcome::Copied) return outcome;
  // The source is deleted only once its copy is complete. If that fails, both files exist and the
  // move counts as stopped.
  if (_unlink(source.c_str()) == 0) return CopyOutcome::Copied;
  ReportFailure(owner, kTextCannotDeleteFile, source, errno);
  return CopyOutcome::Stopped;
}

size_t TransferDiskFiles(HWND owner, HWND progress, const std::string& from, const std::vector<std::string>& names,
                         const std::string& to, bool move) {
  // Drops a "Yes to All" left from before, so this batch asks for itself.
  confirmationAnswer = AnswerYes;
  // Counts the names dealt with, skipped ones included, but not the one that stopped the batch: if
  // the second of five is skipped and the fourth stops, the result is 3.
  size_t done = 0;
  for (; done < names.size(); ++done) {
    std::string source = JoinDosPath(from, names[done]), destination = JoinDosPath(to, names[done]);
    if (progress) {
      SetDlgItemText(progress, kProgressSource, source.c_str());
      SetDlgItemText(progress, kProgressTarget, destination.c_str());
    }
    CopyOutcome outcome = move ? MoveDiskFile(owner, source, destination)
                               : CopyDiskFile(owner, progress, source, destination);
    if (outcome == CopyOutcome::Stopped) {
      // Comes in addition to any message the failed step has shown; a cancelled move gets none.
      if (move && !copyAborted) ShowMessage(owner, WithArgument(kTextCouldNotMove, source).c_str(), kTextCaption, MB_OK);
      break;
    }
  }
  confirmationAnswer = 0;
  return done;
}

bool DeleteDiskTree(HWND owner, const std::string& path) {
  if (KxRemoveTree(path.c_str()) == 0) return true;
  // Saved at once, because showing the message below may change errno.
  int error = errno;
  ShowStringMessage(owner, kStringTreeNotDeleted);
  struct stat st;
  // The reason is given only if something is still there under that path.
  if (StatDos(path, st)) ReportFailure(owner, kTextTreeLeft, path, error);
  return false;
}

namespace {

// Next goes on to the following row, also after a No. Cancel and Fail both end the batch, but only
// Fail makes the deletion return false.
enum class RowStep { Next, Cancel, Fail };

using AskFunction = int (*)(HWND owner, const std::string& question, const std::string& path);

// Whether the row of `path` is to go, asked when `setting` is on and "Yes to All" not yet given; a
// refusal is Next or, for Cancel, Cancel.
bool Confirmed(HWND window, int setting, int questionId, AskFunction ask, const std::string& path, RowStep& refusal) {
  // Files and directories share confirmationAnswer, so "Yes to All" given for one kind also covers
  // later rows of the other.
  if (!(ConfirmFlags & setting) || confirmationAnswer == AnswerYesToAll) return true;
  std::string question;
  LoadStringText(questionId, question, 128);
  int answer = ask(window, question, path);
  // Callers read `refusal` only when the result is false, so its value after a Yes does not
  // matter.
  refusal = answer == AnswerNo ? RowStep::Next : RowStep::Cancel;
  return answer == AnswerYes || answer == AnswerYesToAll;
}

RowStep DeleteFileRow(HWND window, const std::string& path) {
  RowStep refusal = RowStep::Next;
  if (!Confirmed(window, CONFIRM_DELETE, kStringDeleteFile, AskDelete, path, refusal)) return refusal;
  if (_unlink(path.c_str()) == 0) return RowStep::Next;
  ReportFailure(window, kTextCannotDeleteFile, path, errno);
  // One file that cannot be deleted ends the batch; the rows after it are not tried.
  return RowStep::Fail;
}

RowStep DeleteDirectoryRow(HWND window, const std::string& path) {
  RowStep refusal = RowStep::Next;
  if (!Confirmed(window, CONFIRM_DEL_DIR, kStringDeleteTree, AskDirectoryDelete, path, refusal)) return refusal;
  return DeleteDiskTree(window, path) ? RowStep::Next : RowStep::Fail;
}

RowStep DeleteRow(HWND window, const std::string& directory, std::string_view row) {
  if (!IsDirectoryRow(row)) return DeleteFileRow(window, JoinDosPath(directory, RowStoredName(row)));
  std::string_view entry = RowName(row);
  if (entry.size() > 1 && entry[1] == '-') {
    ShowStringMessage(window, kStringNoDriveDelete);
    return RowStep::Fail;
  }
  // Joined to the pane's directory, ".." would name its parent, and the whole tree holding the
  // pane would go.
  if (entry == "[..]") {
    ShowStringMessage(window, kStringNoParentDelete);
    return RowStep::Fail;
  }
  // In C:\WORK the row "[OLD]" gives "C:\WORK\OLD".
  return DeleteDirectoryRow(window, JoinDosPath(directory, entry.substr(1, entry.size() - 2)));
}

}  // namespace

bool DeleteDirectorySelection(HWND window) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return false;
  std::vector<int> rows = SelectedRows(slot->directoryList);
  if (rows.empty()) return false;
  std::vector<std::string> texts;
  // The texts are taken before anything is deleted, so the loop does not depend on the list's
  // indexes or selection.
  for (int index : rows) texts.push_back(ListRowText(slot->directoryList, index));
  BeginBusy();
  confirmationAnswer = AnswerYes;
  RowStep step = RowStep::Next;
  for (const std::string& row : texts) {
    step = DeleteRow(window, slot->directory, row);
    if (step != RowStep::Next) break;
  }
  confirmationAnswer = 0;
  int slotIndex = static_cast<int>(slot - WindowTable.data());
  // The archive window is left alone after a failure, but the directory pane is always listed
  // again, since earlier rows may already be gone.
  if (step != RowStep::Fail) RefreshArchiveWindow(slotIndex);
  RefreshDirectoryPane(slotIndex);
  EndBusy();
  // A cancelled batch also returns true.
  return step != RowStep::Fail;
}

bool RenameDiskEntry(HWND owner, const std::string& directory, const std::string& oldName, const std::string& newName) {
  // An empty name would leave the bare directory with a separator as the new path.
  if (newName.empty()) {
    ShowMessage(owner, kTextNeedFileName, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (_rename(JoinDosPath(directory, oldName).c_str(), JoinDosPath(directory, newName).c_str()) == 0) return true;
  ShowMessage(owner, kTextCannotRename, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  // False keeps the rename dialog open, with the message already shown.
  return false;
}
