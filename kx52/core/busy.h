// The busy pointer: while a busy section is open the standard arrow cursor carries the hourglass's
// image, so every arrow pointer of the program is an hourglass under the same handle. Nested
// sections show one continuous hourglass; message boxes and dialogs show the arrow in between.
#pragma once

#include "platform/windef.h"

// Keeps a copy of the arrow's image as it is now (the frame's creation); false when no copy can
// be made. The busy operations take the copy themselves when it was not made before.
bool SaveArrowImage();
// Puts the saved arrow image back into the arrow cursor and frees the copies (the frame's
// destruction).
void RestoreArrowImage();

// Enter and leave a busy section; the new count, never below 0.
int BeginBusy();
int EndBusy();
// The arrow's own image now, the count untouched (before a box or a dialog).
void RestoreArrowNow();
// The hourglass image again when a busy section is open.
void ReapplyBusy();
int BusyCount();
