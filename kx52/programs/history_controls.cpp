/*
 * Refills a list box or combo box from a stored history. Emptying a combo box also clears its edit
 * text, so FillHistory reads that text first and, when no entry is preferred, adds it back as a
 * row to select.
 */
#include "kx52/programs/history_controls.h"

#include <string>

#include "kx52/core/letter_case.h"
#include "kx52/core/modal_dialog.h"
#include "platform/user.h"

void FillHistory(const HistoryList& list, HWND control) {
  if (!list.section || !*list.section || !IsWindow(control)) return;
  const LRESULT kind = SendMessage(control, WM_KXQUERYKIND, 0, 0);
  if (kind != KXKIND_LISTBOX && kind != KXKIND_COMBOBOX) return;
  const bool combo = kind == KXKIND_COMBOBOX;
  const std::string remembered = combo ? WholeWindowText(control) : std::string();
  SendMessage(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  for (const std::string& entry : ReadHistory(list))
    SendMessage(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  if (!combo) return;
  const std::string preferred = UpperCase(PreferredHistoryEntry(list));
  LRESULT index = CB_ERR;
  // A start of -1 searches the whole list, and the match ignores case, so the upper-cased text
  // still finds its row.
  if (!preferred.empty())
    index = SendMessage(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(preferred.c_str()));
  else if (!remembered.empty())
    index = SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(remembered.c_str()));
  if (index >= 0) SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
