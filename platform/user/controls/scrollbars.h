// Scroll bars inside the platform: the bars of windows (WS_VSCROLL, WS_HSCROLL) and scroll bar
// controls share one look, one hit test and one tracking loop.
#pragma once

#include "platform/user.h"

namespace kx {

// The rectangle of a window's bar in window coordinates; false when the window has none.
bool windowScrollBarRect(HWND hwnd, int bar, RECT& rect);
// Paints the window's bars on a context over its whole window.
void paintWindowScrollBars(HWND hwnd, HDC windowDC);
// Follows the mouse pressed on a window's bar (screen point) until it is released, sending
// WM_VSCROLL or WM_HSCROLL to the window.
void trackWindowScrollBar(HWND hwnd, int bar, POINT screen);

}  // namespace kx
