/*
 * Selects or deselects list rows by file masks typed into a dialog. The command opens the dialog
 * only if there is a list to work on, and the dialog procedure looks that list up again when a
 * button is pressed. SelectRowsByType splits the text into masks, sets the matching rows and then
 * reports a single selection change to the list's parent.
 */
#include "kx52/windows/select_by_type.h"

#include "kx52/catalogue/rows.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_control.h"
#include "platform/user.h"

namespace {

constexpr int kHelpContext = 7066;

// The remembered focus list may be unset or already destroyed; the directory list then takes its
// place.
HWND FocusedList() {
  WindowSlot* slot = ActiveWindowSlot();
  if (!slot) return 0;
  return IsWindow(slot->focusList) ? slot->focusList : slot->directoryList;
}

}  // namespace

// " *.exe;; *.com" is cut into " *.exe", "" and " *.com" and gives "*.exe" and "*.com". An empty
// text gives no patterns, so no row changes.
std::vector<std::string> SelectionPatterns(std::string_view text) {
  std::vector<std::string> patterns;
  while (true) {
    size_t end = text.find(';');
    std::string_view part = text.substr(0, end);
    size_t start = part.find_first_not_of(' ');
    if (start != std::string_view::npos) patterns.emplace_back(part.substr(start));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return patterns;
}

void SelectRowsByType(HWND list, std::string_view text, bool select) {
  const std::vector<std::string> patterns = SelectionPatterns(text);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < count; ++i) {
    const std::string row = ListRowText(list, i);
    const std::string_view name = RowName(row);
    for (const std::string& pattern : patterns)
      if (MatchFileMask(name, pattern)) {
        // LB_SETSEL sends the parent no LBN_SELCHANGE, which is why one is sent by hand after the
        // loop.
        SendMessage(list, LB_SETSEL, select ? TRUE : FALSE, i);
        break;
      }
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  // The window's selection figures follow the new selection.
  if (HWND window = GetParent(list))
    SendMessage(window, WM_COMMAND, GetDlgCtrlID(list), MAKELPARAM(list, LBN_SELCHANGE));
}

BOOL CALLBACK SELBYTYPEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    // The patterns are matched as typed, however many: the field takes them whole.
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_SELTYPE_SELECT:
        case IDC_SELTYPE_DESELECT: {
          std::string text = DialogItemText(dialog, IDC_SELTYPE_TEXT);
          // Enter arrives as IDOK and selects, as the Select button does.
          if (HWND list = FocusedList()) SelectRowsByType(list, text, LOWORD(wParam) != IDC_SELTYPE_DESELECT);
          FinishDialog(dialog, IDOK);
          return TRUE;
        }
        default: return CancelOrHelpCommand(dialog, wParam, kHelpContext);
      }
      break;
  }
  return FALSE;
}

void SelectFilesCommand(HWND owner) {
  if (!FocusedList()) return;
  RunModalDialog(owner, "SelByType", SELBYTYPEDLGPROC, 0);
}
