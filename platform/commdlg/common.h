// What the common dialogs share: the last error, their templates, and their hooks.
#pragma once

#include <string>

#include "platform/commdlg.h"

namespace kx {

void setCommonDialogError(DWORD error);
// Runs a dialog from the text of its template (the resource format) as a modal dialog.
int runCommonDialog(const char* templateText, HWND owner, DLGPROC proc, void* data);
// The data given to runCommonDialog, for the dialog's procedure.
void* commonDialogData(HWND dialog);
// Offers a message to the program's hook first; true when the hook took it.
bool hookTakes(UINT(CALLBACK* hook)(HWND, UINT, WPARAM, LPARAM), HWND dialog, UINT msg, WPARAM wParam,
               LPARAM lParam);
std::string itemText(HWND dialog, int id);

}  // namespace kx
