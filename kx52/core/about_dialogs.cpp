/*
 * Runs two modal dialogs whose procedures centre the window on WM_INITDIALOG and hand WM_COMMAND,
 * each with its own help context, to the shared ViewerDialogCommand. The About procedure also
 * answers WM_PAINT, drawing a bitmap resource over one of its controls.
 */
#include "kx52/core/about_dialogs.h"

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/pictures.h"
#include "platform/user.h"

namespace {

constexpr int kAboutHelpContext = 7080;
constexpr int kTechSupportHelpContext = 7010;
constexpr char kAboutPicture[] = "426";

// The picture control paints nothing itself: the dialog draws the bitmap over it after its own
// background.
void PaintPicture(HWND dialog) {
  // This pair validates the dialog's update region. Without it Windows would keep sending
  // WM_PAINT, since the TRUE returned for the message skips the default handling.
  PAINTSTRUCT ps;
  BeginPaint(dialog, &ps);
  EndPaint(dialog, &ps);
  HWND control = GetDlgItem(dialog, IDC_ABOUT_PICTURE);
  if (!control) return;
  RECT area;
  GetClientRect(control, &area);
  // The control's own DC shares its origin with the client rectangle, which starts at 0,0.
  HDC dc = GetDC(control);
  PaintBitmapResource(dc, kAboutPicture, area);
  ReleaseDC(control, dc);
}

BOOL CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: CentreDialog(dialog); return TRUE;
    case WM_PAINT: PaintPicture(dialog); return TRUE;
    case WM_COMMAND: return ViewerDialogCommand(dialog, wParam, kAboutHelpContext);
    default: return FALSE;
  }
}

BOOL CALLBACK TECHSUPPORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: CentreDialog(dialog); return TRUE;
    case WM_COMMAND: return ViewerDialogCommand(dialog, wParam, kTechSupportHelpContext);
    default: return FALSE;
  }
}

}  // namespace

void AboutCommand(HWND frame) { RunModalDialog(frame, "ABOUTBOX", ABOUTDLGPROC, 0); }

void TechSupportCommand(HWND frame) { RunModalDialog(frame, "TechSprt", TECHSUPPORTDLGPROC, 0); }
