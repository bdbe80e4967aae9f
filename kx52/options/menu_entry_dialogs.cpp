/*
 * Edits the numbered entries behind the Applications and Macros menus, with one set of functions
 * driven by an EntryDialog record for each dialog. Add, Remove and Update write to the settings at
 * once and keep the list box in step, one row for each entry. Rows carry only their text, so
 * EntryOfRow finds the number behind a row again whenever it is needed. The menu itself changes
 * only in Done, which rebuilds it from the list.
 */
#include "kx52/options/menu_entry_dialogs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kx52/core/busy.h"
#include "kx52/core/centre_dialog.h"
#include "kx52/core/dispatch.h"
#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/options/dialog_fields.h"
#include "platform/user.h"

namespace {

constexpr int kMenuTextChars = 64;
constexpr int kNeedMenuText = 3016;
constexpr int kNeedProgram = 3017;
constexpr int kApplicationsFull = 3067;

// What tells the two dialogs apart: their entries, controls, help and result.
struct EntryDialog {
  const MenuEntryKeys& keys;
  bool applications;
  int list, text, program, parameters;
  int runMinimized;  // the check box, 0 when the dialog has none
  // The aliases let a second id do the same work: IDOK adds an entry and IDCANCEL counts as Done.
  // Cancelling therefore undoes nothing, as the edits are already in the settings, and it still
  // rebuilds the menu.
  int add, addAlias, remove, update, done, doneAlias;
  int helpContext;
  int result;
};

// The values are matched to the fields by position, so a field added to EntryDialog must be added
// at the same place in both records.
const EntryDialog kApplicationsDialog{kApplicationEntries, true, 261, 263, 262, 264, 267, IDOK, IDOK, 265,
                                      266, IDCANCEL, IDCANCEL, 7013, 1};
const EntryDialog kMacrosDialog{kMacroEntries, false, 322, 317, 318, 320, 0, 323, IDOK, 325,
                                326, 324, IDCANCEL, 7014, 2};

std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
    rows.push_back(ListItemText(list, i));
  return rows;
}

// The entry a row stands for: rows of one text stand, in list order, for the entries of that text
// in number order, so that two entries with one text each keep their own program. 0 when none.
int EntryOfRow(const EntryDialog& d, const std::vector<std::string>& rows, int index) {
  int before = 0;
  for (int i = 0; i < index; ++i) before += rows[static_cast<size_t>(i)] == rows[static_cast<size_t>(index)];
  for (int n = 1; n <= d.keys.count; ++n)
    if (ReadMenuEntry(d.keys, n).text == rows[static_cast<size_t>(index)] && before-- == 0) return n;
  return 0;
}

void ClearFields(HWND dialog, const EntryDialog& d) {
  for (int id : {d.text, d.program, d.parameters}) SetDlgItemText(dialog, id, "");
  if (d.runMinimized) CheckDlgButton(dialog, d.runMinimized, BST_UNCHECKED);
}

// An index outside the list, such as the -1 of no selection, leaves the fields as they are.
void LoadRow(HWND dialog, const EntryDialog& d, int index) {
  HWND list = GetDlgItem(dialog, d.list);
  std::vector<std::string> rows = Rows(list);
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  int n = EntryOfRow(d, rows, index);
  if (!n) return;
  MenuEntry entry = ReadMenuEntry(d.keys, n);
  SetDlgItemText(dialog, d.text, entry.text.c_str());
  SetDlgItemText(dialog, d.program, entry.program.c_str());
  SetDlgItemText(dialog, d.parameters, entry.parameters.c_str());
  // Any text in the flag means minimized; only an empty one means a normal start.
  if (d.runMinimized) CheckDlgButton(dialog, d.runMinimized, entry.runMinimized.empty() ? BST_UNCHECKED : BST_CHECKED);
}

void Open(HWND dialog, const EntryDialog& d) {
  dialogCancelled = 0;
  if (!d.applications) CentreDialog(dialog);
  LimitField(dialog, d.text, kMenuTextChars);
  HWND list = GetDlgItem(dialog, d.list);
  for (int n = 1; n <= d.keys.count; ++n) {
    std::string text = ReadMenuEntry(d.keys, n).text;
    // Entries without text are free numbers and get no row.
    if (!text.empty()) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
    SendMessage(list, LB_SETCURSEL, 0, 0);
    LoadRow(dialog, d, 0);
  }
}

// The fields as an entry of number n; false (its message shown) when the text or program is empty.
bool FieldsEntry(HWND dialog, const EntryDialog& d, int n, MenuEntry& entry) {
  entry.text = DialogItemText(dialog, d.text);
  entry.program = DialogItemText(dialog, d.program);
  entry.parameters = DialogItemText(dialog, d.parameters);
  if (entry.text.empty()) {
    ShowStringMessage(dialog, kNeedMenuText);
    return false;
  }
  if (entry.program.empty()) {
    ShowStringMessage(dialog, kNeedProgram);
    return false;
  }
  if (RefuseOverlongField(dialog, d.program, entry.program) ||
      RefuseOverlongField(dialog, d.parameters, entry.parameters, LongText::Parameters))
    return false;
  const bool minimised = d.runMinimized && IsDlgButtonChecked(dialog, d.runMinimized) == BST_CHECKED;
  // The flag's value is the entry's own key name.
  char key[32] = "";
  // The key is built from the number being written, so `n` must be the entry's own number. Without
  // the check mark it stays empty.
  if (minimised) std::snprintf(key, sizeof key, d.keys.keyFormat, n);
  entry.runMinimized = key;
  return true;
}

