// The window tree: classes, words, creation and destruction, geometry, z-order, lookups.
#include <algorithm>

#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

class Windows : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxtestwin");
    seen().clear();
  }
  // Uses the class name in upper case although it was registered in lower case, so each test also
  // relies on case-blind lookup. track hands the window to the fixture.
  HWND top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    return track(CreateWindow("KXTESTWIN", "Top", style, 10, 20, 300, 200, 0, 0, 0, nullptr));
  }
  // The control ID goes in the menu argument, as usual for child windows. The window is not
  // tracked, because it is destroyed with its parent.
  HWND child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    return CreateWindow("kxtestwin", "child", WS_CHILD | style, x, y, w, h, parent, HMENU(id), 0, nullptr);
  }
};

TEST_F(Windows, CreationSendsItsMessagesInOrderAndPassesTheParameter) {
  int param = 42;
  // A window procedure is a plain function pointer, so the lambda cannot capture, and the
  // parameter leaves it through a static.
  static LPVOID received = nullptr;
  WNDCLASS wc{};
  wc.lpszClassName = "kxparamwin";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) received = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
    return RecordingProc(h, m, w, l);
  };
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0) << "a class name is registered once";
  HWND h = track(CreateWindow("kxparamwin", "p", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, &param));
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(received, &param);
  // Only the listed messages are picked out, in the order they arrived; others may lie between
  // them.
  std::vector<UINT> order = messagesFor(h, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE});
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
}

