// The two bars under the menu. Their buttons and drive entries come with their own code; here they
// are panels that take their place in the frame and send the pointer's status back to "Ready".
#include "kx52/bars/bars.h"

#include "kx52/bars/status_bar.h"
#include "platform/user.h"

HWND toolbarWindow;
HWND drivebarWindow;

namespace {

constexpr int kBarWords = 32;

LRESULT BarMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    ShowStatusString(2000);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

bool RegisterBar(HINSTANCE instance, const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kBarWords;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

HWND CreateBar(HWND frame, HINSTANCE instance, const char* name, int id) {
  return CreateWindow(name, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                      static_cast<HMENU>(id), instance, nullptr);
}

}  // namespace

LRESULT CALLBACK TOOLBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return BarMessage(window, message, wParam, lParam);
}

LRESULT CALLBACK DRIVEBARWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return BarMessage(window, message, wParam, lParam);
}

bool RegisterBarClasses(HINSTANCE instance) {
  return RegisterBar(instance, kToolbarClass, TOOLBARPROC) && RegisterBar(instance, kDrivebarClass, DRIVEBARWNDPROC);
}

void CreateBars(HWND frame, HINSTANCE instance) {
  toolbarWindow = CreateBar(frame, instance, kToolbarClass, kToolbarId);
  drivebarWindow = CreateBar(frame, instance, kDrivebarClass, kDrivebarId);
}
