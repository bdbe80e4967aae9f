// The two bars under the menu: their window classes and their creation with the frame.
#include "kx52/bars/bars.h"

#include "kx52/bars/drive_bar.h"
#include "kx52/bars/toolbar.h"
#include "platform/user.h"

HWND toolbarWindow;
HWND drivebarWindow;

namespace {

constexpr int kToolbarWords = 32;
constexpr int kDrivebarWords = 8;  // the marked button

bool RegisterBar(HINSTANCE instance, const char* name, WNDPROC proc, int words, HBRUSH background) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = words;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

HWND CreateBar(HWND frame, HINSTANCE instance, const char* name, int id) {
  return CreateWindow(name, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                      static_cast<HMENU>(id), instance, nullptr);
}

}  // namespace

bool RegisterBarClasses(HINSTANCE instance) {
  // Both in the button face, so the strip right of the last drive button matches the toolbar.
  const HBRUSH face = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  return RegisterBar(instance, kToolbarClass, TOOLBARPROC, kToolbarWords, face) &&
         RegisterBar(instance, kDrivebarClass, DRIVEBARWNDPROC, kDrivebarWords, face) &&
         RegisterDriveButtonClass(instance);
}

void CreateBars(HWND frame, HINSTANCE instance) {
  toolbarWindow = CreateBar(frame, instance, kToolbarClass, kToolbarId);
  drivebarWindow = CreateBar(frame, instance, kDrivebarClass, kDrivebarId);
}
