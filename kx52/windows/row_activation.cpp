/*
 * Turns the activation of a list row into an action chosen by the list it came from and by what
 * the row names. ActivateRow sorts rows into archive members, directories and files. Files are
 * sorted again by their kind, and archives among them go to OpenArchiveFromRow, which loads into
 * the window if its archive path is empty and otherwise asks for a new window. Loading sets the
 * window's kind and path before the catalogue is read, so a failed read has to undo both.
 */
#include "kx52/windows/row_activation.h"

#include <string>

#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/archive_catalogue.h"
#include "kx52/catalogue/comment_viewer.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/busy.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/member_view.h"
#include "kx52/programs/launch.h"
#include "kx52/programs/open_file.h"
#include "kx52/programs/open_with_association.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/list_control.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kStringAlreadyOpen = 3003;
constexpr int kStringArchiveInArchive = 3065;

// This is plain string equality, so a slot matches only if its archiveFile is spelt as
// ExactDosPath spells the path.
bool OpenElsewhere(std::string_view path) {
  const std::string exact = ExactDosPath(path);
  for (const WindowSlot& slot : WindowTable)
    if (slot.inUse && !slot.archiveFile.empty() && slot.archiveFile == exact) return true;
  return false;
}

}  // namespace

// The kind of the window, its archive list and its column header. The list starts empty with the
// new kind's columns placed, so the titles stand apart even when no row arrives.
void SetWindowKind(HWND window, WindowSlot& slot, int kind) {
  SetListKind(slot.archiveList, kind);
  SetListKind(slot.archiveHeader, kind);
  WriteArchiveWord(window, WW_KIND, kind);
  SendMessage(slot.archiveList, LB_RESETCONTENT, 0, 0);
  // The kind must be set by now, because the number of columns depends on it.
  WidenColumns(slot.archiveList, "");
}

// The title is taken from the slot, so the slot's path has to be set first. The name in the info
// block follows only if the window has such a block and it can be locked.
void SetWindowArchive(HWND window, WindowSlot& slot, std::string_view path) {
  SetSlotArchivePath(slot, path);
  SetWindowText(window, path.empty() ? kTextUntitled : slot.archivePath.c_str());
  if (HGLOBAL block = static_cast<HGLOBAL>(ReadArchiveWord(window, WW_INFO)))
    if (auto* info = static_cast<ArchiveInfo*>(GlobalLock(block))) {
      SetField(info->archiveName, path);
      GlobalUnlock(block);
    }
}

namespace {

// Loads an archive into a window that shows none. A reader that fails has said why; the window
// goes back to being untitled with its former kind.
bool LoadIntoUntitled(HWND window, WindowSlot& slot, const std::string& path, int kind) {
  if (OpenElsewhere(path)) {
    ShowStringMessage(window, kStringAlreadyOpen);
    return false;
  }
  // There is no early return from here on, so EndBusy is reached whether the load succeeds or
  // fails; the duplicate test above returns before the busy state begins.
  BeginBusy();
  // Read before SetWindowKind overwrites it, since a failed load needs it again.
  const int formerKind = static_cast<int>(ReadArchiveWord(window, WW_KIND));
  SetWindowKind(window, slot, kind);
  SetWindowArchive(window, slot, path);
  std::string mask(FieldText(slot.archiveMask));
  const std::string file = slot.archiveFile;
  int result = LoadArchiveCatalogue(window, kind, file, slot.archiveList, mask);
  // Only a negative result is a failure; 0 still counts as loaded. Rows may have arrived before
  // the failure, so the list and the totals are cleared along with the path.
  if (result < 0) {
    SendMessage(slot.archiveList, LB_RESETCONTENT, 0, 0);
    ClearArchiveTotals(window);
    SetWindowArchive(window, slot, "");
    SetWindowKind(window, slot, formerKind);
  }
  InvalidateRect(window, nullptr, TRUE);
  InvalidateRect(slot.archiveHeader, nullptr, TRUE);
  EndBusy();
  return result >= 0;
}

// Several file kinds share one list kind: ZipArchive and ZipProgram both open as KIND_ZIP,
// ArjArchive and ArjVolume both as KIND_ARJ.
void ActivateFileRow(HWND window, WindowSlot& slot, std::string_view row) {
  std::string path = slot.directory + "\\" + std::string(RowStoredName(row));
  switch (KindOfFile(path)) {
    case FileKind::ZipArchive:
    case FileKind::ZipProgram: OpenArchiveFromRow(window, path, KIND_ZIP); break;
    case FileKind::ArjArchive:
    case FileKind::ArjVolume: OpenArchiveFromRow(window, path, KIND_ARJ); break;
    case FileKind::OtherArchive: OpenArchiveFromRow(window, path, KIND_OTHER); break;
    case FileKind::Program: LaunchProgram(window, path); break;
    // Recognised as programs, but the directory pane leaves them alone.
    case FileKind::OtherProgram: break;
    case FileKind::Document:
      OpenWithAssociation(window, SW_SHOWNORMAL, path);
      ShowSelectionSummary(slot.directoryBytes, static_cast<int>(slot.directoryFileCount));
      break;
  }
}

// Programs are run and other members viewed, each extracted into the temp directory first.
void ActivateMemberRow(HWND window, std::string_view row) {
  if (IsCommentRow(row)) {
    ShowArchiveComment(window);
    return;
  }
  // The masks are tried on the row's first field, while the temp path is built from the stored
  // name. "SETUP.EXE" is run, "DATA.ZIP" only brings up a message and "README.TXT" is opened for
  // viewing.
  std::string_view name = RowName(row);
  if (MatchFileMask(name, "*.EXE") || MatchFileMask(name, "*.COM") || MatchFileMask(name, "*.BAT") ||
      MatchFileMask(name, "*.PIF"))
    RunFromArchive(window, TempCopyPath(RowStoredName(row)));
  else if (MatchFileMask(name, "*.ARJ") || MatchFileMask(name, "*.ZIP"))
    ShowStringMessage(window, kStringArchiveInArchive);
  else
    OpenFromArchive(window);
}

}  // namespace

bool OpenArchiveFromRow(HWND window, std::string_view path, int kind) {
  WindowSlot* slot = SlotOfWindow(window);
  if (slot && FieldText(slot->archivePath).empty()) return LoadIntoUntitled(window, *slot, std::string(path), kind);
  return OpenArchiveInNewWindow(path, kind) != 0;
}

void ActivateRow(HWND window, HWND list) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return;
  LRESULT current = SendMessage(list, LB_GETCARETINDEX, 0, 0);
  if (current < 0) return;
  // This is a copy of the row, so it stays valid even if the action it starts refills the list.
  std::string row = ListRowText(list, static_cast<int>(current));
  if (row.empty()) return;
  // The archive list is tested first, so none of its rows reaches the directory and file branches,
  // which work on the directory pane.
  if (list == slot->archiveList) {
    ActivateMemberRow(window, row);
  } else if (IsDirectoryRow(row)) {
    ChangePaneDirectory(window, row);
  } else {
    ActivateFileRow(window, *slot, row);
  }
}
