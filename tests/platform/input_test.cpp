// Input: mouse routing and coordinates, double clicks, capture, keys, characters, focus.
#include "platform/backend/backend.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Both children are 100 by 100 inside the popup at (100,100), with a at (10,10) and b at (200,10).
// They differ in class style too: a's class has CS_DBLCLKS and b's has none.
class Input : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxinputdbl", CS_DBLCLKS);
    registerRecordingClass("kxinputplain", 0);
    top = track(CreateWindow("kxinputplain", "top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr));
    // The children are not tracked, because destroying their parent destroys them.
    a = CreateWindow("kxinputdbl", "a", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, HMENU(1), 0, nullptr);
    b = CreateWindow("kxinputplain", "b", WS_CHILD | WS_VISIBLE, 200, 10, 100, 100, top, HMENU(2), 0, nullptr);
    KxTestRunUntilIdle();
    // Drops the messages from creation and activation, so each test starts with an empty record.
    seen().clear();
  }
  // WM_SETCURSOR and WM_MOUSEACTIVATE lie outside this range, so they do not disturb the counts;
  // tests look for them with messagesFor.
  std::vector<Seen> mouse(HWND h) {
    std::vector<Seen> out;
    for (const Seen& s : seen())
      if (s.hwnd == h && s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) out.push_back(s);
    return out;
  }
  HWND top = 0, a = 0, b = 0;
};

TEST_F(Input, ClicksReachTheWindowUnderThePointInClientCoordinates) {
  KxTestClick(a, 5, 7);
  KxTestRunUntilIdle();
  auto m = mouse(a);
  // One mouse message comes before the press, so the press is at index 1 and the release at index
  // 2.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(m[1].lParam, MAKELPARAM(5, 7));
  EXPECT_EQ(m[1].wParam & MK_LBUTTON, WPARAM(MK_LBUTTON));
  EXPECT_EQ(m[2].msg, UINT(WM_LBUTTONUP));
  EXPECT_TRUE(mouse(b).empty());
  EXPECT_FALSE(messagesFor(a, {WM_SETCURSOR}).empty());
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndOnlyWithinTheTimeAndDistance) {
  // The first case is the double click: 100 ms and one pixel apart. Each of the others breaks one
  // condition: 600 ms is too late, b's class does not ask for double clicks, and 20 pixels is too
  // far.
  struct Case {
    HWND target;
    DWORD gap;
    int secondX;
    bool expectDouble;
  } cases[] = {{a, 100, 21, true}, {a, 600, 21, false}, {b, 100, 21, false}, {a, 100, 40, false}};
  for (const Case& c : cases) {
    HWND h = c.target;
    seen().clear();
    KxTestClick(h, 20, 20);
    KxTestRunUntilIdle();
    KxTestAdvanceClock(c.gap);
    KxTestClick(h, c.secondX, 20);
    KxTestRunUntilIdle();
    bool dbl = !messagesFor(h, {WM_LBUTTONDBLCLK}).empty();
    EXPECT_EQ(dbl, c.expectDouble) << "gap " << c.gap << ", second at x " << c.secondX;
    // Lets the double-click time run out, so that this case's last click cannot pair with the
    // first click of the next.
    KxTestAdvanceClock(1000);
  }
}

