// The toolbar and the drive bar: windows of their own classes laid out by the frame.
#pragma once

#include "platform/windef.h"

constexpr char kToolbarClass[] = "KXToolbar";
constexpr char kDrivebarClass[] = "KXButtonbar";
constexpr int kToolbarId = 192;
constexpr int kDrivebarId = 413;
constexpr int kBarHeight = 26;
// To the drive bar with a drive letter in wParam: marks that drive's button.
constexpr UINT KXM_MARKDRIVE = 1152;

extern HWND toolbarWindow;
extern HWND drivebarWindow;


// Registers KXToolbar (32 bytes of window words), KXButtonbar (the marked button), both on the
// button face, and the drive buttons' kxbutton.
bool RegisterBarClasses(HINSTANCE instance);
// Creates both bars as bordered children of the frame, shown.
void CreateBars(HWND frame, HINSTANCE instance);
