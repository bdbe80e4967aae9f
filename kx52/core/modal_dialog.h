// Running the program's modal dialogs: string 101 with the template's name when one cannot be made,
// and the buttons of dialogs that only show something.
#pragma once

#include <string>
#include <string_view>

#include "kx52/core/messages.h"
#include "platform/user.h"

// DialogBoxParam with the template `name`; its result, -1 after string 101 was shown.
int RunModalDialog(HWND owner, LPCSTR name, DLGPROC proc, LPARAM param);

// The text of a window or of a dialog's control, whole.
std::string WholeWindowText(HWND window);
std::string DialogItemText(HWND dialog, int id);
// What a field gives (`text`, a DOS path unless `what` says otherwise) is longer than the system
// takes: true after the message of RefuseOverlongPath or RefuseOverlongText, the focus put back on
// the field, its text whole.
bool RefuseOverlongField(HWND dialog, int id, std::string_view text, LongText what = LongText::Path);

// F1 in any of the program's dialogs presses its Help button (id 374), from start-up to the end.
void InstallDialogHelpKey();
void RemoveDialogHelpKey();

// Opens the help file at `helpContext` for the dialog's Help button.
void OpenDialogHelp(HWND dialog, int helpContext);

// Ends the dialog with `result` (IDOK or IDCANCEL), dialogCancelled telling which.
void FinishDialog(HWND dialog, int result);

// Cancel ends the dialog (dialogCancelled set); the Help button (id 374) opens the help file at
// `helpContext`. TRUE when the command was one of them.
BOOL CancelOrHelpCommand(HWND dialog, WPARAM wParam, int helpContext);

// OK and Cancel end the dialog (dialogCancelled set for Cancel); the Help button (id 374) opens the
// help file at `helpContext`. TRUE when the command was one of them.
BOOL ViewerDialogCommand(HWND dialog, WPARAM wParam, int helpContext);
