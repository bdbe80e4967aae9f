/*
 * Collects size figures for an archive window and its first selected member, then shows them on
 * gauges in a dialog. ShowFileStatistics has GatherFileStatistics fill a local FileStatistics; a
 * nonzero result is a string number to show instead of the dialog. The structure's address travels
 * as the dialog's LPARAM, and FillDialog copies its values into the controls during WM_INITDIALOG.
 */
#include "kx52/catalogue/file_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

constexpr int kStringSelectFile = 3014;
constexpr int kStringNoDirectories = 3055;
constexpr int kStringNoComments = 3044;
constexpr int kHelpContext = 7071;
constexpr char kTemplate[] = "FileStats";
constexpr WPARAM kPercentRange = 100;
// K is decimal here: 1024 bytes are shown as 1 K.
constexpr unsigned long long kBytesInK = 1000;

// A gauge drawn full with its size as text.
void ShowSize(HWND dialog, int id, int64_t bytes) {
  HWND gauge = GetDlgItem(dialog, id);
  SendMessage(gauge, KXM_GAUGESETRANGE, kPercentRange, 0);
  SendMessage(gauge, KXM_GAUGESETPOS, kPercentRange, 0);
  SetWindowText(gauge, SizeText(bytes).c_str());
}

// A gauge of range 100 filled to the saving, which it shows as its text even when below 0.
void ShowPercent(HWND dialog, int id, double percent) {
  HWND gauge = GetDlgItem(dialog, id);
  SendMessage(gauge, KXM_GAUGESETRANGE, kPercentRange, 0);
  // The bar is clamped but the text is not: a saving of -12.4 leaves the bar at 0 and still reads
  // -12.4%. Without the clamp, a negative position would turn into a huge unsigned WPARAM.
  SendMessage(gauge, KXM_GAUGESETPOS, static_cast<WPARAM>(std::clamp(std::lround(percent), 0L, 100L)), 0);
  SetWindowText(gauge, PercentText(percent).c_str());
}

void FillDialog(HWND dialog, const FileStatistics& s) {
  SetDlgItemText(dialog, IDC_STATS_ARCHIVE_NAME, s.archiveName.c_str());
  SetDlgItemText(dialog, IDC_STATS_FILE_COUNT, std::to_string(s.fileCount).c_str());
  ShowSize(dialog, IDC_STATS_ARCHIVE_ORIGINAL, s.archive.originalBytes);
  ShowSize(dialog, IDC_STATS_ARCHIVE_COMPRESSED, s.archive.compressedBytes);
  ShowPercent(dialog, IDC_STATS_ARCHIVE_PERCENT, s.archive.percent);
  SetDlgItemText(dialog, IDC_STATS_MEMBER_NAME, s.memberName.c_str());
  ShowSize(dialog, IDC_STATS_MEMBER_ORIGINAL, s.member.originalBytes);
  ShowSize(dialog, IDC_STATS_MEMBER_COMPRESSED, s.member.compressedBytes);
  ShowPercent(dialog, IDC_STATS_MEMBER_PERCENT, s.member.percent);
}

}  // namespace

SizeFigures FiguresOf(int64_t originalBytes, int64_t compressedBytes) {
  return {originalBytes, compressedBytes, SavingPercent(originalBytes, compressedBytes)};
}

std::string SizeText(int64_t bytes) {
  // A negative size becomes 0 before the cast, which would otherwise wrap it to an enormous
  // number.
  const unsigned long long n = static_cast<unsigned long long>(std::max<int64_t>(bytes, 0));
  char text[48];
  // The division cuts and does not round: 1999 bytes give 1 K, while 999 stay in bytes.
  if (n >= kBytesInK) std::snprintf(text, sizeof text, kTextSizeInK, n / kBytesInK);
  else std::snprintf(text, sizeof text, kTextSizeInBytes, n);
  return text;
}

std::string PercentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", percent);
  return text;
}

// The fields of s are filled step by step, so after a refusal the archive part may be set while
// the member part is still at its defaults. Use s only after a result of 0.
int GatherFileStatistics(HWND window, FileStatistics& s) {
  WindowSlot* slot = SlotOfWindow(window);
  if (!slot) return kStringSelectFile;
  std::string_view path = FieldText(slot->archivePath);
  if (path.empty()) return kStringSelectFile;
  // When the path has no backslash, find_last_of gives npos and adding 1 wraps to 0, so the whole
  // path becomes the name.
  s.archiveName = std::string(path.substr(path.find_last_of('\\') + 1));
  s.fileCount = ReadArchiveWord(window, WW_MEMBER_COUNT);
  s.archive = FiguresOf(ReadArchiveWord(window, WW_UNPACKED_BYTES), ReadArchiveWord(window, WW_PACKED_BYTES));
  int first = -1;
  // Room for one index is enough, as only the first selected row counts. An error result is
  // negative and so falls under the same test as an empty selection.
  if (SendMessage(slot->archiveList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) < 1 || first < 0)
    return kStringSelectFile;
  std::string row = ListRowText(slot->archiveList, first);
  // The row kinds are sorted out before the sizes are read, because such rows lack a member's
  // columns and the accessors would quietly give 0 for missing ones.
  if (IsDirectoryRow(row)) return kStringNoDirectories;
  if (IsCommentRow(row)) return kStringNoComments;
  s.memberName = RowName(row);
  s.member = FiguresOf(RowSize(row), RowPackedSize(row));
  return 0;
}

BOOL CALLBACK FILESTATSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      FillDialog(dialog, *reinterpret_cast<const FileStatistics*>(lParam));
      return TRUE;
    case WM_COMMAND: return ViewerDialogCommand(dialog, wParam, kHelpContext);
    default: break;
  }
  return FALSE;
}

void ShowFileStatistics(HWND owner) {
  if (!IsWindow(activeChild)) return;
  FileStatistics statistics;
  if (int refusal = GatherFileStatistics(activeChild, statistics)) {
    ShowStringMessage(owner, refusal);
    dialogCancelled = 1;
    return;
  }
  dialogCancelled = 0;
  RunModalDialog(owner, kTemplate, FILESTATSDLGPROC, reinterpret_cast<LPARAM>(&statistics));
}
