// The resize bar of a real archive window inside an MDI client, dragged with the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/list_classes.h"
#include "platform/dos.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

// Drags the bar between the two panes of an archive window with simulated mouse input and checks
// where the split, the bar and the directory pane end up. The window lives in an MDI client whose
// frame is a bare test class; its procedure hands each message to DefFrameProc together with the
// shared mdiClient. SetUp depends on its order: classes first, then frame, client and archive
// window, each created inside the one before. Sizes are read after the message queue has run until
// idle, so that pending layout work is done.
LRESULT CALLBACK TestFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProc(h, mdiClient, m, w, l); }

class ResizeBar : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
    std::filesystem::create_directories(dir.path() + "/c");
    std::ofstream(dir.path() + "/PLATFORM.INI") << "[Drives]\nC=" << dir.path() << "/c\n";
    // Drive 3 is C, counting A as 1; the [Drives] entry that maps it to the scratch directory is
    // written first.
    ASSERT_EQ(_chdrive(3), 0);
    ASSERT_EQ(_chdir("C:\\"), 0);
    WNDCLASS known{};
    // Registering a class name twice fails, so the classes are registered only when a lookup does
    // not find them. The contents of known are not used.
    if (!GetClassInfo(0, kArchiveWindowClass, &known)) {
      ASSERT_TRUE(RegisterArchiveWindowClass(0) && RegisterResizeClass(0) && RegisterListClasses(0));
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = TestFrameProc;
    wc.lpszClassName = "ResizeTestFrame";
    if (!GetClassInfo(0, wc.lpszClassName, &known)) RegisterClass(&wc);
    Frame = FrameRecord{};
    Frame.lineHeight = 16;
    frameWindow = track(CreateWindow("ResizeTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, 0, 0, 0,
                                     nullptr));
    CLIENTCREATESTRUCT ccs{0, kFirstMdiChildId};
    mdiClient = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 860, 540, frameWindow,
                             HMENU(kMdiClientId), 0, &ccs);
    char untitled[] = "";
    window = OpenArchiveWindow(untitled, KIND_ZIP, "*.*", "*.*", 0, 0, 0, 800, 450, 0);
    ASSERT_NE(window, kNoArchiveWindow);
    KxTestRunUntilIdle();
  }
  void TearDown() override {
    kxtest::Headless::TearDown();
    ResetSharedRecords();
    // These handles are shared by the whole process; zeroing them keeps the next test from
    // starting with handles of this test's windows.
    frameWindow = mdiClient = 0;
  }
  // Looks the slot up afresh on each call and dereferences it at once, so window must be open.
  WindowSlot& slot() { return *SlotOfWindow(window); }
  int directoryWidth() {
    RECT w;
    GetWindowRect(slot().directoryList, &w);
    return w.right - w.left;
  }
  // Presses on the bar, moves to x (the archive window's client coordinates) and releases there.
  void Drag(int x) {
    // The press is given in the bar's own coordinates, the move and the release in the archive
    // window's. Running the queue after each step lets the move be handled before the button comes
    // up.
    KxTestMouse(slot().splitterBar, 2, 40, WM_LBUTTONDOWN);
    KxTestRunUntilIdle();
    KxTestMouse(window, x, 40, WM_MOUSEMOVE);
    KxTestRunUntilIdle();
    KxTestMouse(window, x, 40, WM_LBUTTONUP);
    KxTestRunUntilIdle();
  }
  HWND window = 0;
};

TEST_F(ResizeBar, DraggingSetsTheSplitWithinItsBounds) {
  ASSERT_EQ(slot().splitX, 280) << "an unset split lays out at 280";
  // At this window width the split is held between 125 and 425: 10 is raised to 125, 700 is cut to
  // 425, and 140 and 300 are kept as they are.
  struct Case {
    int x, split;
  } cases[] = {{10, 125}, {300, 300}, {700, 425}, {140, 140}, {126, 125} /* the layout's own floor */};
  for (const Case& c : cases) {
    Drag(c.x);
    EXPECT_EQ(slot().splitX, c.split) << c.x;
    EXPECT_EQ(directoryWidth(), c.split) << "the panes follow " << c.x;
    RECT bar;
    GetWindowRect(slot().splitterBar, &bar);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Window rectangles are in screen coordinates, so the client origin is taken off; the bar then
    // begins exactly where the directory pane ends.
    EXPECT_EQ(bar.left - origin.x, c.split) << c.x;
  }
}

TEST_F(ResizeBar, APressWithoutAMoveChangesNothingAndTheBandIsErased) {
  int width = 0, height = 0;
  std::vector<DWORD> before = KxTestWindowPixels(window, &width, &height);
  KxTestMouse(slot().splitterBar, 2, 40, WM_LBUTTONDOWN);
  KxTestMouse(slot().splitterBar, 2, 40, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_EQ(slot().splitX, 280);
  // A band drawn while moving is inverted away again when the button comes up.
  KxTestMouse(slot().splitterBar, 2, 40, WM_LBUTTONDOWN);
  KxTestMouse(window, 200, 40, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  std::vector<DWORD> during = KxTestWindowPixels(window, &width, &height);
  EXPECT_NE(during, before) << "the band shows while dragging";
  // The release comes at 280, where the split already was, so any pixel that differs from the
  // first picture would be left over from the band.
  KxTestMouse(window, 280, 40, WM_MOUSEMOVE);
  KxTestMouse(window, 280, 40, WM_LBUTTONUP);
  KxTestRunUntilIdle();
  EXPECT_EQ(slot().splitX, 280);
  EXPECT_EQ(KxTestWindowPixels(window, &width, &height), before);
}

TEST_F(ResizeBar, TheSplitKeepsItsShareOfTheWidthAsTheWindowIsSized) {
  auto clientWidth = [&] {
    RECT r;
    GetClientRect(window, &r);
    return static_cast<int>(r.right);
  };
  auto sizeTo = [&](int width) {
    MoveWindow(window, 0, 0, width, 450, TRUE);
    KxTestRunUntilIdle();
  };
  const int wide = clientWidth();
  Drag(300);
  ASSERT_EQ(slot().splitX, 300);
  // Tiled across the client: the archive pane keeps its part of the width.
  sizeTo(380);
  const int narrow = clientWidth();
  // With client widths of 800 and 380, for example, 300 * 380 / 800 gives 142; the tolerance of 1
  // allows for a different rounding.
  EXPECT_NEAR(directoryWidth(), 300 * narrow / wide, 1);
  EXPECT_EQ(slot().splitX, directoryWidth()) << "the split is still the directory pane's width";
  EXPECT_GT(narrow - directoryWidth(), narrow / 3) << "the archive pane stays usable";
  sizeTo(120);
  // The floor of 125 would not fit in a window 120 wide, so the halves rule takes over.
  EXPECT_EQ(directoryWidth(), clientWidth() / 2) << "narrower than the floor: half the width";
  sizeTo(800);
  // An exact 300 shows that the share is kept from the drag and not worked out again from the
  // rounded narrow widths.
  EXPECT_EQ(directoryWidth(), 300) << "back at the old width, the split the user set";
  // A drag sets a new share.
  Drag(250);
  sizeTo(500);
  EXPECT_NEAR(directoryWidth(), 250 * clientWidth() / wide, 1);
  // Maximised and back, the restored split is the one it had.
  const int restored = directoryWidth();
  ShowWindow(window, SW_MAXIMIZE);
  KxTestRunUntilIdle();
  ShowWindow(window, SW_RESTORE);
  KxTestRunUntilIdle();
  EXPECT_EQ(directoryWidth(), restored);
}

}  // namespace
