// The engine libraries' pop-up windows: registered for one use, since the library is unloaded
// after each call and a class must not outlive its window procedure.
#pragma once

#include "platform/user.h"

namespace kxengine {

// Registers `className` with `proc` and creates a captioned pop-up of that class, centred on the
// screen and owned by `owner`; 0 when it cannot be made.
HWND OpenPopup(const char* className, WNDPROC proc, const char* caption, int width, int height,
               HWND owner);
// Destroys the pop-up and unregisters its class.
void ClosePopup(HWND hwnd, const char* className);

// A push button's face: a frame with its label centred.
void DrawButtonFace(HDC dc, RECT rect, const char* label);
// A point of a mouse message.
POINT MousePoint(LPARAM lParam);

}  // namespace kxengine
