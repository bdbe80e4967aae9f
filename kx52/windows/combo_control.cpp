#include "kx52/windows/combo_control.h"

#include "kx52/bars/bars.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/records.h"
#include "kx52/windows/archive_window.h"
#include "platform/user.h"

namespace {

// Tab leaves the selector: Shift+Tab back to the active archive window's lists, Tab on to the
// drive bar, or to the archive window when the drive bar is hidden.
void TabFromCombo() {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  if (shift) {
    if (activeChild && IsWindowVisible(activeChild)) PostMessage(activeChild, WM_COMMAND, CMD_TAKE_FOCUS, MAKELPARAM(0, 1));
  } else if (drivebarWindow && IsWindowVisible(drivebarWindow)) {
    PostMessage(drivebarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
  } else if (activeChild) {
    PostMessage(activeChild, WM_COMMAND, CMD_TAKE_FOCUS, MAKELPARAM(0, 0));
  }
}

}  // namespace

WNDPROC systemComboProc = DefWindowProc;

LRESULT CALLBACK KXCOMBOPROC(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: ShowStatusString(2000); break;
    case WM_KEYUP:
      if (wParam == VK_TAB) TabFromCombo();
      break;
  }
  return CallWindowProc(systemComboProc, combo, message, wParam, lParam);
}
