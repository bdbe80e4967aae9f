/*
 * Runs the pair of list boxes from which the Express dialogs pick files or archive members. The
 * offered list is filled from a directory or from an archive's catalogue, rows then move between
 * it and the chosen list, and on OK the chosen rows are read back as the names to work on. The
 * list boxes themselves hold the state, with no copy kept beside them, so a row's text must be
 * exactly the name the builders need.
 */
#include "kx52/express/picking_lists.h"

#include <algorithm>
#include <set>

#include "kx52/catalogue/archive_catalogue.h"
#include "kx52/catalogue/rows.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/windows/target_directory.h"
#include "platform/user.h"

namespace {

constexpr int kStringNothingChosen = 3054;

// LB_GETTEXTLEN leaves out the final null that LB_GETTEXT writes, so "A.TXT" has length 5 and
// needs 6 characters; the resize then drops the null. A bad index gives a negative length and an
// empty text.
std::string RowText(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void AddRow(HWND list, const std::string& text) {
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A list without multiple selection answers LB_GETSELCOUNT with a negative error, which is treated
// as nothing selected.
std::vector<int> SelectedIndexes(HWND list) {
  LRESULT count = SendMessage(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return {};
  std::vector<int> selected(static_cast<size_t>(count));
  count = SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data()));
  selected.resize(static_cast<size_t>(std::max<LRESULT>(count, 0)));
  return selected;
}

// Adds to `to` each text it does not hold yet.
void AddNew(HWND to, const std::vector<std::string>& texts) {
  // The set begins with the rows already there and grows with each insert, so repeats within the
  // new texts are dropped too. The comparison is exact: "A.TXT" and "a.txt" both stay.
  std::vector<std::string> rows = ListTexts(to);
  std::set<std::string> held(rows.begin(), rows.end());
  for (const std::string& text : texts)
    if (held.insert(text).second) AddRow(to, text);
}

// The selected rows of `from` go to the end of `to`, and the focus back to `from`.
void MoveSelected(HWND from, HWND to) {
  // The texts are all read before a row is deleted, because a deletion renumbers the rows after
  // it.
  std::vector<int> selected = SelectedIndexes(from);
  std::vector<std::string> texts;
  for (int index : selected) texts.push_back(RowText(from, index));
  AddNew(to, texts);
  // Sorting through reverse iterators puts the highest index first. With rows 1 and 3 selected,
  // deleting 1 first would turn row 3 into row 2 and the wrong row would go.
  std::sort(selected.rbegin(), selected.rend());
  for (int index : selected) SendMessage(from, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SetFocus(from);
}

// Drawing is off in both lists while many rows move. Turning it on again does not repaint what
// changed meanwhile, so both lists are invalidated.
void MoveAll(HWND from, HWND to) {
  SendMessage(from, WM_SETREDRAW, FALSE, 0);
  SendMessage(to, WM_SETREDRAW, FALSE, 0);
  AddNew(to, ListTexts(from));
  SendMessage(from, LB_RESETCONTENT, 0, 0);
  for (HWND list : {from, to}) {
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
}

}  // namespace

std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> texts;
  for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i) texts.push_back(RowText(list, i));
  return texts;
}

// Handles only the commands of the two lists and their buttons. FALSE tells the dialog procedure
// to try its own commands.
BOOL PickingCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND offered = GetDlgItem(dialog, IDC_PICK_OFFERED), chosen = GetDlgItem(dialog, IDC_PICK_CHOSEN);
  const bool doubleClick = HIWORD(lParam) == LBN_DBLCLK;
  switch (LOWORD(wParam)) {
    case IDC_PICK_OFFERED:
      if (!doubleClick) return FALSE;
      [[fallthrough]];
    case IDC_PICK_SELECT: MoveSelected(offered, chosen); return TRUE;
    case IDC_PICK_CHOSEN:
      if (!doubleClick) return FALSE;
      [[fallthrough]];
    case IDC_PICK_REMOVE: MoveSelected(chosen, offered); return TRUE;
    case IDC_PICK_ALL: MoveAll(offered, chosen); return TRUE;
    default: return FALSE;
  }
}

// Only fills in the field. The directory is not entered or checked until the dialog is accepted.
bool BrowseIntoControl(HWND dialog, int id) {
  std::string chosen;
  if (!ChooseTargetDirectory(dialog, chosen)) return false;
  SetDlgItemText(dialog, id, chosen.c_str());
  return true;
}

// True means that a directory was chosen, even if it could not be entered; the failure has then
// been shown and the caller need only refresh its path.
bool BrowseAndEnter(HWND dialog) {
  std::string chosen;
  if (!ChooseTargetDirectory(dialog, chosen)) return false;
  if (ChangeToDirectory(chosen.c_str()) != 0)
    ShowMessage(dialog, WithArgument(kTextCannotEnterTarget, chosen).c_str(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// An empty result has already been reported to the user, so callers simply return and leave the
// dialog open.
std::vector<std::string> ChosenNames(HWND dialog) {
  std::vector<std::string> names = ListTexts(GetDlgItem(dialog, IDC_PICK_CHOSEN));
  if (names.empty()) ShowStringMessage(dialog, kStringNothingChosen);
  return names;
}

// A selected first row lets the Select button work at once. LB_SETSEL applies to
// multiple-selection lists.
void SelectFirstRow(HWND list) {
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) SendMessage(list, LB_SETSEL, TRUE, 0);
}

void ShowCurrentPath(HWND dialog) { SetDlgItemText(dialog, IDC_PICK_PATH, CurrentDosDirectory().c_str()); }

void ListDirectoryFiles(HWND list, const std::string& mask) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // Attribute 0 lists ordinary files only, without subdirectories, drives, hidden or system files.
  // A mask with no path is matched in the current directory.
  SendMessage(list, LB_DIR, 0, reinterpret_cast<LPARAM>(mask.c_str()));
  SelectFirstRow(list);
}

bool ListArchiveMembers(HWND list, const std::string& archive, int kind, const std::string& mask) {
  CatalogueSink sink;
  sink.kind = SinkKind::ArchivePane;
  // Member rows carry the stored name as their second field; comment, directory and volume
  // label rows have no fields.
  auto add = [list](std::string_view row) {
    if (row.find('\t') != std::string_view::npos) AddRow(list, std::string(RowStoredName(row)));
  };
  sink.addRow = add;
  // First rows pass through the same filter and are added like the others, with no special place.
  sink.insertFirstRow = add;
  sink.clearRows = [list] { SendMessage(list, LB_RESETCONTENT, 0, 0); };
  HWND dialog = GetParent(list);
  // Messages from the catalogue reader are owned by the dialog around the list. An icon of 0
  // becomes the exclamation mark.
  sink.report = [dialog](int id, std::string_view argument, unsigned icon) {
    ShowMessage(dialog, StringMessage(id, argument).c_str(), kTextCaption, MB_OK | (icon ? icon : MB_ICONEXCLAMATION));
  };
  // Cleared before reading, so a failed read does not leave an earlier archive's members on offer.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  int result = ReadArchiveCatalogueFile(kind, archive, sink, mask);
  SelectFirstRow(list);
  return result >= 0;
}
