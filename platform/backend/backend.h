// What the window manager asks of a display back end, and how a back end reports host events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user.h"

namespace kx {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  virtual bool headless() const = 0;
  // Milliseconds of the platform's clock.
  virtual uint64_t now() = 0;
  // Blocks until a host event, wake() or the timeout (< 0: no limit); the queue is empty.
  virtual void wait(int64_t timeoutMs) = 0;
  // Safe from any thread: ends a wait().
  virtual void wake() = 0;
  // Lets `ms` milliseconds of the platform's clock pass without taking input, and without using the
  // processor meanwhile.
  virtual void sleep(uint32_t ms) = 0;
  // Turns pending host events into input for the queue.
  virtual void poll() = 0;
  virtual void windowShown(HWND top, bool shown) = 0;
  virtual void windowMoved(HWND top) = 0;
  virtual void windowDestroyed(HWND top) = 0;
  virtual void windowTextChanged(HWND top) = 0;
  virtual void windowRaised(HWND top) = 0;
  // The top-level window's surface changed: show it.
  virtual void present(HWND top) = 0;
  virtual void setCursor(HCURSOR cursor) = 0;
  // A cursor's image was replaced: forget what was made of the old one.
  virtual void cursorImageChanged(HCURSOR cursor) = 0;
  virtual SIZE screenSize() = 0;
  virtual void beep(UINT type) = 0;
  virtual int messageBox(HWND owner, const char* text, const char* caption, UINT flags) = 0;
  // Another program's window that takes dropped files at a screen point, above the program's own
  // windows there, as its stand-in (platform/user/foreign_windows.h); 0 when there is none. A back
  // end that cannot see other programs' windows finds none.
  virtual HWND foreignWindowAt(POINT) { return 0; }
  // Hands the files dropped on a stand-in (DOS paths, in order) to the program behind it.
  virtual void dropOnForeignWindow(HWND, const std::vector<std::string>&, POINT) {}
};

// The back end chosen by the environment: headless when KX_HEADLESS=1 or there is no DISPLAY.
Backend& backend();
// The standard answer of a message box nobody answers: its default button.
int defaultMessageBoxAnswer(UINT flags);

// Host input, as the back ends and the automation interface report it (screen coordinates).
namespace input {
void mouseButton(POINT screen, UINT downOrUpMessage);
void mouseMove(POINT screen);
// textFollows: the host sends the key's character as text itself (character() below), so
// TranslateMessage makes none for it.
void key(int vk, bool down, bool textFollows = false);
void character(uint32_t codepoint);
void filesDropped(POINT screen, const std::vector<std::string>& hostPaths);
}  // namespace input

}  // namespace kx
