// Messages between the platform's own controls (below WM_USER, in the system's range).
#pragma once

#include "platform/user.h"

namespace kx {
// The combo box that the next list box made serves: it receives the list's notifications, and
// WM_MEASUREITEM and WM_DRAWITEM go to its parent on its behalf.
HWND& nextListHost();
}  // namespace kx

// The combo box's list was clicked or Enter was pressed in it: wParam TRUE to keep the choice.
#define KXCB_LISTDONE 0x03B1
// Clicks a button as the mouse would (the dialog manager's arrow keys and mnemonics).
#define KXBM_CLICK 0x03B2
