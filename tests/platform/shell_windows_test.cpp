// The SHELL services that need windows: dropped files delivered by the window manager, ticks.
#include "platform/backend/backend.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

class ShellWindows : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxdroptest");
    // Drops the messages logged so far, so a test counts only what it causes itself.
    seen().clear();
  }
};

TEST_F(ShellWindows, DesktopDropsReachTheWindowThatAcceptsThem) {
  HWND top = track(CreateWindow("kxdroptest", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, 0, 0, 0, nullptr));
  HWND pane = CreateWindow("kxdroptest", "pane", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, HMENU(7), 0, nullptr);
  DragAcceptFiles(top, TRUE);
  POINT at{30, 40};
  // The window manager reports drops in screen coordinates, so the point inside the pane is
  // converted first.
  ClientToScreen(pane, &at);
  std::string host = dir.path() + "/Some File.Zip";
  kx::input::filesDropped(at, {host, "/"});
  // The drop arrives as a message, so the queue has to run before the log is read.
  KxTestRunUntilIdle();
  std::vector<Seen> drops;
  for (const Seen& s : seen())
    if (s.msg == WM_DROPFILES) drops.push_back(s);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].hwnd, top);  // the pane does not take files: its parent does
  HDROP drop = HDROP(drops[0].wParam);
  // Index 0xFFFF asks for the number of files instead of a name.
  ASSERT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
  char name[MAX_PATH];
  DragQueryFile(drop, 0, name, sizeof name);
  EXPECT_EQ(std::string(name), HostPathToDos(host));
  DragQueryFile(drop, 1, name, sizeof name);
  // The host's root directory is what drive C: shows as its own root.
  EXPECT_STREQ(name, "C:\\");
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(drop, &pt));
  POINT want{30, 40};
  // The drop point is relative to the window that receives the message, so the pane's (30, 40) is
  // mapped to the top window.
  MapWindowPoints(pane, top, &want, 1);
  EXPECT_EQ(pt.x, want.x);
  EXPECT_EQ(pt.y, want.y);
  // Ends the use of the drop handle, so it comes after the last query.
  DragFinish(drop);
  EXPECT_EQ(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);
  DragAcceptFiles(top, FALSE);
  EXPECT_EQ(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  seen().clear();
  // The same drop again, now that neither window accepts files: no message may be sent.
  kx::input::filesDropped(at, {host});
  KxTestRunUntilIdle();
  EXPECT_TRUE(messagesFor(top, {WM_DROPFILES}).empty());
}

TEST_F(ShellWindows, TicksFollowTheQueueClock) {
  DWORD before = GetTickCount();
  KxTestAdvanceClock(1500);
  EXPECT_EQ(GetTickCount() - before, 1500u);
}

}  // namespace
