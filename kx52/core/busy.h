// The busy pointer: nested busy sections show one continuous hourglass; message boxes and dialogs
// show a normal pointer in between.
#pragma once

#include "platform/windef.h"

// Enter and leave a busy section; the new count, never below 0.
int BeginBusy();
int EndBusy();
// The normal pointer now, the count untouched (before a box or a dialog).
void RestoreArrowNow();
// The hourglass again when a busy section is open.
void ReapplyBusy();
int BusyCount();
// For WM_SETCURSOR in the program's windows, so that the pointer stays an hourglass when messages
// are taken inside a busy section: shows it and returns TRUE (handled) while one is open, else FALSE.
BOOL KeepBusyPointer();
