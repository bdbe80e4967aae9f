// The strips over the panes (kxstatic): the archive pane's column titles, which follow the list's
// horizontal scroll, and the directory pane's title.
#pragma once

#include "platform/windef.h"

// How far the titles move left: the part of the list's extent hidden at scroll position
// `position` of `maxScroll`; 0 when the list cannot scroll.
int HeaderOffset(int extent, int clientWidth, int position, int maxScroll);

// The system static's procedure, behind KXSTATICPROC (set when kxstatic is registered).
extern WNDPROC systemStaticProc;

LRESULT CALLBACK KXSTATICPROC(HWND strip, UINT message, WPARAM wParam, LPARAM lParam);
