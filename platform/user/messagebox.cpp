// Message boxes: shown by the back end (a real box on the display, recorded and answered by the
// test on the headless back end).
#include "platform/backend/backend.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace kx {

int defaultMessageBoxAnswer(UINT flags) {
  static const int buttons[6][3] = {{IDOK, 0, 0},          {IDOK, IDCANCEL, 0},
                                    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                    {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0}};
  UINT type = flags & MB_TYPEMASK;
  if (type > 5) type = 0;
  UINT def = (flags & MB_DEFMASK) >> 8;
  if (def > 2 || buttons[type][def] == 0) def = 0;
  return buttons[type][def];
}

}  // namespace kx

using namespace kx;

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  if ((flags & MB_TYPEMASK) > MB_RETRYCANCEL) return 0;
  HWND focus = GetFocus();
  if (GetCapture()) ReleaseCapture();
  // Tests answer boxes on the headless back end; a person gets a box drawn by the platform.
  int answer = backend().headless() ? backend().messageBox(owner, text ? text : "", caption ? caption : "Error", flags)
                                    : showMessageBoxDialog(owner, text, caption ? caption : "Error", flags);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return answer;
}
