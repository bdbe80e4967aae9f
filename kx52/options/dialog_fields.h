// Small helpers the option dialogs share: a list's rows, field limits, and where their messages go.
#pragma once

#include <string>

#include "platform/windef.h"

// The text of row `index` of a list box; empty for a row it does not have.
std::string ListItemText(HWND list, int index);
// Limits the edit `id` to `chars` characters.
void LimitField(HWND dialog, int id, int chars);
// The owner of an option dialog's messages: the active archive window, or the frame.
HWND MessageOwner();
