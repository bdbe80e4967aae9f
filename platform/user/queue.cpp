// The message queue: sent and posted messages, host input, paint and timer messages, modal loops.
#include "platform/user/queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/user/nonclient.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Gathers work for windows and delivers it. SendMessage calls the procedure directly, while
// GetMessage and PeekMessage ask take, which looks at posted messages, a quit request, raw input,
// painting and timers in that order. Paint and timer messages are not queued by take but made on
// demand from the windows' update state and the timer list. When nothing is found, finished
// drawing is presented and the service hooks run; GetMessage then tries once more before it waits
// on the backend. The state sits in one shared Queue, used without locking.
struct Timer {
  HWND hwnd = 0;
  UINT id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};

// Quitting is a flag and not a stored message, so it is reported after the posted messages. The
// last field pair of note is due in each timer and lastPresent, which are both read against
// clockNow.
struct Queue {
  std::deque<MSG> posted;
  std::deque<RawInput> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  int sendDepth = 0;
  UINT nextTimerId = 0x100;
  MSG last{};
  ServiceHook service = nullptr;
  std::vector<ServiceHook> services;
  uint64_t lastPresent = 0;
};

Queue& q() {
  static Queue queue;
  return queue;
}

// A range of 0 to 0 admits every message; otherwise both ends are included.
bool matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, DWORD(clockNow()), POINT{0, 0}};
  GetCursorPos(&m.pt);
  return m;
}

// Raw input has not become a message yet, so the test is only whether the wanted range overlaps
// the mouse or the key messages.
bool inputAdmitted(const RawInput& in, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  if (in.kind == RawInput::Mouse) return lo <= WM_MOUSELAST && hi >= WM_MOUSEFIRST;
  return lo <= WM_KEYLAST && hi >= WM_KEYFIRST;
}

bool take(LPMSG msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
  Queue& Q = q();
  if (Q.service) Q.service(false);
  for (ServiceHook h : Q.services) h(false);
  // The hooks and the backend run before the search, so input they add is found in this same pass.
  backend().poll();
  for (auto it = Q.posted.begin(); it != Q.posted.end(); ++it) {
    if (!matches(*it, hwnd, lo, hi)) continue;
    *msg = *it;
    if (remove) Q.posted.erase(it);
    return true;
  }
  // Reported only to callers that do not ask for one window. The message range is not consulted,
  // and a peek without removal leaves the request standing.
  if (Q.quit && !hwnd) {
    *msg = makeMsg(0, WM_QUIT, WPARAM(Q.quitCode), 0);
    if (remove) Q.quit = false;
    return true;
  }
  // Only the front of the input is looked at, which keeps events in order: one that is not
  // admitted holds back those behind it.
  while (!Q.input.empty() && inputAdmitted(Q.input.front(), lo, hi)) {
    RawInput in = Q.input.front();
    MSG m;
    bool routed = routeInput(in, m);
    if (routed && hwnd && m.hwnd != hwnd) break;
    // Input that nobody takes is dropped even on a mere peek; otherwise this loop would meet it
    // again for ever.
    if (remove || !routed) Q.input.pop_front();
    if (!routed) {
      // A key or button nobody takes still goes up or down: no key may stay stuck.
      if (in.kind != RawInput::Char)
        applyKeyState(MSG{0, in.message, WPARAM(in.vk), 0, in.time, in.screen});
      continue;
    }
    // The key state changes only when the message is really taken, so it keeps step with what the
    // program has seen.
    if (remove) applyKeyState(m);
    *msg = m;
    return true;
  }
  if (lo == 0 && hi == 0 ? true : (lo <= WM_PAINT && hi >= WM_PAINT)) {
    // Nothing is removed here: the same window is reported until its update region and frame mark
    // are cleared.
    HWND p = findWindowToPaint();
    if (p && (!hwnd || p == hwnd)) {
      *msg = makeMsg(p, WM_PAINT, 0, 0);
      return true;
    }
  }
  if (lo == 0 && hi == 0 ? true : (lo <= WM_TIMER && hi >= WM_TIMER)) {
    uint64_t now = clockNow();
    Timer* best = nullptr;
    for (Timer& t : Q.timers)
      if (t.due <= now && (!hwnd || t.hwnd == hwnd) && (!best || t.due < best->due)) best = &t;
    if (best) {
      *msg = makeMsg(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      // Counted from now and not from the missed time, so a late timer fires once instead of
      // catching up. With an interval of 100, due at 1000 and taken at 1250, it is next due at
      // 1350.
      if (remove) best->due = now + best->interval;
      return true;
    }
  }
  return false;
}

// Hooks get true here and false from take, so they can tell an idle moment from a busy one.
void idlePoint() {
  presentDirty();
  if (q().service) q().service(true);
  for (ServiceHook h : q().services) h(true);
}

void waitForWork() {
  int64_t due = nextTimerDue();
  int64_t timeout = -1;
  // An overdue timer gives 0 and not a negative number, which is kept for the case without timers.
  if (due >= 0) timeout = std::max<int64_t>(0, due - int64_t(clockNow()));
  backend().wait(timeout);
}

}  // namespace

