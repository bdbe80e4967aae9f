// Stand-ins for the windows of other programs that take dropped files: the program finds them with
// WindowFromPoint and posts them WM_DROPFILES as it would to a window of its own; the back end
// hands the files over to the program behind.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace kx {

// A stand-in at a screen rectangle (class "KxForeignWindow", WS_EX_ACCEPTFILES). It is none of the
// program's top-level windows: no enumeration, painting or input routing sees it.
HWND createForeignWindow(const RECT& screenRect);
void moveForeignWindow(HWND standIn, const RECT& screenRect);
bool isForeignWindow(HWND hwnd);

}  // namespace kx
