// The "Select Default Zip/Unzip" dialog (command 1053): the internal engines or DOS PKZIP.
#pragma once

#include "platform/windef.h"

BOOL CALLBACK CHOOSEZIPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DefaultZipDialog(HWND owner);
// Zip Options (1023, Express 4039) holds PKZIP's own switches: enabled only while PKZIP is chosen.
void EnableZipOptions(bool usePkzip);
