// The keys of the pane lists (Enter, Tab, Shift+Tab), the right-click menus and the drive
// selector's combo box.
#include <gtest/gtest.h>

#include "kx52/bars/status_bar.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/combo_control.h"
#include "tests/windows/panes_fixture.h"

namespace {

// Sends keys and mouse events to the pane lists and the drive selector, then checks which
// WM_COMMANDs went out and where the focus ended. Windows of a recording class stand for both bars
// and the frame, so their commands land in kxtest::seen() beside those of the archive window. A
// step empties that log, acts, lets the queue run until idle and only then reads the log through
// Commands(), so what the preparation left there is not counted.
struct Command {
  HWND to;
  WPARAM id;
  LPARAM lParam;
  bool operator==(const Command&) const = default;
};

class PaneKeys : public fixtures::Panes {
 protected:
  void SetUp() override {
    Panes::SetUp();
    kxtest::registerRecordingClass("PaneKeysBar");
    // Both bars are created without WS_VISIBLE, so they count as hidden until a test shows them.
    toolbarWindow = track(CreateWindow("PaneKeysBar", "", WS_CHILD, 0, 0, 10, 10, window, 0, 0, nullptr));
    drivebarWindow = track(CreateWindow("PaneKeysBar", "", WS_CHILD, 0, 0, 10, 10, window, 0, 0, nullptr));
    frameWindow = track(CreateWindow("PaneKeysBar", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr));
    kxtest::seen().clear();
  }
  // The commands the windows received, in order, without the lists' focus and selection news.
  std::vector<Command> Commands() {
    std::vector<Command> out;
    for (const kxtest::Seen& s : kxtest::seen()) {
      // The id range covers the pane lists, and the high word of lParam is the notification code.
      // A list's LBN_SETFOCUS is dropped here, while its LBN_DBLCLK is kept because that is how
      // Enter reports an activation.
      bool news = s.wParam >= WPARAM(kArchiveListId) && s.wParam < WPARAM(kDirectoryListId + kMaxWindows) &&
                  HIWORD(s.lParam) != LBN_DBLCLK;
      if (s.msg == WM_COMMAND && !news) out.push_back({s.hwnd, s.wParam, s.lParam});
    }
    return out;
  }
  void AddArchiveRow() {
    SendMessage(slot().archiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a.txt\ta.txt\t1\t1\t0%\t01/02/99\t10:20a"));
  }
  static Command DoubleClick(HWND list) {
    return {GetParent(list), WPARAM(GetDlgCtrlID(list)), MAKELPARAM(list, LBN_DBLCLK)};
  }
};

TEST_F(PaneKeys, EnterActivatesOnlyWhenReleasedInTheListItWasPressedIn) {
  HWND directory = list(), archive = slot().archiveList;
  ASSERT_TRUE(KxTestKeys(directory, {"Enter"}));
  KxTestRunUntilIdle();
  EXPECT_EQ(Commands(), (std::vector<Command>{DoubleClick(directory)}));

  kxtest::seen().clear();
  // Sent directly, because KxTestKeys gives press and release to the same window. The release in
  // the archive list uses up the press, so neither list activates.
  SendMessage(directory, WM_KEYDOWN, VK_RETURN, 0);
  SendMessage(archive, WM_KEYUP, VK_RETURN, 0);
  SendMessage(directory, WM_KEYUP, VK_RETURN, 0);  // the press was spent by the other list
  SendMessage(archive, WM_KEYUP, VK_RETURN, 0);    // a release with no press
  KxTestRunUntilIdle();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(PaneKeys, TabAndShiftTabMoveTheFocusByTheBarsShownAndTheArchiveRows) {
  enum From { Directory, Archive };
  // The first two move the focus and send no command, the next three send CMD_TAKE_FOCUS and leave
  // the focus alone, and Nowhere does neither.
  enum Goes { FocusDirectory, FocusArchive, Toolbar, Drivebar, Window, Nowhere };
  struct Case {
    From from;
    const char* key;
    bool toolbar, drivebar, rows;
    Goes goes;
  };
  // Tab from the directory list prefers an archive list with rows, then the toolbar, then the
  // drive bar; from the archive list it tries only the bars. Shift+Tab from the archive list goes
  // to the directory list. From the directory list it tries the drive bar, then the archive window
  // if only the toolbar is shown, and with both bars hidden it acts as Tab.
  const Case cases[] = {
      {Directory, "Tab", true, true, true, FocusArchive},
      {Directory, "Tab", true, true, false, Toolbar},
      {Directory, "Tab", false, true, false, Drivebar},
      {Directory, "Tab", false, false, false, Nowhere},
      {Archive, "Tab", true, true, true, Toolbar},
      {Archive, "Tab", false, true, true, Drivebar},
      {Archive, "Tab", false, false, true, Nowhere},
      {Archive, "Shift+Tab", true, true, true, FocusDirectory},
      {Archive, "Shift+Tab", false, false, true, FocusDirectory},
      {Directory, "Shift+Tab", true, true, true, Drivebar},
      {Directory, "Shift+Tab", false, true, false, Drivebar},
      {Directory, "Shift+Tab", true, false, true, Window},
      {Directory, "Shift+Tab", false, false, true, FocusArchive},  // as Tab
      {Directory, "Shift+Tab", false, false, false, Nowhere},
  };
  for (const Case& c : cases) {
    SendMessage(slot().archiveList, LB_RESETCONTENT, 0, 0);
    if (c.rows) AddArchiveRow();
    ShowWindow(toolbarWindow, c.toolbar ? SW_SHOW : SW_HIDE);
    ShowWindow(drivebarWindow, c.drivebar ? SW_SHOW : SW_HIDE);
    HWND from = c.from == Directory ? list() : slot().archiveList;
    // Taking the focus also sets the slot's focusList, which the last check of a case needs to
    // start at this list.
    SetFocus(from);
    KxTestRunUntilIdle();
    kxtest::seen().clear();
    ASSERT_TRUE(KxTestKeys(from, {c.key}));
    KxTestRunUntilIdle();
    std::string what = std::string(c.from == Directory ? "directory " : "archive ") + c.key + (c.toolbar ? " toolbar" : "") +
                       (c.drivebar ? " drivebar" : "") + (c.rows ? " rows" : "");
    std::vector<Command> expected;
    if (c.goes == Toolbar) expected = {{toolbarWindow, CMD_TAKE_FOCUS, 0}};
    if (c.goes == Drivebar) expected = {{drivebarWindow, CMD_TAKE_FOCUS, 0}};
    if (c.goes == Window) expected = {{window, CMD_TAKE_FOCUS, MAKELPARAM(0, 1)}};
    EXPECT_EQ(Commands(), expected) << what;
    // CMD_TAKE_FOCUS is only recorded here and nobody acts on it, so for the bars and the window
    // the focus is expected to stay where it was.
    HWND focused = c.goes == FocusDirectory ? list() : c.goes == FocusArchive ? slot().archiveList : from;
    EXPECT_EQ(GetFocus(), focused) << what;
    EXPECT_EQ(slot().focusList, focused) << what;
  }
}

TEST_F(PaneKeys, ARightClickShowsTheMenuOnlyOverASelection) {
  AddArchiveRow();
  HWND archive = slot().archiveList;
  // Down and Enter choose the menu's first item ("&Add") when a menu is open.
  auto rightClickAndChoose = [&] {
    kxtest::seen().clear();
    KxTestAdvanceClock(2000);  // two presses, not a double click
    KxTestMouse(archive, 40, 5, WM_RBUTTONDOWN);
    KxTestKeys(archive, {"Down", "Enter"});
    KxTestRunUntilIdle();
    KxTestMouse(archive, 40, 5, WM_RBUTTONUP);
    KxTestRunUntilIdle();
    // Only the frame's commands count: without a menu the Enter key reaches the list itself, whose
    // double click command goes to the parent window.
    std::vector<WPARAM> toFrame;
    for (const Command& c : Commands())
      if (c.to == frameWindow) toFrame.push_back(c.id);
    return toFrame;
  };
  EXPECT_TRUE(rightClickAndChoose().empty()) << "nothing selected: no menu";
  // The first right click was at the same point and opened no menu, so a right click does not
  // select the row by itself.
  SendMessage(archive, LB_SETSEL, TRUE, 0);
  EXPECT_EQ(rightClickAndChoose(), (std::vector<WPARAM>{908})) << "the menu's command goes to the frame";
}

class DriveSelector : public PaneKeys {
 protected:
  void SetUp() override {
    PaneKeys::SetUp();
    combo = track(CreateWindow("kxcombobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 300, 340,
                               120, 100, window, static_cast<HMENU>(410), 0, nullptr));
    ASSERT_TRUE(combo);
    // The selector passes the focus to the active archive window, so there has to be one.
    activeChild = window;
  }
  HWND combo = 0;
};

TEST_F(DriveSelector, TabReleasesPassTheFocusOnAndMouseMovesSayReady) {
  struct Case {
    const char* key;
    bool drivebar, archiveVisible;
    std::vector<Command> expected;
  };
  // Shift+Tab goes to the archive window with 1 in the high word of lParam, or nowhere when that
  // window is hidden. Tab goes to the drive bar, or to the archive window with lParam 0 when the
  // bar is hidden.
  const std::vector<Case> cases = {
      {"Shift+Tab", true, true, {{window, CMD_TAKE_FOCUS, MAKELPARAM(0, 1)}}},
      {"Shift+Tab", true, false, {}},
      {"Tab", true, true, {{drivebarWindow, CMD_TAKE_FOCUS, 0}}},
      {"Tab", false, true, {{window, CMD_TAKE_FOCUS, 0}}},
  };
  for (const Case& c : cases) {
    ShowWindow(drivebarWindow, c.drivebar ? SW_SHOW : SW_HIDE);
    ShowWindow(window, c.archiveVisible ? SW_SHOW : SW_HIDE);
    SetFocus(combo);
    KxTestRunUntilIdle();
    kxtest::seen().clear();
    // A press without its release, to show that the focus is passed on by the release alone.
    SendMessage(combo, WM_KEYDOWN, VK_TAB, 0);
    KxTestRunUntilIdle();
    EXPECT_TRUE(Commands().empty()) << "nothing before the release: " << c.key;
    ASSERT_TRUE(KxTestKeys(combo, {c.key}));
    KxTestRunUntilIdle();
    std::vector<Command> got;
    for (const Command& k : Commands())
      if (k.id == CMD_TAKE_FOCUS) got.push_back(k);
    EXPECT_EQ(got, c.expected) << c.key << (c.drivebar ? " drivebar" : "") << (c.archiveVisible ? " visible" : "");
  }

  ShowWindow(window, SW_SHOW);
  // Another text is put up first, so that "Ready" can only come from the mouse move.
  ShowStatusText("Working");
  KxTestMouse(combo, 5, 5, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_STREQ(CurrentStatusText(), "Ready");
}

}  // namespace
