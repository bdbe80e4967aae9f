/*
 * Turns list box rows into selections, byte totals and a list file. The public functions start
 * from the slot of the active child window and do nothing when it has none. SelectAllCommand may
 * move the focus first, then lets ShowSelectAll change the selection and build the summary it
 * shows.
 */
#include "kx52/catalogue/totals.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kx52/bars/status_bar.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_control.h"
#include "kx52/drivers/switch_settings.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kStringNotCreated = 3006;
constexpr char kListFileName[] = "kx5files";

std::string DirectorySummary(HWND list) {
  // No selection means the whole list is summed. Directory and comment rows add no bytes but still
  // count as rows: two files of 100 and 200 bytes plus one directory give 300 bytes and 3 rows.
  std::vector<int> rows = SelectedRows(list);
  bool all = rows.empty();
  if (all)
    for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i) rows.push_back(i);
  int64_t bytes = 0;
  for (int i : rows) {
    std::string row = ListRowText(list, i);
    if (!IsCommentRow(row) && !IsDirectoryRow(row)) bytes += RowSize(row);
  }
  return SelectionSummaryText(bytes, static_cast<int>(rows.size()));
}

}  // namespace

void ShowSelectAll(int command, std::string& summary) {
  summary.clear();
  WindowSlot* slot = IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  HWND list = command == kSelectAllFiles ? slot->directoryList : command == kSelectAllMembers ? slot->archiveList : slot->focusList;
  if (!IsWindow(list)) return;
  // The flag flips only while something is selected; an empty selection forces it on, so a list
  // the user has cleared by hand is filled again rather than "cleared" a second time.
  slot->selectAllOn = SendMessage(list, LB_GETSELCOUNT, 0, 0) > 0 ? !slot->selectAllOn : 1;
  bool directoryPane = list == slot->directoryList;
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Index -1 addresses the whole list. Clearing first also drops directory rows picked by hand,
  // which the loop below skips.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  if (slot->selectAllOn)
    for (int i = 0; i < count; ++i)
      if (!directoryPane || !IsDirectoryRow(ListRowText(list, i))) SendMessage(list, LB_SETSEL, TRUE, i);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  if (directoryPane) summary = DirectorySummary(list);
}

void SelectAllCommand(int command) {
  WindowSlot* slot = IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr;
  if (!slot) return;
  // The slot's focusList must change too, since WriteSelectedRows reads its rows from there.
  if (command == kSelectAllMembers) {
    slot->focusList = slot->archiveList;
    SetFocus(slot->archiveList);
  }
  std::string summary;
  ShowSelectAll(command, summary);
  // An empty summary leaves the earlier status text standing.
  if (!summary.empty() && statusSelectionPane) SetWindowText(statusSelectionPane, summary.c_str());
}

int WriteSelectedRows() {
  WindowSlot* slot = IsWindow(activeChild) ? SlotOfWindow(activeChild) : nullptr;
  if (!slot || !IsWindow(slot->focusList)) return 0;
  std::vector<int> rows = SelectedRows(slot->focusList);
  if (rows.empty()) return 0;
  std::string path = std::string(FieldText(Paths.tempDirectory)) + "\\" + kListFileName;
  OFSTRUCT of{};
  HFILE file = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) {
    ShowNotice(StringMessage(kStringNotCreated, FieldText(OpenArchiveName)).c_str());
    return 0;
  }
  std::string directory(FieldText(slot->directory));
  int written = 0;
  for (int i : rows) {
    std::string row = ListRowText(slot->focusList, i);
    if (IsCommentRow(row) || row.rfind("[-", 0) == 0 || row.rfind("[.", 0) == 0) continue;
    std::string name(RowStoredName(row));  // the name as on disk or as stored, never the shown one
    // A directory row "[SUB]" becomes "SUB\*.*".
    if (!name.empty() && name[0] == '[') name = name.substr(1, name.find(']') - 1) + "\\*.*";
    // A root such as "C:\" already ends in a backslash, so none is added.
    if (Switches.pathStorage == PathStorage::Full)
      name = directory + (!directory.empty() && directory.back() == '\\' ? "" : "\\") + name;
    name += "\r\n";
    // A short write gives up the whole list: the result is 0 even if earlier names were written.
    if (_lwrite(file, name.data(), static_cast<UINT>(name.size())) != name.size()) {
      _lclose(file);
      ShowNotice(StringMessage(kStringNotCreated, FieldText(OpenArchiveName)).c_str());
      return 0;
    }
    ++written;
  }
  _lclose(file);
  return written;
}
