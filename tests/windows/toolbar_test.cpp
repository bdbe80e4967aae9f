// The toolbar: the buttons' places, texts and status lines, what a press does, the trash can as
// the delete entry, the drive selector moving the active window and opening one when none is.
#include <gtest/gtest.h>

#include "kx52/core/messages.h"
#include "kx52/integration/mapi_library.h"
#include "tests/windows/bars_fixture.h"

namespace {

using fixtures::Bars;

class Toolbar : public Bars {
 protected:
  static HWND ByText(const std::string& text) {
    for (int i = 0; i < kToolButtonCount; ++i)
      if (Text(ToolbarControl(i)) == text) return ToolbarControl(i);
    return 0;
  }
  static HWND Combo() { return ToolbarControl(kDriveComboPosition); }
  static std::string String(int id) {
    std::string text;
    LoadStringText(id, text, 128);
    return text;
  }
  // Presses a toolbar button as the mouse does.
  static void Press(const std::string& text) {
    HWND button = ByText(text);
    ASSERT_TRUE(button) << text;
    ASSERT_TRUE(KxTestClick(button, 5, 5)) << text;
    KxTestRunUntilIdle();
  }
  // Chooses the selector's row of a drive as the user does, with its notification.
  static void ChooseDrive(char letter) {
    const char row[] = {'[', '-', letter, '-', ']', 0};
    ASSERT_GE(SendMessage(Combo(), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row)), 0);
    SendMessage(toolbarWindow, WM_COMMAND, kDriveComboId, MAKELPARAM(Combo(), CBN_SELCHANGE));
    KxTestRunUntilIdle();
  }
  // Records the KXM_DROP a window receives.
  static LPARAM& Dropped() {
    static LPARAM dropped;
    return dropped;
  }
  static WNDPROC& Original() {
    static WNDPROC original;
    return original;
  }
  static void RecordDrops(HWND window) {
    Dropped() = -1;
    Original() = SetWindowProc(window, [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == KXM_DROP) Dropped() = lp;
      return CallWindowProc(Original(), w, m, wp, lp);
    });
  }
};

TEST_F(Toolbar, ButtonsStandRightOfTheSelectorInTableOrder) {
  struct Case {
    const char* text;
    int id, statusText;
  } cases[] = {{"New", 150, 2001},       {"Open", 163, 2004},       {"Extract", 154, 2020},   {"Compress", 164, 2021},
               {"Delete", 165, 2023},    {"Select All", 166, 2018}, {"Print", 167, 2011},     {"Virus", 407, 2048},
               {"File Mask", 168, 2055}, {"Info", 408, 2050},       {"Mail", 169, 2081},      {"Trash Can", 170, 2007},
               {"Clear", 171, 2080},     {"Help", 161, 2074}};
  ASSERT_TRUE(Combo());
  RECT combo = PlaceIn(Combo(), toolbarWindow);
  EXPECT_EQ(combo.left, 4);
  EXPECT_EQ(combo.top, 1);
  // The selector is as wide as its widest drive row and the drive picture.
  HDC dc = GetDC(Combo());
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(Combo(), WM_GETFONT, 0, 0)));
  SIZE sample{};
  GetTextExtentPoint(dc, " C:  [XXXXXXXXXXX]XX", 20, &sample);
  SelectObject(dc, old);
  ReleaseDC(Combo(), dc);
  BITMAP lbhd{};
  GetObject(CachedBitmap("lbhd"), sizeof lbhd, &lbhd);
  const int width = sample.cx + lbhd.bmWidth;
  EXPECT_EQ(combo.right - combo.left, width);
  EXPECT_EQ(GetDlgCtrlID(Combo()), kDriveComboId);
  for (int i = 0; i < kToolButtonCount; ++i) {
    HWND button = ToolbarControl(i);
    const Case& c = cases[i];
    EXPECT_EQ(Text(button), c.text);
    EXPECT_EQ(GetDlgCtrlID(button), c.id) << c.text;
    EXPECT_EQ(ToolbarStatusText(i), c.statusText) << c.text;
    RECT r = PlaceIn(button, toolbarWindow);
    EXPECT_EQ(r.left, width + (i + 1) * 24 + 5) << c.text;
    EXPECT_EQ(r.top, 1) << c.text;
    EXPECT_EQ(r.right - r.left, 24) << c.text;
    EXPECT_EQ(r.bottom - r.top, 22) << c.text;
  }
  // Without the messaging library on the search path the Mail button is greyed.
  EXPECT_FALSE(IsWindowEnabled(ByText("Mail")));
  EXPECT_TRUE(IsWindowEnabled(ByText("Trash Can")));
}