TEST_F(Input, CaptureTakesTheMouseEverywhereUntilReleased) {
  SetCapture(a);
  KxTestMouse(b, 30, 40, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  auto m = mouse(a);
  ASSERT_EQ(m.size(), 1u);
  // b's point (30, 40) seen from a: b is 190 pixels to the right of a.
  EXPECT_EQ(short(LOWORD(m[0].lParam)), 30 + 190);
  // Both children have their top at y 10, so y needs no shift. The cast to short keeps the sign,
  // as captured coordinates can be negative.
  EXPECT_EQ(short(HIWORD(m[0].lParam)), 40);
  EXPECT_TRUE(mouse(b).empty());
  ReleaseCapture();
  KxTestMouse(b, 30, 40, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_EQ(mouse(b).size(), 1u);
}

TEST_F(Input, TheWindowThatLosesTheCaptureIsToldWhoTookIt) {
  // (window told, the window that took it)
  auto changes = [] {
    // Reading also clears the record, so each call reports only the changes since the one before.
    std::vector<std::pair<HWND, HWND>> out;
    for (const Seen& s : seen())
      if (s.msg == WM_CAPTURECHANGED) out.emplace_back(s.hwnd, HWND(s.lParam));
    seen().clear();
    return out;
  };
  using Changes = std::vector<std::pair<HWND, HWND>>;
  SetCapture(a);
  SetCapture(a);
  EXPECT_EQ(changes(), Changes{}) << "taking it, or taking it again, tells no one";
  SetCapture(b);
  EXPECT_EQ(changes(), (Changes{{a, b}}));
  ReleaseCapture();
  EXPECT_EQ(changes(), (Changes{{b, 0}}));
  ReleaseCapture();
  EXPECT_EQ(changes(), Changes{});
  // A disabled window, and a window whose top-level window loses the activation, lose it too.
  SetCapture(a);
  EnableWindow(a, FALSE);
  EXPECT_EQ(changes(), (Changes{{a, 0}}));
  EXPECT_EQ(GetCapture(), 0);
  EnableWindow(a, TRUE);
  SetCapture(a);
  // Creating a visible popup activates it, which takes the activation from a's top-level window.
  // No window took the capture itself, so a is told 0.
  HWND second = track(CreateWindow("kxinputplain", "2", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, 0, 0, 0, nullptr));
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(changes(), (Changes{{a, 0}}));
  EXPECT_EQ(GetCapture(), 0);
  // Activating the capture's own top-level window keeps it.
  SetCapture(b);
  SetActiveWindow(top);
  EXPECT_EQ(GetCapture(), b) << "b's window is the one activated";
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_EQ(changes(), Changes{}) << "a window being destroyed is not sent it";
}

TEST_F(Input, DisabledWindowsTakeNoClicks) {
  EnableWindow(a, FALSE);
  KxTestClick(a, 5, 5);
  KxTestRunUntilIdle();
  EXPECT_TRUE(mouse(a).empty());
}

TEST_F(Input, KeysGoToTheFocusWithShiftStateAndCharacters) {
  SetFocus(b);
  seen().clear();
  // Static because a lambda that serves as a window procedure cannot capture locals.
  static short shiftDuring = 0;
  WNDPROC old = SetWindowProc(b, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The key code is the same for x and X. GetKeyState sets the high bit while a key is down,
    // which makes the short negative.
    if (m == WM_KEYDOWN && w == 'X') shiftDuring = GetKeyState(VK_SHIFT);
    // Passing the message on keeps it in seen(), where the test later looks for WM_CHAR.
    return RecordingProc(h, m, w, l);
  });
  ASSERT_TRUE(old);
  KxTestKeys(b, {"aX", "Tab"});
  MSG m;
  // WM_CHAR exists only because TranslateMessage makes it from the key messages, so the queue is
  // drained here with that call in the loop.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  std::string chars;
  for (const Seen& s : seen())
    if (s.hwnd == b && s.msg == WM_CHAR) chars.push_back(char(s.wParam));
  EXPECT_EQ(chars, "aX\t");
  EXPECT_LT(shiftDuring, 0) << "Shift is down while X is handled";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "and up afterwards";
}

TEST_F(Input, AltKeysAreSystemKeysAndAltF4ClosesTheTopWindow) {
  SetFocus(a);
  KxTestKeys(a, {"Alt+F4"});
  KxTestRunUntilIdle();
  // The record outlives the windows, so it can still be searched by a's handle after a has been
  // destroyed together with its parent.
  EXPECT_FALSE(messagesFor(a, {WM_SYSKEYDOWN}).empty());
  EXPECT_FALSE(IsWindow(top)) << "WM_SYSCOMMAND SC_CLOSE reached the top window";
}

TEST_F(Input, KeysReleasedWithNoWindowToTakeThemDoNotStayDown) {
  SetFocus(a);
  kx::input::key(VK_SHIFT, true);
  KxTestRunUntilIdle();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // Takes the focused window away between press and release. The release then has no window to go
  // to, yet the key state must still follow it.
  DestroyWindow(top);
  kx::input::key(VK_SHIFT, false);
  KxTestRunUntilIdle();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Input, FocusChangesSendKillAndSetFocusInOrder) {
  SetFocus(a);
  seen().clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_GE(seen().size(), 2u);
  // The old window hears first, and its wParam names the window that gets the focus.
  EXPECT_EQ(seen()[0].hwnd, a);
  EXPECT_EQ(seen()[0].msg, UINT(WM_KILLFOCUS));
  EXPECT_EQ(HWND(seen()[0].wParam), b);
  EXPECT_EQ(seen()[1].hwnd, b);
  EXPECT_EQ(seen()[1].msg, UINT(WM_SETFOCUS));
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), 0) << "the focus does not outlive its window";
}

TEST_F(Input, ActivationMovesBetweenTopLevelWindows) {
  // It starts at x 600, while the first popup ends at x 500, so it does not cover the child that
  // is clicked below.
  HWND second = track(CreateWindow("kxinputplain", "2", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, 0, 0, 0, nullptr));
  EXPECT_EQ(GetActiveWindow(), second);
  seen().clear();
  // The click lands on a child, but it is the child's top-level window that becomes active;
  // WM_MOUSEACTIVATE goes to the child itself.
  KxTestClick(a, 5, 5);
  KxTestRunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), top);
  auto deact = messagesFor(second, {WM_ACTIVATE, WM_NCACTIVATE});
  EXPECT_EQ(deact.size(), 2u);
  EXPECT_FALSE(messagesFor(top, {WM_ACTIVATE}).empty());
  EXPECT_FALSE(messagesFor(a, {WM_MOUSEACTIVATE}).empty());
}

}  // namespace
