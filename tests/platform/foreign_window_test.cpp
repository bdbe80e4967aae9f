// Other programs' windows that take dropped files, as the headless back end stands them in.
#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// The popup spans (0,0) to (600,400) and the foreign window (500,300) to (800,500), so they share
// the area x 500 to 599, y 300 to 399. Only a point inside that area can show which of the two
// lies on top.
class ForeignWindow : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    classes.recording("kxforeignown", 0);
    own = track(CreateWindow("kxforeignown", "own", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr));
    foreign = track(KxTestAddForeignWindow(RECT{500, 300, 800, 500}));
    KxTestRunUntilIdle();
  }
  // A member of the fixture, so it is destroyed after TearDown has destroyed the tracked windows.
  // The class is therefore unregistered only when no window uses it.
  TestClasses classes;
  HWND own = 0, foreign = 0;
};

TEST_F(ForeignWindow, IsFoundAboveOurWindowsAndLooksLikeAWindowThatTakesFiles) {
  ASSERT_NE(foreign, 0);
  // Left and top edges belong to the window, right and bottom edges do not: (500,300) and
  // (799,499) hit it, while (499,350) and (550,299) miss by one pixel and fall through to the
  // popup. (800,450) is outside both, hence 0.
  struct Case {
    POINT at;
    HWND expected;
  } cases[] = {{{550, 350}, foreign}, {{500, 300}, foreign}, {{799, 499}, foreign},
               {{499, 350}, own},     {{550, 299}, own},     {{800, 450}, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.at.x << "," << c.at.y;

  char name[64] = {};
  EXPECT_EQ(GetClassName(foreign, name, sizeof name), 15);
  EXPECT_STREQ(name, "KxForeignWindow");
  EXPECT_TRUE(GetWindowLong(foreign, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(SendMessage(foreign, WM_NCHITTEST, 0, MAKELPARAM(550, 350)), LRESULT(HTCLIENT));
  // 530 - 500 = 30 and 320 - 300 = 20: the client area starts at the corner of the window's
  // rectangle, with no frame between.
  POINT p{530, 320};
  ScreenToClient(foreign, &p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 20);
  // It is none of the program's windows.
  EXPECT_EQ(KxTestWindowTree().find("KxForeignWindow"), std::string::npos);
  EXPECT_EQ(FindWindow("KxForeignWindow", nullptr), 0);
}

TEST_F(ForeignWindow, DroppedFilesArriveInOrderAndTheBlockIsFreed) {
  std::vector<std::vector<std::string>> drops = {
      {"C:\\WORK\\A.ZIP", "C:\\Long Name With Blanks\\100% #1 caf\xC3\xA9.txt"}, {"D:\\other"}};
  // The foreign window's record is cumulative, so this list grows too: two paths after the first
  // drop, three after the second.
  std::vector<std::string> expected;
  for (const auto& paths : drops) {
    HDROP block = KxCreateDrop(paths, POINT{10, 10}, FALSE);
    ASSERT_TRUE(PostMessage(foreign, WM_DROPFILES, block, 0));
    KxTestRunUntilIdle();
    EXPECT_EQ(GlobalSize(block), 0u) << "the receiver frees the block";
    expected.insert(expected.end(), paths.begin(), paths.end());
    EXPECT_EQ(KxTestForeignWindowDrops(foreign), expected);
  }
  EXPECT_TRUE(messagesFor(own, {WM_DROPFILES}).empty());
}

TEST_F(ForeignWindow, DestroyedItIsGoneAndAnotherTakesItsPlace) {
  ASSERT_TRUE(DestroyWindow(foreign));
  EXPECT_EQ(WindowFromPoint(POINT{550, 350}), own);
  HWND again = track(KxTestAddForeignWindow(RECT{0, 0, 100, 100}));
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), again);
  // The new window covers only 0 to 99 both ways, so the old rectangle must no longer count in the
  // hit test.
  EXPECT_EQ(WindowFromPoint(POINT{550, 350}), own);
  EXPECT_TRUE(KxTestForeignWindowDrops(again).empty());
}

}  // namespace