// A number is free when its entry has no text, and the lowest free one is taken: with 1 and 3 in
// use, the new entry becomes 2.
void Add(HWND dialog, const EntryDialog& d) {
  int free = 0;
  for (int n = 1; n <= d.keys.count && !free; ++n)
    if (ReadMenuEntry(d.keys, n).text.empty()) free = n;
  if (!free) {
    if (d.applications)
      ShowMessage(dialog, StringMessage(kApplicationsFull, std::to_string(d.keys.count)).c_str(), kTextCaption, MB_OK);
    else
      ShowMessage(dialog, kTextMacrosFull, kTextCaption, MB_OK);
    ClearFields(dialog, d);
    return;
  }
  MenuEntry entry;
  if (!FieldsEntry(dialog, d, free, entry)) return;
  // Written only after FieldsEntry accepts, so a refusal leaves the settings, the list and the
  // typed fields alone.
  WriteMenuEntry(d.keys, free, entry);
  SendDlgItemMessage(dialog, d.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
  ClearFields(dialog, d);
}

// Every row that shows `text` leaves the list.
void RemoveRows(HWND list, const std::string& text) {
  std::vector<std::string> rows = Rows(list);
  // Runs from the bottom, because deleting a row moves the later ones up. For A, B, A it deletes
  // row 2 and then row 0; from the top, the second index would be out of date.
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
    if (rows[static_cast<size_t>(i)] == text) SendMessage(list, LB_DELETESTRING, i, 0);
}

// The selected row's text; false when no row is selected.
bool SelectedText(HWND list, std::string& text) {
  int index = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (index < 0) return false;
  text = Rows(list)[static_cast<size_t>(index)];
  return true;
}

// Clears every entry that has the selected text, not just the one behind the row, and then drops
// all rows of that text, so rows and entries still pair up. Writing an empty MenuEntry frees the
// number for Add.
void Remove(HWND dialog, const EntryDialog& d) {
  HWND list = GetDlgItem(dialog, d.list);
  std::string text;
  if (!SelectedText(list, text)) return;
  for (int n = 1; n <= d.keys.count; ++n)
    if (ReadMenuEntry(d.keys, n).text == text) WriteMenuEntry(d.keys, n, MenuEntry{});
  RemoveRows(list, text);
}

// Gives the typed fields to every entry that has the selected text, so entries that shared a text
// become alike. `added` gets one row for each entry written, which keeps the count of rows equal
// to the count of entries.
void Update(HWND dialog, const EntryDialog& d) {
  HWND list = GetDlgItem(dialog, d.list);
  std::string text;
  if (!SelectedText(list, text)) return;
  std::vector<std::string> added;
  for (int n = 1; n <= d.keys.count; ++n) {
    if (ReadMenuEntry(d.keys, n).text != text) continue;
    MenuEntry entry;
    if (!FieldsEntry(dialog, d, n, entry)) break;
    WriteMenuEntry(d.keys, n, entry);
    added.push_back(entry.text);
  }
  // Nothing was written, because no entry matched or the fields were refused: the list and the
  // fields stay as they are.
  if (added.empty()) return;
  RemoveRows(list, text);
  for (const std::string& row : added) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  ClearFields(dialog, d);
}

// The menu from the list, in list order.
void Done(HWND dialog, const EntryDialog& d) {
  BeginBusy();
  if (HMENU submenu = UserSubmenu(Frame.managerMenu, d.applications)) {
    while (GetMenuItemCount(submenu) > 0) DeleteMenu(submenu, 0, MF_BYPOSITION);
    std::vector<std::string> rows = Rows(GetDlgItem(dialog, d.list));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (int n = EntryOfRow(d, rows, i))
        AppendMenu(submenu, MF_STRING, d.keys.firstCommand + n - 1, rows[static_cast<size_t>(i)].c_str());
  }
  if (frameWindow) DrawMenuBar(frameWindow);
  EndBusy();
  dialogCancelled = 0;
  EndDialog(dialog, d.result);
}

BOOL EntryDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const EntryDialog& d) {
  if (message == WM_INITDIALOG) {
    Open(dialog, d);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  // The list's own notifications end here; a selection change loads the newly selected row. The
  // notification code is read from the high word of lParam, as 16-bit Windows packs it.
  if (id == d.list) {
    if (HIWORD(lParam) == LBN_SELCHANGE)
      LoadRow(dialog, d, static_cast<int>(SendDlgItemMessage(dialog, d.list, LB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  if (id == d.add || id == d.addAlias) Add(dialog, d);
  else if (id == d.remove) Remove(dialog, d);
  else if (id == d.update) Update(dialog, d);
  else if (id == d.done || id == d.doneAlias) Done(dialog, d);
  else return CancelOrHelpCommand(dialog, wParam, d.helpContext);
  return TRUE;
}

}  // namespace

BOOL CALLBACK KX4_LAUNCHMENUDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return EntryDialogMessage(dialog, message, wParam, lParam, kApplicationsDialog);
}

BOOL CALLBACK KX4_MACROSMENUDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return EntryDialogMessage(dialog, message, wParam, lParam, kMacrosDialog);
}

void ApplicationsDialog(HWND owner) { RunModalDialog(owner, "APPLICATIONS", KX4_LAUNCHMENUDLGPROC, 0); }
void MacrosDialog(HWND owner) { RunModalDialog(owner, "MACROS", KX4_MACROSMENUDLGPROC, 0); }
