/*
 * Registers a window class, shows one centred pop-up of it and removes both again, with helpers
 * for buttons and mouse points.
 */
#include "engines/dll/popup.h"

#include "platform/gdi.h"

namespace kxengine {

HWND OpenPopup(const char* className, WNDPROC proc, const char* caption, int width, int height,
               HWND owner) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = className;
  RegisterClass(&wc);
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND hwnd = CreateWindow(className, caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, width,
                           height, owner, 0, 0, nullptr);
  if (!hwnd) UnregisterClass(className, 0);
  return hwnd;
}

void ClosePopup(HWND hwnd, const char* className) {
  if (hwnd) DestroyWindow(hwnd);
  // Comes after DestroyWindow, because a class that still has a window cannot be unregistered.
  UnregisterClass(className, 0);
}

void DrawButtonFace(HDC dc, RECT rect, const char* label) {
  FrameRect(dc, &rect, HBRUSH(GetStockObject(BLACK_BRUSH)));
  DrawText(dc, label, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// The casts to short keep positions left of or above the client area negative: 0xFFFF becomes -1.
POINT MousePoint(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

}  // namespace kxengine
