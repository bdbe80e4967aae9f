/*
 * Reads list box rows, caps the length of edit fields and picks the owner window for messages.
 */
#include "kx52/options/dialog_fields.h"

#include "kx52/core/records.h"
#include "platform/user.h"

std::string ListItemText(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, index, 0);
  if (length < 0) return {};
  // One byte more than the text, for the terminator LB_GETTEXT writes; the resize below cuts it
  // off.
  std::string row(static_cast<size_t>(length) + 1, '\0');
  LRESULT n = SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(row.data()));
  row.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return row;
}

void LimitField(HWND dialog, int id, int chars) { SendDlgItemMessage(dialog, id, EM_LIMITTEXT, chars, 0); }

HWND MessageOwner() { return activeChild ? activeChild : frameWindow; }
