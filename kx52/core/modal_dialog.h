// Running the program's modal dialogs: string 101 with the template's name when one cannot be made,
// and the buttons of dialogs that only show something.
#pragma once

#include "platform/user.h"

// DialogBoxParam with the template `name`; its result, -1 after string 101 was shown.
int RunModalDialog(HWND owner, LPCSTR name, DLGPROC proc, LPARAM param);

// OK and Cancel end the dialog (dialogCancelled set for Cancel); the Help button (id 374) opens the
// help file at `helpContext`. TRUE when the command was one of them.
BOOL ViewerDialogCommand(HWND dialog, WPARAM wParam, int helpContext);
