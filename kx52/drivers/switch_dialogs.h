// The dialogs that edit the switch settings: ZIP switches (command 978), ARJ switches (977), the
// path storage they both reach, and the DOS PKZIP options (1023). Each writes its keys at its OK.
#pragma once

#include "platform/windef.h"

void ZipSwitchesDialog(HWND owner);
void ArjSwitchesDialog(HWND owner);
// The choice is kept as pending until a switches dialog's OK applies it.
void PathStorageDialog(HWND owner);
void ZipOptionsDialog(HWND owner);
