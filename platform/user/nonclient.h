// The non-client area: frames, captions, menu bar and scroll bar space, hit testing, moving.
#pragma once

#include "platform/user.h"

namespace kx {

// The client rectangle for a window rectangle (both in the same coordinates).
RECT clientFromWindow(HWND hwnd, const RECT& windowRect);
int hitTest(HWND hwnd, POINT screen);
void paintNonClient(HWND hwnd);
// A minimised window with an icon is painted here instead of by its procedure; false when the
// window is not minimised or has no icon to show.
bool paintMinimised(HWND hwnd);
// Follows the mouse while the user drags a caption or a frame edge.
void trackMoveOrSize(HWND hwnd, int hit, POINT start);

}  // namespace kx
