// The Help menu's own dialogs: About, with the program's picture, and Obtaining Tech Support.
#pragma once

#include "platform/windef.h"

// The control of the About dialog that the picture is drawn into.
constexpr int IDC_ABOUT_PICTURE = 426;

void AboutCommand(HWND frame);
void TechSupportCommand(HWND frame);
