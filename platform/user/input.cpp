// Input: routing host events to windows, capture, focus, activation, key state and characters.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/shell.h"
#include "platform/user/queue.h"
#include "platform/user/window.h"

namespace kx {
namespace {

// Two key tables run side by side. The functions in namespace input change asyncKeys as soon as
// the host reports an event, while keys moves forward in applyKeyState, message by message, so a
// handler that asks GetKeyState sees the keys as they were at its own message even if later events
// are already queued. In both, bit 0x80 means down; keys also uses bit 0x01 as the toggle state.
struct InputState {
  std::array<BYTE, 256> keys{};       // as of the message being handled
  std::array<BYTE, 256> asyncKeys{};  // as the host reports them
  // Written when the host reports a mouse event, again when that event is routed, and by
  // SetCursorPos.
  POINT cursor{0, 0};
  // Double clicks: the last button press.
  HWND lastDownWindow = 0;
  // 0 is no button message, so the very first press cannot complete a pair.
  UINT lastDownMessage = 0;
  DWORD lastDownTime = 0;
  POINT lastDownPoint{-100, -100};
  // Stops a third quick press from pairing with the second: four fast clicks give press, double,
  // press, double.
  bool lastWasDouble = false;
};

InputState& is() {
  static InputState s;
  return s;
}

// The mask keeps the index within the 256 entries whatever code a caller passes.
bool down(const std::array<BYTE, 256>& keys, int vk) { return keys[size_t(vk & 0xFF)] & 0x80; }

// Takes the table as a parameter because routeInput passes a copy that already includes the button
// of the event being routed.
WPARAM mouseKeys(const std::array<BYTE, 256>& keys) {
  WPARAM k = 0;
  if (down(keys, VK_LBUTTON)) k |= MK_LBUTTON;
  if (down(keys, VK_RBUTTON)) k |= MK_RBUTTON;
  if (down(keys, VK_MBUTTON)) k |= MK_MBUTTON;
  if (down(keys, VK_SHIFT)) k |= MK_SHIFT;
  if (down(keys, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// 0 for a message that is no plain press or release, WM_MOUSEMOVE among them, so callers can fetch
// and test the key in one if.
int buttonVk(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
  }
}

// Double-click messages do not count: host events carry plain presses, and rememberPress turns a
// double click back into one before it asks.
bool isButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

// The window under a screen point that takes mouse input, asking each for its hit-test code.
HWND hitWindow(POINT screen, int& hit) {
  HWND h = ownWindowFromPoint(screen);
  hit = HTNOWHERE;
  while (h) {
    // The hit test takes screen coordinates. Its handler runs program code, so h is looked up
    // again afterwards.
    hit = int(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    if (hit != HTTRANSPARENT) return h;
    // Look beneath a transparent window: its later siblings, then its parent.
    Window* w = window(h);
    // A transparent top-level window has nothing beneath it to try here, so the event finds no
    // target.
    if (!w || !isChildWindow(*w)) return 0;
    Window* p = window(w->parent);
    auto it = std::find(p->children.begin(), p->children.end(), h);
    // If no later sibling holds the point, the parent itself is asked next, and it may answer
    // HTTRANSPARENT in its turn and send the search further up.
    HWND next = p->handle;
    POINT local = screen;
    ScreenToClient(p->handle, &local);
    for (++it; it != p->children.end(); ++it) {
      Window* s = window(*it);
      // Sibling rectangles are in the parent's client coordinates, hence the converted point. A
      // sibling found here is asked as a whole; the search does not go down into its children.
      if (s && (s->style & WS_VISIBLE) && PtInRect(&s->rect, local)) {
        next = *it;
        break;
      }
    }
    h = next;
  }
  return 0;
}

// Works because both message families run in the same order: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0
// gives 0xA1, WM_NCLBUTTONDOWN.
UINT ncMessage(UINT clientMsg) { return clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

// A press is remembered for the next one only once it is taken from the queue: a modal loop looks
// at input before taking it, and the look must not pair the press with itself. A press nobody
// took (hwnd 0) still ends any pair.
void rememberPress(const MSG& msg) {
  // Back to the client-area number, because routeInput compares the remembered press with the
  // host's message, which has that form. WM_NCLBUTTONDBLCLK 0xA3 becomes 0x203, and the next step
  // makes it 0x201.
  UINT m = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK
               ? msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE
               : msg.message;
  const bool dbl = m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
  // The distance from press to double click is 2 for each of the three buttons, so one subtraction
  // serves them.
  if (dbl) m -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  if (!isButtonDown(m)) return;
  InputState& s = is();
  s.lastDownWindow = msg.hwnd;
  s.lastDownMessage = m;
  s.lastDownTime = msg.time;
  s.lastDownPoint = msg.pt;
  s.lastWasDouble = dbl;
}

// US keyboard layout: what a key gives without and with Shift.
char charOf(int vk, bool shift, bool caps) {
  // Shift and Caps Lock cancel each other for letters. Key codes of letters are the capitals, so
  // 'A' (65) + 32 gives 'a' (97). Digits and punctuation below ignore Caps Lock.
  if (vk >= 'A' && vk <= 'Z') return char((shift != caps) ? vk : vk + 32);
  static const char digitsShifted[] = ")!@#$%^&*(";
  if (vk >= '0' && vk <= '9') return shift ? digitsShifted[vk - '0'] : char(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char('0' + vk - VK_NUMPAD0);
  struct Pair {
    int vk;
    char plain, shifted;
  };
  static const Pair pairs[] = {
      {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'},
      {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
      {0xDE, '\'', '"'}, {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_BACK, '\b', '\b'},
      {VK_TAB, '\t', '\t'}, {VK_ESCAPE, 27, 27}, {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},
      {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'}, {VK_DIVIDE, '/', '/'}};
  for (const Pair& p : pairs)
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  // 0 means that the key types nothing, and TranslateMessage then posts no character.
  return 0;
}

// A press in a child is told to its parents (up to the first that asks not to be told), each at
// the point in its own client area.
void notifyParents(HWND child, UINT downMessage, POINT screen) {
  // The handler of WM_PARENTNOTIFY may destroy windows, so the parent is looked up afresh after
  // the call; a null result ends the climb.
  for (Window* w = window(child); w && isChildWindow(*w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY);) {
    HWND parent = w->parent;
    POINT at = screen;
    ScreenToClient(parent, &at);
    SendMessage(parent, WM_PARENTNOTIFY, downMessage, MAKELPARAM(WORD(at.x), WORD(at.y)));
    w = window(parent);
  }
}

}  // namespace

// Turns one host event into the message a window is to get, or returns false when there is none to
// deliver. The key table is left alone here, since applyKeyState advances it. On the way it sends
// hit-test, cursor, activation and parent messages, whose handlers may destroy the target; that is
// why window(target) is checked again after them.
bool routeInput(const RawInput& in, MSG& out) {
  UserState& st = userState();
  InputState& s = is();
  out = MSG{0, 0, 0, 0, in.time, in.screen};
  if (in.kind == RawInput::Mouse) {
    s.cursor = in.screen;
    out.pt = in.screen;
    // The event's own button is applied to a copy: WM_LBUTTONDOWN must carry MK_LBUTTON and
    // WM_LBUTTONUP must not, yet the shared table changes only in applyKeyState.
    std::array<BYTE, 256> keys = s.keys;
    if (int vk = buttonVk(in.message)) {
      if (isButtonDown(in.message)) keys[size_t(vk)] |= 0x80;
      else keys[size_t(vk)] &= 0x7F;
    }
    // Stays HTCLIENT under capture, so the capturing window gets client messages in its own
    // coordinates even for points outside it, without a hit test, a disabled check or
    // WM_SETCURSOR.
    int hit = HTCLIENT;
    HWND target = st.capture;
    if (!target) {
      target = hitWindow(in.screen, hit);
      if (!target) return false;
      if (!enabledChain(target)) {
        // A disabled window takes no input; a click on it brings its enabled owner forward.
        if (isButtonDown(in.message)) MessageBeep(0);
        return false;
      }
      SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hit, in.message));
      if (!window(target)) return false;
    }
    if (isButtonDown(in.message)) {
      HWND top = topLevelOf(target);
      // Activation comes before the press is delivered, so the button message arrives in a window
      // that is already active unless the target declined. MA_ACTIVATEANDEAT lets the activation
      // happen and then drops the press.
      if (top && top != st.active) {
        LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELPARAM(hit, in.message));
        if (ma != MA_NOACTIVATE && ma != 4 && window(top)) SetActiveWindow(top);
        if (ma == MA_ACTIVATEANDEAT) return false;
      } else if (top) {
        // The question is put even when the top-level window is already active: DefMDIChildProc
        // relies on it to activate the MDI child that was clicked.
        LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELPARAM(hit, in.message));
        if (ma == MA_ACTIVATEANDEAT) return false;
      }
      if (!window(target)) return false;
    }
    UINT msg = in.message;
    if (isButtonDown(msg)) {
      // A double click needs the same window and button, the time limit and a small distance.
      // Presses at one spot at 1000, 1400 and 1700 ms give press, double (400 <= 500) and press
      // again, because the second one set lastWasDouble.
      Window* w = window(target);
      // Frames and captions take double clicks whatever the class says.
      bool dbl = w && ((w->cls->style & CS_DBLCLKS) || hit != HTCLIENT) && !s.lastWasDouble &&
                 s.lastDownWindow == target && s.lastDownMessage == msg &&
                 in.time - s.lastDownTime <= GetDoubleClickTime() &&
                 std::abs(in.screen.x - s.lastDownPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 std::abs(in.screen.y - s.lastDownPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      if (dbl) msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    out.hwnd = target;
    // Client messages carry the pressed buttons and a point in the target's client area; the
    // nonclient ones below carry the hit-test code and the screen point.
    if (hit == HTCLIENT) {
      POINT local = in.screen;
      ScreenToClient(target, &local);
      if (isButtonDown(in.message)) notifyParents(target, in.message, in.screen);
      // A parent told of the press may have destroyed the target.
      if (!window(target)) return false;
      out.message = msg;
      out.wParam = mouseKeys(keys);
      out.lParam = MAKELPARAM(WORD(local.x), WORD(local.y));
    } else {
      out.message = ncMessage(msg);
      out.wParam = WPARAM(hit);
      out.lParam = MAKELPARAM(WORD(in.screen.x), WORD(in.screen.y));
    }
    return true;
  }
  // Text from the host becomes WM_CHAR directly, without passing through TranslateMessage. The
  // lParam of 1 is a repeat count.
  if (in.kind == RawInput::Char) {
    HWND target = st.focus ? st.focus : st.active;
    if (!target) return false;
    out.hwnd = target;
    out.message = WM_CHAR;
    out.wParam = in.codepoint;
    out.lParam = 1;
    return true;
  }
  // Keys go to the focus; with no focus, to the active window as system keys.
  bool isDown = in.message == WM_KEYDOWN;
  // The table does not yet hold the key being routed, so a press of Alt is counted by hand. Its
  // release still finds Alt down in the table and so goes out as WM_SYSKEYUP.
  bool alt = down(s.keys, VK_MENU) || (in.vk == VK_MENU && isDown);
  HWND target = st.focus;
  // Ctrl together with Alt makes ordinary key messages, not system ones.
  bool sys = alt && !down(s.keys, VK_CONTROL);
  if (in.vk == VK_F10) sys = true;
  if (!target) {
    target = st.active;
    sys = true;
  }
  if (!target) return false;
  bool wasDown = down(s.keys, in.vk);
  // Low word: repeat count 1. From bit 16: the virtual key code. Bit 29: Alt down, bit 30: key was
  // down before, bit 31: release. A first press of F1 (0x70) gives 0x00700001 and its release
  // 0xC0700001.
  LPARAM lp = 1 | (LPARAM(in.vk & 0xFF) << 16);
  if (alt) lp |= LPARAM(1) << 29;
  // Tells TranslateMessage that the host will deliver the text of this key itself.
  if (in.textFollows) lp |= kTextFollowsBit;
  if (wasDown) lp |= LPARAM(1) << 30;
  if (!isDown) lp |= LPARAM(1) << 31 | LPARAM(1) << 30;
  out.hwnd = target;
  out.message = sys ? (isDown ? WM_SYSKEYDOWN : WM_SYSKEYUP) : in.message;
  out.wParam = WPARAM(in.vk);
  out.lParam = LPARAM(DWORD(lp));
  return true;
}

// Brings the key table up to the given message. GetKeyState, TranslateMessage and the next
// routeInput read the result, so messages must come here in the order in which they are handled.
void applyKeyState(const MSG& msg) {
  InputState& s = is();
  auto set = [&](int vk, bool isDown) {
    BYTE& k = s.keys[size_t(vk & 0xFF)];
    // The toggle flips only on the way from up to down, so auto-repeat leaves it alone. Caps Lock
    // goes 0x00, 0x81 on press, 0x81 on repeat, 0x01 on release, then 0x80 and 0x00 the next time.
    if (isDown && !(k & 0x80)) k ^= 0x01;
    k = BYTE(isDown ? (k | 0x80) : (k & 0x7F));
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: set(int(msg.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: set(int(msg.wParam), false); break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: set(VK_MBUTTON, false); break;
    default: break;
  }
  rememberPress(msg);
}

namespace input {

// The host's state changes at once, and the event then waits in the queue until routeInput and
// applyKeyState deal with it.
void mouseButton(POINT screen, UINT msg) {
  if (int vk = buttonVk(msg)) {
    BYTE& k = is().asyncKeys[size_t(vk)];
    k = BYTE(isButtonDown(msg) ? (k | 0x80) : (k & 0x7F));
  }
  is().cursor = screen;
  queueInput(RawInput{RawInput::Mouse, msg, screen, 0, 0, 0});
}

void mouseMove(POINT screen) {
  is().cursor = screen;
  queueInput(RawInput{RawInput::Mouse, WM_MOUSEMOVE, screen, 0, 0, 0});
}

// Key events carry the last known cursor position, so their messages have a point too. textFollows
// announces that the typed text will come separately through character.
void key(int vk, bool isDown, bool textFollows) {
  BYTE& k = is().asyncKeys[size_t(vk & 0xFF)];
  k = BYTE(isDown ? (k | 0x80) : (k & 0x7F));
  queueInput(RawInput{RawInput::Key, UINT(isDown ? WM_KEYDOWN : WM_KEYUP), is().cursor, vk, 0, 0, textFollows});
}

void character(uint32_t codepoint) {
  queueInput(RawInput{RawInput::Char, WM_CHAR, is().cursor, 0, codepoint, 0});
}

void filesDropped(POINT screen, const std::vector<std::string>& hostPaths) {
  // The deepest window under the point that takes files, or the nearest ancestor that does.
  HWND h = ownWindowFromPoint(screen);
  // Climbs through child windows only: a top-level window that takes no files ends the search, and
  // its owner is not tried.
  while (h && !(window(h)->exStyle & WS_EX_ACCEPTFILES)) {
    Window* w = window(h);
    h = isChildWindow(*w) ? w->parent : 0;
  }
  if (!h || hostPaths.empty()) return;
  POINT local = screen;
  ScreenToClient(h, &local);
  RECT c;
  GetClientRect(h, &c);
  // The last argument is true when the point lies outside the client area, for example on the
  // caption.
  HDROP drop = KxCreateDropFromHost(hostPaths, local, !PtInRect(&c, local));
  if (drop) PostMessage(h, WM_DROPFILES, drop, 0);
}

}  // namespace input
}  // namespace kx

using namespace kx;

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const auto& keys = is().keys;
  int vk = int(msg->wParam);
  bool ctrl = down(keys, VK_CONTROL), shift = down(keys, VK_SHIFT);
  bool caps = keys[VK_CAPITAL] & 0x01;
  char c = charOf(vk, shift, caps);
  // Ctrl without Alt turns letters into control codes, so Ctrl+C gives 'C' - 'A' + 1 = 3. Keys
  // that have no control code here type nothing. With Alt down as well, the character stays as the
  // layout gave it.
  if (ctrl && !down(keys, VK_MENU)) {
    if (vk >= 'A' && vk <= 'Z') c = char(vk - 'A' + 1);
    else if (vk == 0xDB) c = 27;
    else if (vk == 0xDC) c = 28;
    else if (vk == 0xDD) c = 29;
    else if (vk == VK_RETURN) c = '\n';
    else if (vk != VK_BACK && vk != VK_ESCAPE && vk != VK_TAB) c = 0;
  }
  if (!c) return FALSE;
  // The host's own text carries printable characters in the user's keyboard layout.
  if ((msg->lParam & kTextFollowsBit) && static_cast<unsigned char>(c) >= 0x20) return FALSE;
  // With the text bit set, only control characters get this far, such as 13 for Enter. The copy
  // keeps the window, time, point and lParam of the key message.
  MSG ch = *msg;
  ch.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  ch.wParam = static_cast<unsigned char>(c);
  postFirst(ch);
  return TRUE;
}

// A key that is down gives a negative value, which callers test with < 0 as TranslateMDISysAccel
// does; bit 0 is the toggle.
short WINAPI GetKeyState(int vk) {
  BYTE k = is().keys[size_t(vk & 0xFF)];
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || (k & 0x80) || (k & 1))
    return short(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
  return 0;
}

// Reads the host's table, so it can run ahead of GetKeyState while events wait in the queue. No
// toggle is reported.
short WINAPI GetAsyncKeyState(int vk) {
  return short((is().asyncKeys[size_t(vk & 0xFF)] & 0x80) ? 0x8000 : 0);
}

void WINAPI GetCursorPos(LPPOINT point) {
  if (point) *point = is().cursor;
}

// Stores the point without queuing a mouse move; the next mouse event from the host replaces it.
void WINAPI SetCursorPos(int x, int y) { is().cursor = POINT{x, y}; }

UINT WINAPI GetDoubleClickTime(void) { return 500; }

HWND WINAPI GetCapture(void) { return userState().capture; }

HWND WINAPI SetCapture(HWND hwnd) {
  UserState& st = userState();
  HWND old = st.capture;
  // An invalid handle counts as 0 and so releases the capture. The new value is stored before the
  // loser is told, so GetCapture is already right inside its WM_CAPTURECHANGED handler.
  st.capture = window(hwnd) ? hwnd : 0;
  // The window that loses the capture learns of it, so that it ends what it was tracking.
  if (old && old != st.capture)
    if (Window* w = window(old); w && !w->destroying) SendMessage(old, WM_CAPTURECHANGED, 0, st.capture);
  return old;
}

// Goes through SetCapture so that the window losing the capture is told here too.
void WINAPI ReleaseCapture(void) { SetCapture(0); }

HWND WINAPI GetFocus(void) { return userState().focus; }

HWND WINAPI SetFocus(HWND hwnd) {
  UserState& st = userState();
  HWND old = st.focus;
  if (hwnd && !window(hwnd)) return 0;
  if (hwnd == old) return old;
  if (hwnd) {
    HWND top = topLevelOf(hwnd);
    // The focus lies in the active window, so the target's top-level window is activated first.
    // Handlers run meanwhile and may destroy the target or set the focus themselves, so both are
    // read again.
    if (top != st.active) {
      SetActiveWindow(top);
      if (!window(hwnd)) return 0;
      old = st.focus;
      if (old == hwnd) return old;
    }
  }
  // Stored before any message goes out. If the WM_KILLFOCUS handler moves the focus elsewhere, the
  // test below fails and this window is not told of a focus it no longer has.
  st.focus = hwnd;
  if (old && window(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd && st.focus == hwnd && window(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND WINAPI GetActiveWindow(void) { return userState().active; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
  UserState& st = userState();
  HWND old = st.active;
  // Any window will do as the argument: its top-level window is the one activated. Null, the
  // window already active and a disabled one change nothing.
  hwnd = topLevelOf(hwnd);
  if (!hwnd || hwnd == old) return old;
  Window* w = window(hwnd);
  if (!w || (w->style & WS_DISABLED)) return old;
  // The capture does not outlive its window's activation.
  if (st.capture && topLevelOf(st.capture) == old) ReleaseCapture();
  if (old && window(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old)));
  }
  // The focus is cleared before its holder hears of it, and WM_KILLFOCUS names no successor
  // because none is chosen yet.
  if (st.focus && topLevelOf(st.focus) == old) {
    HWND f = st.focus;
    st.focus = 0;
    if (window(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  // The handlers of the deactivation messages may have destroyed the new window.
  if (!window(hwnd)) return old;
  // Only now does the active window change: while the old one was being told, GetActiveWindow
  // still returned it.
  st.active = hwnd;
  auto& tops = st.topLevels;
  // Taken out and put in at the front, so the list stays ordered from the front window back with
  // no window in it twice.
  tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
  tops.insert(tops.begin(), hwnd);
  backend().windowRaised(hwnd);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd)));
  return old;
}

// TRUE even when SetActiveWindow changed nothing.
BOOL WINAPI SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd), TRUE; }
HWND WINAPI GetForegroundWindow(void) { return userState().active; }

// Updates drawn on the locked window wait until it is unlocked.
BOOL WINAPI LockWindowUpdate(HWND hwnd) {
  // One window can be locked at a time: a second lock fails until a call with 0 releases the
  // first. The release invalidates the whole window, since what was drawn meanwhile did not show.
  static HWND locked = 0;
  if (hwnd && locked) return FALSE;
  if (!hwnd && locked) {
    if (Window* w = window(locked)) w->redraw = true;
    InvalidateRect(locked, nullptr, TRUE);
  }
  locked = hwnd;
  if (Window* w = window(hwnd)) w->redraw = false;
  return TRUE;
}

void WINAPI MessageBeep(UINT type) { backend().beep(type); }
