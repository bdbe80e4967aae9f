// The status panels and the gauge: texts, the filled part, pane placement.
#include "kx52/bars/status_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

// Creates status panels and gauges, sends them messages, and reads back their text, their pixels
// or their placement. A pixel is sampled only after the message queue has run until idle, so that
// pending painting is done. Most tests use loose windows of the two classes, while the last builds
// the whole bar through CreateStatusBar and so has to clear the shared pane handles when it ends.
class StatusBar : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    WNDCLASS existing{};
    // Runs once per process: the classes are registered only if the gauge class is not there yet,
    // and later tests reuse the stored answer.
    static bool registered = GetClassInfo(0, kGaugeClass, &existing) || RegisterStatusClasses(1);
    ASSERT_TRUE(registered);
  }
  HWND make(const char* cls, LONG style, int width = 200, int height = 20) {
    return CreateWindow(cls, "", WS_VISIBLE | style, 0, 0, width, height, 0, 0, 1, nullptr);
  }
  std::string text(HWND w) {
    char buf[64];
    GetWindowText(w, buf, sizeof buf);
    return buf;
  }
  DWORD pixel(HWND w, int x, int y) {
    int width = 0, height = 0;
    std::vector<DWORD> pixels = KxTestWindowPixels(w, &width, &height);
    // Pixels are stored row by row, so (x, y) is at y * width + x. The mask drops the top byte to
    // allow comparison with RGB, and at() throws for a point outside the window.
    return pixels.at(size_t(y) * width + x) & 0xFFFFFF;
  }
};

TEST_F(StatusBar, GaugePercentagesFollowPositionAndRange) {
  struct Case {
    int range, position;
    // The number is padded to three places and not capped at 100. A range of 0 counts as 1, so
    // position 3 shows 300%, and 1 of 3 is cut to 33.
    const char* shown;
  } cases[] = {{200, 50, " 25%"}, {100, 0, "  0%"}, {100, 150, "150%"}, {0, 3, "300%"}, {3, 1, " 33%"}};
  for (const Case& c : cases) {
    HWND gauge = make(kGaugeClass, 0);
    SendMessage(gauge, KXM_GAUGESETRANGE, c.range, 0);
    SendMessage(gauge, KXM_GAUGESETPOS, c.position, 0);
    EXPECT_EQ(text(gauge), c.shown) << c.range << " " << c.position;
    DestroyWindow(gauge);
  }
  HWND quiet = make(kGaugeClass, kGaugeNoPercent);
  SendMessage(quiet, KXM_GAUGESETPOS, 1, 0);
  EXPECT_EQ(text(quiet), "");
}

