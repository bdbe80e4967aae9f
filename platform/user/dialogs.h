// The dialog manager's inside, for the platform's own dialogs (message boxes, common dialogs).
#pragma once

#include "platform/user.h"
#include "platform/user/dialog_template.h"

namespace kx {

// Makes a dialog from a template in memory; modal ones are shown by runModalDialog.
HWND createDialogFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM param, bool modal);
// Runs the modal loop of a dialog made with modal = true: its owner is disabled meanwhile.
// Returns the EndDialog result, or -1.
int runModalDialog(HWND dialog, HWND owner, int filterCode = MSGF_DIALOGBOX);
bool loadDialogTemplate(LPCSTR name, DialogTemplate& t);

}  // namespace kx
