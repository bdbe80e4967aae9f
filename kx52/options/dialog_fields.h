// Small helpers the option dialogs share: the text of a dialog's field, and where their messages go.
#pragma once

#include <string>

#include "platform/windef.h"

// The whole text of the control `id` of `dialog`.
std::string FieldTextOf(HWND dialog, int id);
// The text of row `index` of a list box; empty for a row it does not have.
std::string ListItemText(HWND list, int index);
// Limits the edit `id` to `chars` characters.
void LimitField(HWND dialog, int id, int chars);
// The owner of an option dialog's messages: the active archive window, or the frame.
HWND MessageOwner();
