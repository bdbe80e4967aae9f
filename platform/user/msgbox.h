// Message boxes drawn by the platform: a dialog with the icon, the text and the buttons the
// flags ask for.
#pragma once

#include "platform/user.h"

namespace kx {

// Runs the box as a modal dialog and returns the button pressed.
int showMessageBoxDialog(HWND owner, const char* text, const char* caption, UINT flags);
// The same box, shown without a loop of its own (for pictures of the screen); its buttons end it.
HWND createMessageBoxWindow(HWND owner, const char* text, const char* caption, UINT flags);

}  // namespace kx
