// Messages between the platform's own controls (below WM_USER, in the system's range).
#pragma once

#include "platform/user.h"

// A list box that serves a combo box: wParam the combo box, which then receives the list's
// notifications and on whose behalf WM_DRAWITEM and WM_MEASUREITEM go to its parent.
#define KXLB_SETHOST 0x03B0
// The combo box's list was clicked or Enter was pressed in it: wParam TRUE to keep the choice.
#define KXCB_LISTDONE 0x03B1
// Clicks a button as the mouse would (the dialog manager's arrow keys and mnemonics).
#define KXBM_CLICK 0x03B2
