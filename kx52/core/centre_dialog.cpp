/*
 * Moves a window without resizing it: on a 640x480 screen, a 340x180 one lands at 150,100.
 */
#include "kx52/core/centre_dialog.h"

#include "platform/user.h"

void CentreDialog(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  MoveWindow(window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 3,
             width, height, TRUE);
}