TEST_F(Windows, CreateFailsForUnknownClassesMissingParentsAndRefusingProcedures) {
  EXPECT_EQ(CreateWindow("nosuchclass", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  // WS_CHILD without a parent has nothing to be placed in and is refused.
  EXPECT_EQ(CreateWindow("kxtestwin", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
  WNDCLASS wc{};
  wc.lpszClassName = "kxrefuse";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Answering WM_CREATE with -1 abandons the creation, and CreateWindow returns 0.
    return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  EXPECT_EQ(CreateWindow("kxrefuse", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, WindowAndClassWordsKeepValuesAtByteOffsets) {
  HWND h = top();
  // The setter returns the previous value, which is 0 in a fresh window.
  EXPECT_EQ(SetWindowLong(h, 4, 0x12345678), 0);
  EXPECT_EQ(GetWindowLong(h, 4), 0x12345678);
  // Little-endian layout: of 0x12345678 at offset 4, the low word is at 4 and the high word at 6.
  EXPECT_EQ(GetWindowWord(h, 4), 0x5678) << "words overlap longs at the same offset";
  EXPECT_EQ(GetWindowWord(h, 6), 0x1234);
  SetWindowWord(h, 0, 0xBEEF);
  EXPECT_EQ(GetWindowWord(h, 0), 0xBEEF);
  // The window has 16 extra bytes, and a long at 14 would need bytes 14 to 17. The refused write
  // also returns 0, so the result alone does not tell it from a first write.
  EXPECT_EQ(GetWindowLong(h, 14), 0) << "a long that does not fit is refused";
  EXPECT_EQ(SetWindowLong(h, 14, 7), 0);
  int x = 0;
  // With 8-byte pointers this fills bytes 8 to 15, exactly up to the end of the extra space.
  SetWindowPtr(h, 8, reinterpret_cast<LPARAM>(&x));
  EXPECT_EQ(GetWindowPtr(h, 8), reinterpret_cast<LPARAM>(&x));
  EXPECT_EQ(DWORD(GetWindowLong(h, GWL_STYLE)) & WS_CAPTION, DWORD(WS_CAPTION));
  EXPECT_EQ(GetClassWord(h, GCW_CBWNDEXTRA), 16);
}

LRESULT CALLBACK UpperCaseText(HWND h, UINT m, WPARAM w, LPARAM l);
// Must be set before a window using UpperCaseText gets its first message, since the procedure
// passes every message on through it.
WNDPROC systemProc = nullptr;
LRESULT CALLBACK UpperCaseText(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT) {
    // The caller's text is left alone; the upper-case copy exists only until the call below
    // returns.
    std::string s(reinterpret_cast<const char*>(l));
    std::transform(s.begin(), s.end(), s.begin(), ::toupper);
    return CallWindowProc(systemProc, h, m, w, reinterpret_cast<LPARAM>(s.c_str()));
  }
  return CallWindowProc(systemProc, h, m, w, l);
}

TEST_F(Windows, SubclassingKeepsTheSystemProcedureCallable) {
  WNDCLASS wc;
  // Starts from a copy of the existing class, so that the new one differs only in its name and
  // procedure.
  ASSERT_TRUE(GetClassInfo(0, "kxtestwin", &wc));
  systemProc = wc.lpfnWndProc;
  wc.lpszClassName = "kxupper";
  wc.lpfnWndProc = UpperCaseText;
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = top();
  HWND u = track(CreateWindow("kxupper", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr));
  SetWindowText(u, "mixed Case");
  char buf[32];
  GetWindowText(u, buf, sizeof buf);
  EXPECT_STREQ(buf, "MIXED CASE");
  // Per window, too.
  EXPECT_EQ(SetWindowProc(h, UpperCaseText), systemProc);
  SetWindowText(h, "abc");
  // Room for two characters and the terminator; the returned count leaves the terminator out.
  EXPECT_EQ(GetWindowText(h, buf, 3), 2) << "text is cut to the buffer";
  EXPECT_STREQ(buf, "AB");
}

TEST_F(Windows, DestroyingAWindowDestroysItsSubtreeParentFirst) {
  HWND h = top();
  HWND a = child(h, 1, 0, 0, 50, 50);
  HWND b = child(a, 2, 0, 0, 10, 10);
  HWND owned = CreateWindow("kxtestwin", "owned", WS_POPUP, 0, 0, 10, 10, h, 0, 0, nullptr);
  // Only messages of the destruction itself should be in the log.
  seen().clear();
  DestroyWindow(h);
  std::vector<HWND> order;
  for (const Seen& s : seen())
    if (s.msg == WM_DESTROY) order.push_back(s.hwnd);
  // The owned popup goes before its owner, and after that each parent before its children.
  EXPECT_EQ(order, (std::vector<HWND>{owned, h, a, b}));
  for (HWND x : {h, a, b, owned}) EXPECT_FALSE(IsWindow(x));
}

TEST_F(Windows, GeometryMovesAndSizesWithMessages) {
  // A plain popup has no frame, so its client area starts at the window's own corner (10, 20),
  // which the sums below rely on.
  HWND h = top(WS_POPUP | WS_VISIBLE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  HWND c = child(h, 5, 30, 40, 100, 50, WS_VISIBLE | WS_BORDER);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 98) << "a border takes a pixel each side";
  EXPECT_EQ(r.bottom, 48);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, 10 + 30 + 1);
  EXPECT_EQ(p.y, 20 + 40 + 1);
  seen().clear();
  MoveWindow(c, 5, 6, 120, 60, TRUE);
  auto msgs = messagesFor(c, {WM_MOVE, WM_SIZE});
  // The size message comes before the move message.
  EXPECT_EQ(msgs, (std::vector<UINT>{WM_SIZE, WM_MOVE}));
  for (const Seen& s : seen())
    if (s.hwnd == c && s.msg == WM_SIZE) {
      // The client size is reported: 120 x 60 less a border pixel on each side gives 118 x 58.
      EXPECT_EQ(LOWORD(s.lParam), 118);
      EXPECT_EQ(HIWORD(s.lParam), 58);
    }
  EXPECT_EQ(ChildWindowFromPoint(h, POINT{10, 10}), c);
  // The child now starts at (5, 6) in its parent, so this screen point lies three pixels inside
  // it; the next one is well past its edges.
  EXPECT_EQ(WindowFromPoint(POINT{10 + 5 + 3, 20 + 6 + 3}), c);
  EXPECT_EQ(WindowFromPoint(POINT{10 + 200, 20 + 150}), h);
  ShowWindow(c, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{10 + 5 + 3, 20 + 6 + 3}), h) << "hidden windows are not hit";
}

TEST_F(Windows, ZOrderFollowsCreationAndSetWindowPos) {
  HWND h = top();
  HWND a = child(h, 1, 0, 0, 50, 50);
  HWND b = child(h, 2, 0, 0, 50, 50);
  EXPECT_EQ(GetWindow(h, GW_CHILD), a) << "children keep creation order, first on top";
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(ChildWindowFromPoint(h, POINT{5, 5}), a);
  // The zeros are ignored because of the two flags; only the place in the stack changes, and with
  // it the hit test.
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(h, GW_CHILD), b);
  EXPECT_EQ(ChildWindowFromPoint(h, POINT{5, 5}), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(GetParent(b), h);
  EXPECT_TRUE(IsChild(h, b));
}

TEST_F(Windows, FindWindowMatchesClassCaseBlindAndExactTitle) {
  HWND h = top();
  EXPECT_EQ(FindWindow("KXTestWin", "Top"), h);
  EXPECT_EQ(FindWindow("kxtestwin", nullptr), h);
  // The title must match in case as well, unlike the class name; a null argument leaves that
  // condition out.
  EXPECT_EQ(FindWindow(nullptr, "top"), 0);
  EXPECT_EQ(FindWindow("other", nullptr), 0);
}

TEST_F(Windows, ShowHideEnableAndMaximise) {
  HWND h = top(WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(h));
  // ShowWindow returns whether the window was visible before, not whether the call worked.
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetActiveWindow(), h);
  HWND c = child(h, 1, 0, 0, 40, 40, 0);
  EXPECT_FALSE(IsWindowVisible(c));
  ShowWindow(c, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(c));
  ShowWindow(h, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(c)) << "a child of a hidden window is not visible";
  ShowWindow(h, SW_SHOW);
  // Paints still waiting from the showing would leave an update area and spoil the checks that
  // follow.
  KxTestRunUntilIdle();
  RECT update;
  // Disabling a top-level window (as a message box does to its owner) repaints nothing.
  EnableWindow(h, FALSE);
  EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
  EXPECT_FALSE(GetUpdateRect(c, &update, FALSE));
  EnableWindow(h, TRUE);
  EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
  EnableWindow(c, FALSE);
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(GetUpdateRect(c, &update, FALSE)) << "a control repaints greyed";
  ShowWindow(c, SW_SHOWMAXIMIZED);
  RECT pc, cr;
  GetClientRect(h, &pc);
  GetWindowRect(c, &cr);
  // A maximised child fills its parent's client area, not the screen.
  EXPECT_EQ(cr.right - cr.left, pc.right);
  EXPECT_TRUE(IsZoomed(c));
  ShowWindow(c, SW_RESTORE);
  GetWindowRect(c, &cr);
  // Restoring brings back the width from before, so it has to be remembered while maximised.
  EXPECT_EQ(cr.right - cr.left, 40);
}

}  // namespace
