// The frame window: its class, its procedure, the state it shares with the windows it holds, and
// its layout.
#pragma once

#include <string_view>

#include "platform/windef.h"

constexpr char kFrameClass[] = "Kestrix5";
constexpr char kArchiveWindowClass[] = "MDICHILD";
constexpr int kMdiClientId = 188;
constexpr UINT kFirstMdiChildId = 5100;
// A second start hands its command line to the running copy with this message.
constexpr UINT KXM_OPENCOMMANDLINE = 1154;

// What the frame made at start-up and the windows it holds read.
struct FrameRecord {
  HINSTANCE instance;
  HMENU managerMenu, expressMenu;
  HACCEL managerAccelerators, expressAccelerators, currentAccelerators;
  HFONT listFont, headerFont;
  int lineHeight;  // list font height plus external leading
  int charWidth;
  bool toolbarOn, drivebarOn;
  WORD helpContext;  // set by menu selections, used by F1
};
extern FrameRecord Frame;

LRESULT CALLBACK KX4MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the frame class; false when it fails.
bool RegisterFrameClass(HINSTANCE instance);

// The WM_CREATE steps of the frame; false when start-up ends through WM_CLOSE.
bool CreateFrame(HWND frame, HINSTANCE instance);
// The frame layout for a client area of width x height.
void LayoutFrame(HWND frame, int width, int height);
// Opens the archive a command line names (at start-up, forwarded or dropped); `forwarded` also
// takes "*.A0?" and shows nothing for a name of another kind.
void OpenCommandLine(std::string_view commandLine, bool forwarded);
// Opens the archive windows the settings file saved at the last close (sections window1 to 32).
void ReopenSavedWindows();
// WM_CLOSE: saves the windows and the placement, destroys the archive windows. False when closing
// is refused.
bool CloseFrame(HWND frame);
void DestroyFrame(HWND frame);

// Opens the help file at the current context.
void ShowContextHelp(HWND owner);
