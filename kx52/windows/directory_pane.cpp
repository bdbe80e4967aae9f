/*
 * Fills a window's directory list from the disk and moves it between drives and directories.
 * ChangePaneDirectory reads a row and goes to ChangeToDrive or ChangeToSubdirectory; both change
 * the program's current directory, read it back and pass it to MovePane, which stores it and calls
 * RefreshDirectoryPane. That lists raw names with LB_DIR, and FormatDirectoryRows turns them into
 * the final rows. LB_DIR works on the current directory, which the whole program shares, so the
 * refresh enters the pane's directory first and goes back afterwards.
 */
#include "kx52/windows/directory_pane.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/busy.h"
#include "kx52/core/letter_case.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kStringTooManyFiles = 3049;
constexpr int kStringFileRow = 3066;

}  // namespace

bool CurrentPaneDirectory(std::string& directory) {
  directory = CurrentDosDirectory();
  if (directory.empty()) return false;
  // "C:\WORK\" becomes "C:\WORK" and "C:\" becomes "C:"; a text of two characters or fewer is left
  // as it is.
  if (directory.size() > 2 && directory.back() == '\\') directory.pop_back();
  if (directory.size() == 3 && directory[1] == ':' && directory[2] == '\\') directory.pop_back();
  return true;
}

namespace {

// Makes a terminated copy, since a string_view need not end in a null. 0 means the directory was
// entered.
int ChangeTo(std::string_view directory) { return ChangeToDirectory(std::string(directory).c_str()); }

// Adds the listing of every pattern of a mask list ("*.exe; *.com"): each pattern its own matches,
// so a file that two patterns match is listed twice.
void ListMaskedFiles(HWND list, std::string_view masks) {
  while (!masks.empty()) {
    // For "*.exe; *.com" the first pass takes "*.exe" and leaves " *.com", whose blank the second
    // pass skips.
    size_t end = masks.find(';');
    std::string_view pattern = masks.substr(0, end);
    size_t start = pattern.find_first_not_of(' ');
    // A pattern that is empty or all blanks, as after a trailing ';', lists nothing.
    if (start != std::string_view::npos) {
      std::string text(pattern.substr(start));
      // LB_DIR adds to what the list holds, so the patterns' matches accumulate.
      SendMessage(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Must come before the step below: npos + 1 wraps to 0, nothing would be removed and the loop
    // would not end.
    if (end == std::string_view::npos) break;
    masks.remove_prefix(end + 1);
  }
}

}  // namespace

std::string FileRowText(std::string_view name, long size, unsigned dosDate, unsigned dosTime) {
  std::string format;
  // Without its format string the row comes back empty.
  if (!LoadStringText(kStringFileRow, format, 128)) return {};
  DosStamp stamp = DosStampFields(dosDate, dosTime);
  // 15 is shown as 3 with 'p', 12 stays 12 with 'p', and 0 stays 0 with 'a'.
  int hour = stamp.hour;
  char half = hour >= 12 ? 'p' : 'a';
  if (hour > 12) hour -= 12;
  // Shown in lower case; the second field keeps the name as on disk for every operation.
  std::string lower = LowerCase(name), exact(name);
  std::vector<char> row(lower.size() * 2 + 64);
  // The format is loaded at run time, so the conversions in string 3066 must match these arguments
  // in order and type. snprintf cuts a row that would outgrow the buffer.
  snprintf(row.data(), row.size(), format.c_str(), lower.c_str(), exact.c_str(), size, stamp.month, stamp.day, stamp.year,
           hour, stamp.minute, half);
  std::string text(row.data());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void FormatDirectoryRows(HWND list, int limit) {
  HWND window = GetParent(list);
  WindowSlot* slot = SlotOfWindow(window);
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Cut before any row is read, so the rows past the limit cost no memory here.
  if (count > limit) {
    ShowStringMessage(window, kStringTooManyFiles);
    count = limit;
  }
  std::vector<std::string> drives, directories, files;
  int64_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    std::string entry = ListRowText(list, i);
    if (entry.empty()) continue;
    // LB_DIR writes drives as "[-c-]" and directories as "[NAME]"; the character after the bracket
    // tells them apart.
    if (entry[0] == '[') {
      (entry.size() > 1 && entry[1] == '-' ? drives : directories).push_back(entry + "\t" + entry + "\t");
      continue;
    }
    // The list gave only the name; size and last-write stamp are looked up here, in the current
    // directory. The caller must therefore still be in the listed directory.
    _find_t found;
    // The row's name is a name, never a pattern: "a*b.txt" is that file alone.
    if (KxFindName("", entry.c_str(), _A_NORMAL, &found) != 0) continue;  // gone since it was listed
    bytes += found.size;
    files.push_back(FileRowText(entry, found.size, found.wr_date, found.wr_time));
  }
  // The list is emptied only now, because the loop above reads its raw entries from it.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // LB_INSERTSTRING at -1 appends without sorting, even in a sorted list box, which keeps the
  // three groups in this order.
  for (const auto* group : {&drives, &directories, &files})
    for (const std::string& row : *group)
      SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row.c_str()));
  if (slot) {
    // Counts every row, drives and directories included, while the bytes are those of the files
    // alone.
    slot->directoryFileCount = static_cast<DWORD>(SendMessage(list, LB_GETCOUNT, 0, 0));
    slot->directoryBytes = bytes;
  }
}