uint64_t clockNow() { return backend().now(); }

void setServiceHook(ServiceHook hook) { q().service = hook; }

void addServiceHook(ServiceHook hook) { q().services.push_back(hook); }

// Drops posted messages and timers for the handle. Raw input needs no such step, as its window is
// chosen when it is taken.
void forgetWindowMessages(HWND hwnd) {
  Queue& Q = q();
  Q.posted.erase(std::remove_if(Q.posted.begin(), Q.posted.end(),
                                [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 Q.posted.end());
  Q.timers.erase(std::remove_if(Q.timers.begin(), Q.timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 Q.timers.end());
}

void postFirst(const MSG& msg) { q().posted.push_front(msg); }

void queueInput(const RawInput& in) {
  RawInput copy = in;
  // A zero time means the sender gave none, so the event is stamped on arrival.
  if (!copy.time) copy.time = DWORD(clockNow());
  q().input.push_back(copy);
  backend().wake();
}

// Looks for the same work as take, but removes nothing and does not poll the backend.
bool queueIdle() {
  Queue& Q = q();
  if (!Q.posted.empty() || !Q.input.empty() || Q.quit) return false;
  if (findWindowToPaint()) return false;
  uint64_t now = clockNow();
  for (const Timer& t : Q.timers)
    if (t.due <= now) return false;
  return true;
}

// An absolute time on the clock of clockNow, not a delay; -1 means there is no timer.
int64_t nextTimerDue() {
  int64_t best = -1;
  for (const Timer& t : q().timers)
    if (best < 0 || int64_t(t.due) < best) best = int64_t(t.due);
  return best;
}

void presentDirty() {
  for (HWND t : userState().topLevels) {
    Window* w = window(t);
    if (w && w->surfaceDirty && (w->style & WS_VISIBLE)) {
      // Cleared before presenting, so a mark set during the call is kept.
      w->surfaceDirty = false;
      backend().present(t);
    }
  }
  q().lastPresent = clockNow();
}

}  // namespace kx

using namespace kx;

LRESULT WINAPI SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // Handlers may create or destroy windows, so a copy is walked and each handle is checked
    // before use.
    std::vector<HWND> tops = userState().topLevels;
    for (HWND t : tops)
      if (window(t)) SendMessage(t, msg, wParam, lParam);
    return 0;
  }
  Window* w = window(hwnd);
  if (!w || !w->proc) return 0;
  Queue& Q = q();
  ++Q.sendDepth;
  LRESULT r = w->proc(hwnd, msg, wParam, lParam);
  --Q.sendDepth;
  return r;
}

BOOL WINAPI PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND t : userState().topLevels) PostMessage(t, msg, wParam, lParam);
    return TRUE;
  }
  // A null window is allowed and gives a message that belongs to no window; a handle that is no
  // longer valid is refused.
  if (hwnd && !window(hwnd)) return FALSE;
  q().posted.push_back(makeMsg(hwnd, msg, wParam, lParam));
  backend().wake();
  return TRUE;
}

BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  if (!msg) return FALSE;
  if (take(msg, hwnd, lo, hi, remove & PM_REMOVE)) {
    q().last = *msg;
    return TRUE;
  }
  // A program that polls instead of waiting gets its drawing presented here.
  idlePoint();
  return FALSE;
}

BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return FALSE;
  for (;;) {
    if (take(msg, hwnd, lo, hi, true)) {
      q().last = *msg;
      return msg->message != WM_QUIT;
    }
    idlePoint();
    // The hooks run by idlePoint may have queued something, so the queue is searched again before
    // sleeping.
    if (take(msg, hwnd, lo, hi, true)) {
      q().last = *msg;
      return msg->message != WM_QUIT;
    }
    waitForWork();
  }
}

// Returns at once when work is pending and otherwise waits a single time, so a return does not
// promise a message.
BOOL WINAPI WaitMessage(void) {
  if (queueIdle()) {
    idlePoint();
    waitForWork();
  }
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  q().quit = true;
  q().quitCode = exitCode;
  backend().wake();
}

BOOL WINAPI InSendMessage(void) { return FALSE; }

DWORD WINAPI GetMessagePos(void) {
  // The x position is in the low word and y in the high word, 16 bits each.
  return DWORD(MAKELONG(WORD(q().last.pt.x), WORD(q().last.pt.y)));
}

LONG WINAPI GetMessageTime(void) { return LONG(q().last.time); }

DWORD WINAPI GetQueueStatus(UINT) {
  Queue& Q = q();
  return Q.posted.empty() && Q.input.empty() ? 0 : 1;
}

LRESULT WINAPI DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with its own procedure bypasses the window, so it also works without one.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, UINT(msg->wParam), DWORD(clockNow()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  // The frame is painted before the client, also for a procedure that validates without
  // BeginPaint (its menu bar would stay blank).
  if (msg->message == WM_PAINT)
    if (Window* w = window(msg->hwnd); w && w->ncDirty) {
      w->ncDirty = false;
      SendMessage(msg->hwnd, WM_NCPAINT, 1, 0);
    }
  if (msg->message == WM_PAINT && paintMinimised(msg->hwnd)) return 0;
  LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A window procedure that paints nothing must not keep the queue busy for ever.
    if (Window* w = window(msg->hwnd); w && needsPaint(*w)) ValidateRect(msg->hwnd, nullptr);
    // ValidateRect leaves the frame mark alone, and needsPaint would go on choosing this window
    // because of it.
    if (Window* w = window(msg->hwnd)) w->ncDirty = false;
    // During a long run of paint messages the screen is refreshed at most every 30 milliseconds;
    // the rest waits for the next idle point.
    if (clockNow() - q().lastPresent >= 30) presentDirty();
  }
  return r;
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  Queue& Q = q();
  if (hwnd && !window(hwnd)) return 0;
  // A timer without a window always gets a new id, whatever was passed in, and the caller needs
  // the returned one to stop it.
  if (!hwnd) id = Q.nextTimerId++;
  // An interval of zero would be due again at once, and GetMessage would never get to wait.
  elapseMs = std::max<UINT>(elapseMs, 1);
  for (Timer& t : Q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapseMs;
      t.proc = proc;
      t.due = clockNow() + elapseMs;
      // Zero means failure to the caller, so a window's timer with id 0 is reported as TRUE.
      return hwnd ? (id ? id : TRUE) : id;
    }
  Q.timers.push_back(Timer{hwnd, id, elapseMs, proc, clockNow() + elapseMs});
  backend().wake();
  return hwnd ? (id ? id : TRUE) : id;
}

// True only when a timer was removed. Window and id must both match.
BOOL WINAPI KillTimer(HWND hwnd, UINT id) {
  Queue& Q = q();
  size_t before = Q.timers.size();
  Q.timers.erase(std::remove_if(Q.timers.begin(), Q.timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                 Q.timers.end());
  return Q.timers.size() != before;
}

DWORD WINAPI GetCurrentTime(void) { return DWORD(clockNow()); }
