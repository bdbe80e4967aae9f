// The window tree inside the platform: classes, windows, geometry and the shared USER state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/user.h"

namespace kx {

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;
  std::vector<BYTE> extra;
  bool system = false;
};

struct Window {
  HWND handle = 0;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = 0;  // children only
  HWND owner = 0;   // top-level windows only
  std::vector<HWND> children;  // z-order, topmost first
  int id = 0;
  HMENU menu = 0;
  HINSTANCE instance = 0;
  RECT rect{0, 0, 0, 0};    // window rectangle in the parent's client coordinates (screen for top)
  RECT client{0, 0, 0, 0};  // client rectangle relative to the window rectangle's corner
  RECT restored{0, 0, 0, 0};  // the normal placement while minimised or maximised
  std::vector<BYTE> extra;
  std::map<std::string, HANDLE> props;
  Region update;  // invalid part of the client area, client coordinates
  bool erase = false;
  bool ncDirty = false;
  bool redraw = true;
  bool ncActive = false;
  bool destroying = false;
  bool surfaceDirty = false;
  Surface surface;  // top-level windows only
  void* backendData = nullptr;
};

struct UserState {
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
  std::vector<HWND> topLevels;  // z-order, topmost first
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  HCURSOR cursor = 0;
  int cursorShow = 0;
};

UserState& userState();
Window* window(HWND hwnd);
HWND topLevelOf(HWND hwnd);
bool isChildWindow(const Window& w);
bool visibleChain(HWND hwnd);  // the window and all its ancestors are visible
// Visible and not inside a minimised window, whose children are hidden by its icon.
bool shownChild(const Window& child);
// The icon a minimised window shows: its class's, else its top-level window's class's.
HICON iconOf(HWND hwnd);
bool enabledChain(HWND hwnd);
// The program's own window under a screen point (WindowFromPoint also finds other programs').
HWND ownWindowFromPoint(POINT screen);

// Geometry in the top-level window's surface coordinates.
RECT windowRectInTop(HWND hwnd);
RECT clientRectInTop(HWND hwnd);
POINT topOrigin(HWND top);  // the top-level window's corner on the screen
// What of a window can be drawn on, in surface coordinates, honouring clip styles.
Region visibleRegion(HWND hwnd, bool clientOnly);

// Painting state, shared by the window manager, the queue and the back ends.
void invalidate(HWND hwnd, const RECT* clientRect, bool erase, bool children);
void exposeInParent(HWND hwnd, const RECT& rectInParent);
bool needsPaint(const Window& w);
HWND findWindowToPaint();
void windowSurfaceTouched(HWND hwnd);
void recalcClient(HWND hwnd);
// The caret goes with the window that owns it.
void caretWindowGone(HWND hwnd);

// Non-client parts drawn by other modules (menu bar, window scroll bars); set at start-up.
struct NonClientHooks {
  int (*menuBarHeight)(HWND hwnd, int width) = nullptr;
  void (*paintMenuBar)(HWND hwnd, HDC windowDC, const RECT& bar) = nullptr;
  void (*paintScrollBars)(HWND hwnd, HDC windowDC) = nullptr;
  // The menu named by a window class (a name, or "#" and a number).
  HMENU (*loadClassMenu)(HINSTANCE inst, const std::string& name) = nullptr;
  // Menus and window scroll bars follow the mouse and keys in loops of their own.
  void (*menuCommand)(HWND hwnd, WPARAM sysCommand, LPARAM lParam) = nullptr;
  void (*trackScrollBar)(HWND hwnd, int bar, POINT screen) = nullptr;
};
NonClientHooks& nonClientHooks();

std::string lowerName(const char* s);

}  // namespace kx
