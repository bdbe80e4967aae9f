// The Fonts command (969): the list font chosen in the common font dialog, written to the settings
// and given at once to every pane list, strip and status pane.
#pragma once

#include "platform/windef.h"

void FontsCommand(HWND frame);
// Makes `font` the list font: every archive window's lists and strips and the status panes take it,
// the rows take its height and the frame and its windows are laid out again. The old list font is
// deleted only after no window holds it.
void ApplyListFont(HWND frame, HFONT font);