TEST_F(Toolbar, HoveringShowsEachButtonsHelpLine) {
  for (int i = 0; i < kToolButtonCount; ++i) {
    if (!IsWindowEnabled(ToolbarControl(i))) continue;  // a greyed button takes no mouse input
    KxTestMouse(ToolbarControl(i), 3, 3, WM_MOUSEMOVE);
    KxTestRunUntilIdle();
    EXPECT_EQ(Text(statusMessagePane), String(ToolbarStatusText(i))) << i;
    KxTestMouse(toolbarWindow, 1, 12, WM_MOUSEMOVE);
    KxTestRunUntilIdle();
    EXPECT_EQ(Text(statusMessagePane), "Ready") << i;
  }
  // The drive bar's bare strip also says "Ready".
  KxTestMouse(ByText("Info"), 3, 3, WM_MOUSEMOVE);
  KxTestMouse(drivebarWindow, 890, 10, WM_MOUSEMOVE);
  KxTestRunUntilIdle();
  EXPECT_EQ(Text(statusMessagePane), "Ready");
}

TEST_F(Toolbar, DeleteAndTheTrashCanHandTheFocusedSelectionToTheDrop) {
  // No archive window: nothing at all.
  Press("Delete");
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  WriteFile(Work("one.txt"), "1");
  HWND window = Open("");
  ASSERT_TRUE(window);
  RecordDrops(window);
  HWND list = SlotOf(window).directoryList;
  SlotOf(window).focusList = list;
  for (const char* text : {"Delete", "Trash Can"}) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    size_t boxes = KxTestMessageBoxes().size();
    Press(text);
    ASSERT_EQ(KxTestMessageBoxes().size(), boxes + 1) << text;
    EXPECT_EQ(KxTestMessageBoxes().back().text, String(3045)) << text;
    EXPECT_EQ(Dropped(), -1) << text;
    WriteFile(Work("one.txt"), "1");
    RefreshDirectoryPane(static_cast<int>(&SlotOf(window) - WindowTable.data()));
    ASSERT_GE(RowIndex(list, "one.txt"), 0);
    SendMessage(list, LB_SETSEL, TRUE, RowIndex(list, "one.txt"));
    Press(text);
    EXPECT_EQ(KxTestMessageBoxes().size(), boxes + 1) << text;
    EXPECT_EQ(Dropped(), MAKELPARAM(list, 0)) << text;
    EXPECT_FALSE(std::filesystem::exists(Work("one.txt"))) << text;  // the drop deleted it
    Dropped() = -1;
  }
  SetWindowProc(window, Original());

  struct Case {
    HWND window;
    bool trash;
  } cases[] = {{ByText("Trash Can"), true}, {ByText("Delete"), false}, {Button('C'), false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsTrashCan(c.window), c.trash) << Text(c.window);
  SetWindowText(ByText("Trash Can"), "TRASH CAN");
  EXPECT_TRUE(IsTrashCan(ToolbarControl(11)));
}

TEST_F(Toolbar, ClearEmptiesTheActiveWindowAndSelectAllSelectsTheFocusedList) {
  Press("Clear");  // no window: nothing happens
  WriteFile(Work("a.txt"), "aaaa");
  WriteFile(Work("b.txt"), "bb");
  Shell("cd '" + Work("").string() + "' && zip -q t.zip a.txt b.txt");
  HWND window = Open("C:\\WORK\\t.zip");
  ASSERT_TRUE(window);
  ASSERT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 2);
  HWND files = SlotOf(window).directoryList;
  SlotOf(window).focusList = files;
  Press("Select All");
  EXPECT_GT(SendMessage(files, LB_GETSEL, RowIndex(files, "a.txt"), 0), 0);
  EXPECT_GT(SendMessage(files, LB_GETSEL, RowIndex(files, "t.zip"), 0), 0);

  Press("Clear");
  EXPECT_EQ(Title(window), "[Untitled]");
  EXPECT_EQ(FieldText(SlotOf(window).archivePath), "");
  EXPECT_EQ(SendMessage(SlotOf(window).archiveList, LB_GETCOUNT, 0, 0), 0);
  for (ArchiveWindowWord w : {WW_ARCHIVE_BYTES, WW_UNPACKED_BYTES, WW_MEMBER_COUNT, WW_PACKED_BYTES, WW_ENCRYPTED})
    EXPECT_EQ(ReadArchiveWord(window, w), 0) << w;
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_ZIP);
}

