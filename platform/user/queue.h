// The message queue inside the platform: posted messages, host input, timers and idle hooks.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/user.h"

namespace kx {

uint64_t clockNow();
// Drops queued messages and timers of a window that is going away.
void forgetWindowMessages(HWND hwnd);
// Posts ahead of everything else queued (TranslateMessage's characters).
void postFirst(const MSG& msg);
// A raw host event waiting to be turned into a message when it is taken from the queue.
struct RawInput {
  enum Kind { Mouse, Key, Char } kind = Mouse;
  UINT message = 0;   // WM_MOUSEMOVE, WM_LBUTTONDOWN, ... or WM_KEYDOWN / WM_KEYUP
  POINT screen{0, 0};
  int vk = 0;
  uint32_t codepoint = 0;
  DWORD time = 0;
  bool textFollows = false;
};
// Bit of a key message's lParam (one the interface leaves unused): its character comes as text.
constexpr LPARAM kTextFollowsBit = LPARAM(1) << 25;
void queueInput(const RawInput& in);
// Turns one raw event into a message; false when it yields none (a click on a disabled window).
bool routeInput(const RawInput& in, MSG& out);
void applyKeyState(const MSG& msg);
// The queue has nothing to do: no message, no input, no paint, no timer due.
bool queueIdle();
// Called from the queue at safe points: serve pending requests; `idle` says the queue is empty.
using ServiceHook = void (*)(bool idle);
void setServiceHook(ServiceHook hook);
// Another service called at the same points (the single-instance server's).
void addServiceHook(ServiceHook hook);
// Shows every top-level surface that changed.
void presentDirty();
// The next timer's due time, or -1.
int64_t nextTimerDue();

}  // namespace kx
