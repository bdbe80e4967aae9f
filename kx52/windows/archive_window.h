// Archive windows: the MDI children that show a directory pane beside an archive pane.
#pragma once

#include <string>

#include "platform/windef.h"

// What the open functions return when no window was made.
constexpr HWND kNoArchiveWindow = static_cast<HWND>(-1);
constexpr WPARAM CMD_TAKE_FOCUS = 402;
// To a source archive window: drop the list in lParam's low word on the window in its high word
// (0: the delete entry, as if on the trash can).
constexpr UINT KXM_DROP = 1074;
constexpr char kResizeClass[] = "KXResizebox";

LRESULT CALLBACK MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RESIZEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterArchiveWindowClass(HINSTANCE instance);
bool RegisterResizeClass(HINSTANCE instance);

// Opens a window for the archive at `path` (empty: untitled) of kind KIND_ZIP or KIND_ARJ. The
// path is lower-cased in place and emptied when the window is made. x, y, width and height may be
// CW_USEDEFAULT; style may hold WS_MINIMIZE or WS_MAXIMIZE; split 0 is the default.
HWND OpenArchiveWindow(char* path, int kind, const char* directoryMask, const char* archiveMask, LONG style,
                       int x, int y, int width, int height, int split);
// The same with no style, the default place and size and the default split.
HWND OpenArchiveWindowWithDefaults(char* path, int kind, const char* directoryMask, const char* archiveMask);

// The name, as the archive stores it, of the member last selected in an archive list.
const std::string& CurrentMemberName();
// The item height of the pane lists.
int ListItemHeight();
// Sends an archive window a WM_SIZE with its client size, keeping its state.
void RelayoutArchiveWindow(HWND window);
// Destroys every archive window, the busy pointer shown.
void DestroyArchiveWindows();