TEST_F(Toolbar, TheDriveSelectorMovesTheActiveWindow) {
  // The selector starts on the current drive and lists every drive.
  EXPECT_EQ(ListRowText(Combo(), static_cast<int>(SendMessage(Combo(), CB_GETCURSEL, 0, 0)), true).substr(0, 5), "[-c-]");
  EXPECT_EQ(SendMessage(Combo(), CB_GETCOUNT, 0, 0), 5);

  // With no window an untitled ARJ window opens on the drive.
  ChooseDrive('r');
  ASSERT_EQ(WindowsOpen(), 1);
  HWND window = activeChild;
  ASSERT_TRUE(window);
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_ARJ);
  EXPECT_EQ(Directory(window), "R:");
  EXPECT_TRUE(Marked('R'));
  EXPECT_EQ(GetFocus(), SlotOf(window).directoryList);

  // The byte total counts the files only, past 4 GiB (a sparse file).
  WriteFile(root / "d" / "x.bin", std::string(300, 'x'));
  WriteFile(root / "d" / "big.bin", "");
  const int64_t big = int64_t(5) << 30;
  std::filesystem::resize_file(root / "d" / "big.bin", static_cast<uintmax_t>(big));
  std::filesystem::create_directories(root / "d" / "SUB");
  ChooseDrive('d');
  EXPECT_EQ(Directory(window), "D:");
  EXPECT_TRUE(Marked('D'));
  // The count is of the listing's rows, drives and directories among them.
  const int rows = static_cast<int>(SendMessage(SlotOf(window).directoryList, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(Text(statusSelectionPane), SelectionSummaryText(big + 300, rows));
  EXPECT_NE(Text(statusSelectionPane).find("5368709420 Bytes"), std::string::npos);

  // A drive that is not ready leaves window, mark and selector as they were, silently.
  std::filesystem::remove_all(root / "a");
  ChooseDrive('a');
  EXPECT_EQ(Directory(window), "D:");
  EXPECT_TRUE(Marked('D'));
  EXPECT_EQ(ListRowText(Combo(), static_cast<int>(SendMessage(Combo(), CB_GETCURSEL, 0, 0)), true).substr(0, 5), "[-d-]");
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  EXPECT_EQ(WindowsOpen(), 1);
}

TEST_F(Toolbar, MailLogsOnWhenNeededAndStopsWhenLoggingOnFails) {
  std::filesystem::copy_file(KX_FAKE_MAPI, root / "c" / "WORK" / "MAPI.DLL");
  ASSERT_EQ(LoadMapi(), kMapiLoaded);
  // The frame's mail commands as they arrive; Log On succeeds when `logOnWorks` says so.
  static std::vector<WPARAM> seen;
  static bool logOnWorks;
  static WNDPROC original;
  original = SetWindowProc(frameWindow, [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND && wp >= 4044 && wp <= 4047) {
      seen.push_back(wp);
      if (wp == 4044 && logOnWorks) MailSession = 1;
      if (wp == 4045) MailSession = 0;
      return 0;  // the order the button sends is under test here, not the commands' own work
    }
    return CallWindowProc(original, w, m, wp, lp);
  });
  struct Case {
    bool loggedOn, logOnWorks;
    std::vector<WPARAM> commands;
  } cases[] = {{false, false, {4044}}, {false, true, {4044, 4047, 4045}}, {true, false, {4047}}};
  for (const Case& c : cases) {
    seen.clear();
    MailSession = c.loggedOn ? 1 : 0;
    logOnWorks = c.logOnWorks;
    SendMessage(toolbarWindow, WM_COMMAND, 169, 0);
    EXPECT_EQ(seen, c.commands) << c.loggedOn << c.logOnWorks;
  }
  SetWindowProc(frameWindow, original);
  MailSession = 0;
  UnloadMapi();
}

TEST_F(Toolbar, ACommandToTheToolbarGivesTheSelectorTheFocus) {
  SendMessage(toolbarWindow, WM_COMMAND, CMD_TAKE_FOCUS, 0);
  EXPECT_EQ(GetFocus(), Combo());
}

}  // namespace