BOOL RefreshDirectoryPane(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kMaxWindows) return FALSE;
  // Keeps the system from putting up its own error box for a drive that is not ready. Each return
  // below restores the old mode.
  UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string saved;
  // Without a directory to return to, nothing is changed; this return comes before BeginBusy, so
  // there is no EndBusy to match.
  if (!CurrentPaneDirectory(saved)) {
    SetErrorMode(errorMode);
    return FALSE;
  }
  BeginBusy();
  WindowSlot& slot = WindowTable[slotIndex];
  BOOL listed = TRUE;
  // A slot not in use, or one without a list window, is no failure: nothing is listed and the
  // result stays TRUE.
  if (slot.inUse && IsWindow(slot.directoryList)) {
    HWND list = slot.directoryList;
    // A pane whose directory has gone keeps its rows rather than listing another directory.
    if (ChangeTo(FieldText(slot.directory)) != 0) {
      listed = FALSE;
    } else {
      // Drawing is off while raw entries are replaced by final rows; the list is painted once at
      // the end.
      SendMessage(list, WM_SETREDRAW, FALSE, 0);
      SendMessage(list, LB_RESETCONTENT, 0, 0);
      ListMaskedFiles(list, FieldText(slot.directoryMask));
      // Drives and directories are listed by "*.*", so the mask hides files only. DDL_EXCLUSIVE
      // leaves out ordinary files, which would otherwise appear a second time.
      SendMessage(list, LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES, reinterpret_cast<LPARAM>("*.*"));
      FormatDirectoryRows(list);
      SendMessage(list, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list, nullptr, TRUE);
    }
  }
  ChangeTo(saved);
  SetCursor(LoadCursor(0, IDC_ARROW));
  EndBusy();
  // Title and summary come from the slot, so they are also set when the directory could not be
  // entered. Only the active window may write the summary.
  if (IsWindow(slot.directoryTitle)) SetWindowText(slot.directoryTitle, std::string(FieldText(slot.directory)).c_str());
  if (slot.inUse && slot.childWindow == activeChild)
    ShowSelectionSummary(slot.directoryBytes, static_cast<int>(slot.directoryFileCount));
  SetErrorMode(errorMode);
  return listed;
}

namespace {

// Makes `directory` the pane's directory, remembering the old and the new one for their drives.
BOOL MovePane(int slotIndex, const std::string& old, const std::string& directory) {
  // The new directory is remembered last, so it wins when both are on one drive. It must be in the
  // slot before the refresh, which reads it there.
  WindowSlot& slot = WindowTable[slotIndex];
  RememberDriveDirectory(slot, old);
  SetField(slot.directory, directory);
  RememberDriveDirectory(slot, directory);
  return RefreshDirectoryPane(slotIndex);
}

BOOL ChangeToDrive(int slotIndex, char letter) {
  WindowSlot& slot = WindowTable[slotIndex];
  std::string old(FieldText(slot.directory));
  // Drives count from 1, so 'C' gives 3. On failure the program has not moved and there is nothing
  // to undo.
  if (_chdrive(letter - 'A' + 1) != 0) return FALSE;
  std::string remembered(DriveDirectory(slot, letter));
  // The result is not needed: if the remembered directory is gone, the drive's own current
  // directory is read below instead.
  if (!remembered.empty()) _chdir(remembered.c_str());
  std::string now;
  if (CurrentPaneDirectory(now)) return MovePane(slotIndex, old, now);
  // A drive that is not ready: back to the old directory's drive and its remembered directory.
  RememberDriveDirectory(slot, old);
  if (!old.empty()) {
    // Upper case is needed for the number: 'c' would give 35 instead of 3.
    char oldLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(old[0])));
    _chdrive(oldLetter - 'A' + 1);
    std::string back(DriveDirectory(slot, oldLetter));
    if (!back.empty()) _chdir(back.c_str());
  }
  return FALSE;
}

BOOL ChangeToSubdirectory(int slotIndex, std::string_view name) {
  WindowSlot& slot = WindowTable[slotIndex];
  std::string old(FieldText(slot.directory));
  std::string now;
  // The name is relative, so the pane's own directory is entered first. Reading the result back
  // turns ".." into the parent's full path. If a step fails, the pane is listed afresh.
  if (ChangeTo(old) != 0 || _chdir(std::string(name).c_str()) != 0 || !CurrentPaneDirectory(now)) {
    RefreshDirectoryPane(slotIndex);
    return FALSE;
  }
  return MovePane(slotIndex, old, now);
}

}  // namespace

// The caller must have made the wanted directory current beforehand.
BOOL ShowCurrentDirectoryInPane(int slotIndex) {
  std::string now;
  if (slotIndex < 0 || slotIndex >= kMaxWindows || !CurrentPaneDirectory(now)) return FALSE;
  return MovePane(slotIndex, std::string(FieldText(WindowTable[slotIndex].directory)), now);
}

BOOL ChangePaneDirectory(HWND window, std::string_view row) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot || row.size() < 3 || row[0] != '[') return FALSE;
  int slotIndex = static_cast<int>(slot - WindowTable.data());
  // The entry ends at the first tab; a row without one is taken whole.
  std::string_view entry = row.substr(0, row.find('\t'));
  // "[-c-]" is a drive. "[-ab-]" has "b-" in the place of "-]" and is taken as a directory.
  if (entry.size() >= 5 && entry[1] == '-' && entry.substr(3, 2) == "-]") {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[2])));
    if (letter < 'A' || letter > 'Z') return FALSE;
    return ChangeToDrive(slotIndex, letter);
  }
  if (entry.back() != ']') return FALSE;
  // "[WORK]" has six characters; the four after the bracket are the name.
  return ChangeToSubdirectory(slotIndex, entry.substr(1, entry.size() - 2));
}
