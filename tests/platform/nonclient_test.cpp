// Frames and captions of child windows, hit testing, moving by the caption, dropped files,
// scrolling and the caret.
#include "platform/backend/backend.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

class NonClient : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxncwin", 0);
    top = track(CreateWindow("kxncwin", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr));
    // The child's corner at 20,30 and its size of 200 by 120 are the base of the sums in the tests
    // below.
    child = CreateWindow("kxncwin", "Archive", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 20, 30, 200, 120, top, HMENU(1), 0, nullptr);
    KxTestRunUntilIdle();
    // The messages of creation and first painting are dropped, so tests find only what they cause.
    seen().clear();
  }
  // Takes a point in the client area of top, as the mouse tests do, and turns it into the screen
  // coordinates that WM_NCHITTEST expects.
  int hit(int x, int y) {
    POINT p{x, y};
    ClientToScreen(top, &p);
    return int(SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
  }
  HWND top = 0, child = 0;
};

TEST_F(NonClient, AdjustWindowRectAndTheClientAreaAgree) {
  RECT c;
  GetClientRect(child, &c);
  // Growing the client area by the frame must give back the size the child was created with.
  RECT r = c;
  AdjustWindowRect(&r, WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 120);
  RECT topLevel{0, 0, 100, 50};
  AdjustWindowRect(&topLevel, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(topLevel.right - topLevel.left, 100) << "the host frames top-level windows with a caption";
}

TEST_F(NonClient, HitTestingFindsEveryPartOfTheFrame) {
  // Each point is the child's corner plus an offset inside it. The last case lies above and to the
  // left of the child.
  struct Case {
    int x, y, expect;
  } cases[] = {{20 + 100, 30 + 10, HTCAPTION},  {20 + 8, 30 + 10, HTSYSMENU},   {20 + 195 - 5, 30 + 10, HTMAXBUTTON},
               {20 + 170, 30 + 10, HTMINBUTTON}, {20 + 1, 30 + 60, HTLEFT},      {20 + 198, 30 + 60, HTRIGHT},
               {20 + 100, 30 + 118, HTBOTTOM},   {20 + 198, 30 + 118, HTBOTTOMRIGHT}, {20 + 100, 30 + 60, HTCLIENT},
               {10, 10, HTNOWHERE}};
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.expect) << c.x << "," << c.y;
}

TEST_F(NonClient, TheCaptionShowsTheTextInTheActiveColours) {
  // Asks for the active look directly, so the test does not depend on which window has the focus.
  SendMessage(child, WM_NCACTIVATE, TRUE, 0);
  int w, h;
  auto pix = KxTestWindowPixels(child, &w, &h);
  COLORREF cap = GetSysColor(COLOR_ACTIVECAPTION);
  DWORD capPx = (DWORD(GetRValue(cap)) << 16) | (DWORD(GetGValue(cap)) << 8) | GetBValue(cap);
  EXPECT_EQ(pix[size_t(8) * w + 30], capPx);
  // Counting white pixels in the middle of the caption proves that there is text without tying the
  // test to the shapes of the letters.
  int white = 0;
  for (int y = 4; y < 22; ++y)
    for (int x = 60; x < 140; ++x) white += pix[size_t(y) * w + x] == 0xFFFFFF;
  EXPECT_GT(white, 20) << "the caption text is drawn";
  EXPECT_EQ(pix[0], 0x000000u) << "the frame's outer line";
}