TEST_F(StatusBar, GaugeFillsInProportionAndStaysDarkWhenEmpty) {
  HWND gauge = make(kGaugeClass, 0, 202, 20);
  SendMessage(gauge, KXM_GAUGESETRANGE, 4, 0);
  SendMessage(gauge, KXM_GAUGESETPOS, 1, 0);
  KxTestRunUntilIdle();
  const DWORD silver = RGB(192, 192, 192);
  // The inner rectangle is 200 wide: a quarter ends at x = 50; the rest shows the background.
  EXPECT_EQ(pixel(gauge, 20, 15), silver);
  // The background is sampled rather than named, then expected at x = 20 once the position is 0,
  // where the filled part used to be.
  const DWORD background = pixel(gauge, 150, 15);
  EXPECT_NE(background, silver);
  SendMessage(gauge, KXM_GAUGESETPOS, 0, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(pixel(gauge, 20, 15), background);
}

TEST_F(StatusBar, PanelsCopyTheirFontAndDrawTheirFrames) {
  HWND panel = make(kStatusBarClass, kPanelSunken);
  HFONT font = CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  SendMessage(panel, WM_SETFONT, font, 0);
  // The caller's font is deleted before the panel paints, so the panel must draw with a copy of
  // its own.
  DeleteObject(font);
  SetWindowText(panel, "Ready");
  KxTestRunUntilIdle();
  EXPECT_EQ(pixel(panel, 0, 0), RGB(128, 128, 128)) << "a sunken panel's top left edge is grey";
  EXPECT_EQ(pixel(panel, 199, 19), RGB(255, 255, 255)) << "and its bottom right edge white";
  HWND raised = make(kStatusBarClass, kPanelRaised);
  KxTestRunUntilIdle();
  EXPECT_EQ(pixel(raised, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixel(raised, 199, 19), RGB(128, 128, 128));
  EXPECT_EQ(pixel(raised, 100, 10), RGB(192, 192, 192));
}

// A pane whose text is set while its bar waits to repaint (the frame repaints everything when a
// message box disables it) paints at once; the bar painting later must not leave it blank.
TEST_F(StatusBar, APaneSetWhileItsBarWaitsToRepaintStaysDrawn) {
  HWND bar = make(kStatusBarClass, kPanelRaised, 300, 24);
  HWND pane = CreateWindow(kStatusBarClass, "", WS_CHILD | WS_VISIBLE | kPanelSunken | kPanelCentred, 50, 3, 200,
                           18, bar, static_cast<HMENU>(199), 1, nullptr);
  KxTestRunUntilIdle();
  // The order is the point of the test: the bar is marked for repainting first, then the pane's
  // text is set, and only the idle run lets the bar paint.
  InvalidateRect(bar, nullptr, TRUE);
  SetWindowText(pane, "1514 Bytes In 3 Files.");
  KxTestRunUntilIdle();
  EXPECT_EQ(pixel(bar, 50, 3), RGB(128, 128, 128)) << "the pane's grey edge, not the bar's silver";
  int width = 0, height = 0;
  std::vector<DWORD> pixels = KxTestWindowPixels(bar, &width, &height);
  // Counts black pixels inside the pane's edges, 14 rows of 196 pixels; if the bar had painted
  // over the pane there would be none.
  int dark = 0;
  for (int y = 5; y < 19; ++y)
    for (int x = 52; x < 248; ++x) dark += (pixels.at(size_t(y) * width + x) & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 20) << "the pane's text is drawn";
  DestroyWindow(bar);
}

TEST_F(StatusBar, PanesShareTheBarAsItsLayoutSays) {
  struct Case {
    int index;
    RECT expected;
  } cases[] = {{0, {3, 3, 261, 15}}, {1, {268, 3, 526, 15}}, {2, {536, 3, 794, 15}}, {3, {799, 3, 914, 15}}};
  for (const Case& c : cases) {
    RECT r = StatusPaneRect(c.index, 920, 18);
    EXPECT_EQ(r.left, c.expected.left) << c.index;
    EXPECT_EQ(r.right, c.expected.right) << c.index;
    EXPECT_EQ(r.top, c.expected.top) << c.index;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.index;
  }
}

TEST_F(StatusBar, AtSixHundredAndFortyPixelsTheModePaneHoldsEachOfItsTextsWhole) {
  HWND frame = make("static", WS_OVERLAPPEDWINDOW, 640, 480);
  // The list font of a screen at most 800 pixels wide is 8 points; bold is the widest it gets.
  HFONT font = CreateFont(-11, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  CreateStatusBar(frame, 1, font);
  // The bar gets its width before the panes are laid out, so that they are placed for 640 pixels.
  MoveWindow(statusBar, 0, 0, 640, 22, TRUE);
  LayoutStatusPanes();
  RECT mode, archive;
  GetWindowRect(statusModePane, &mode);
  GetWindowRect(statusArchivePane, &archive);
  EXPECT_LT(archive.right, mode.left) << "the panes do not overlap";
  EXPECT_LE(mode.right, 640);
  HDC dc = GetDC(statusModePane);
  // The text is measured with the font the bar was given; the old font is put back before the DC
  // is released and the new one deleted.
  HGDIOBJ old = SelectObject(dc, font);
  for (const char* shown : {"Manager Mode", "Express Mode", " Switch to Manager mode"}) {
    SIZE size{};
    GetTextExtentPoint(dc, shown, static_cast<int>(std::strlen(shown)), &size);
    EXPECT_GE(mode.right - mode.left, size.cx + 4) << shown << ": the text and its margins fit";
  }
  SelectObject(dc, old);
  ReleaseDC(statusModePane, dc);
  DestroyWindow(frame);
  // The panes went with the frame, and the shared handles would otherwise still name destroyed
  // windows in later tests.
  statusBar = statusMessagePane = statusSelectionPane = statusModePane = statusArchivePane = 0;
  DeleteObject(font);
}

}  // namespace