TEST_F(NonClient, DraggingTheCaptionMovesTheWindow) {
  // The point is 100,10 inside the child, which the hit test calls the caption.
  KxTestMouse(top, 120, 40, WM_LBUTTONDOWN);
  KxTestMouse(top, 150, 70, WM_MOUSEMOVE);
  // The button comes up 10 further on than the last move. The expected shift of 40 is from press
  // to release, so the release must count as a move too.
  KxTestMouse(top, 160, 80, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 20 + 40);
  EXPECT_EQ(r.top, 30 + 40);
  EXPECT_EQ(r.right - r.left, 200);
  // A capture kept after the drag would go on sending the mouse to the child.
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(NonClient, DroppedFilesReachTheNearestWindowThatTakesThem) {
  TempDir files;
  std::string a = files.path() + "/Report.ZIP";
  FILE* f = fopen(a.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  DragAcceptFiles(top, TRUE);
  POINT p{50, 60};
  ClientToScreen(child, &p);
  kx::input::filesDropped(p, {a});
  KxTestRunUntilIdle();
  auto drops = messagesFor(top, {WM_DROPFILES});
  ASSERT_EQ(drops.size(), 1u) << "the child does not take files, its parent does";
  // The handle travels in wParam, so it is taken from the recorded message itself.
  HDROP drop = 0;
  for (const Seen& s : seen())
    if (s.msg == WM_DROPFILES) drop = HDROP(s.wParam);
  // The index 0xFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 1u);
  char name[MAX_PATH];
  ASSERT_GT(DragQueryFile(drop, 0, name, sizeof name), 0u);
  // The path was built with a slash, but the program is given a backslash, and the case of the
  // name is kept.
  EXPECT_NE(std::string(name).find("\\Report.ZIP"), std::string::npos) << name;
  POINT at;
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  // The point is in the client area of the window that got the message: the child's left edge at
  // 20, its frame of 4, and 50 inside.
  EXPECT_EQ(at.x, 20 + 4 + 50);
  // This frees the drop, so the queries have to come before it.
  DragFinish(drop);
  DragAcceptFiles(top, FALSE);
}

TEST_F(NonClient, ScrollingMovesThePixelsAndRepaintsTheUncoveredStrip) {
  HDC dc = GetDC(top);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT band{0, 250, 400, 260};
  FillRect(dc, &band, red);
  ReleaseDC(top, dc);
  DestroyWindow(child);
  // Painting what the child uncovered must be over before the scroll, or that area would be part
  // of the update rectangle checked below.
  KxTestRunUntilIdle();
  ScrollWindow(top, 0, -20, nullptr, nullptr);
  int w, h;
  auto pix = KxTestWindowPixels(top, &w, &h);
  // Row 235 was row 255 before the scroll, the middle of the red band.
  EXPECT_EQ(pix[size_t(235) * w + 10], 0xFF0000u) << "moved up by 20";
  RECT update;
  // Asked before the queue runs, since painting would empty the update area.
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update.top, 280);
  EXPECT_EQ(update.bottom, 300);
  DeleteObject(red);
}

TEST_F(NonClient, TheCaretBlinksByInvertingItsRectangle) {
  HWND c = CreateWindow("kxncwin", "", WS_CHILD | WS_VISIBLE, 250, 200, 100, 50, top, HMENU(2), 0, nullptr);
  KxTestRunUntilIdle();
  CreateCaret(c, 0, 2, 10);
  SetCaretPos(5, 5);
  ShowCaret(c);
  int w, h;
  auto shown = KxTestWindowPixels(c, &w, &h);
  // The caret covers columns 5 and 6 and rows 5 to 14, so 6,6 is inside it.
  EXPECT_EQ(shown[size_t(6) * w + 6], 0x000000u) << "white turned black";
  // Moving the test's clock makes the blink due without waiting for it.
  KxTestAdvanceClock(GetCaretBlinkTime());
  KxTestRunUntilIdle();
  auto hidden = KxTestWindowPixels(c, &w, &h);
  EXPECT_EQ(hidden[size_t(6) * w + 6], 0xFFFFFFu) << "and back at the next blink";
  DestroyWindow(c);
  SetCaretPos(1, 1);
  // The odd start value shows that GetCaretPos wrote its answer, and the 0 shows that SetCaretPos
  // did nothing without a caret.
  POINT p{-1, -1};
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 0) << "the caret went with its window";
}

}  // namespace
