// Dragging rows out of the pane lists with the mouse and by command: the pointer pictures, where a
// drop lands and what the drop operation does there, its checks and its confirmation, and the drop
// into another program. Archive operations are driven end to end (tests/e2e); here the disk side.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "kx52/catalogue/rows.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/confirm_delete.h"
#include "kx52/windows/drag_drop.h"
#include "platform/backend/backend.h"
#include "tests/windows/bars_fixture.h"
#include "tests/windows/dialog_answers.h"
#include "tests/windows/panes_fixture.h"
// After the program's headers, which name the frame's message themselves.
#include "platform/shell.h"

namespace fs = std::filesystem;
using fixtures::DialogStep;
using fixtures::ItemText;
using fixtures::Press;
using fixtures::WithSteps;

namespace {

// A window of another program as the drag sees it: it takes dropped files and is none of ours.
std::vector<std::string> foreignDrops;
// Both are written by ForeignProc during a drop and outlive it, so the test can read afterwards
// whether the drop point lay outside the client area.
BOOL foreignNonClient = FALSE;
POINT foreignPoint{};

LRESULT CALLBACK ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    HDROP drop = static_cast<HDROP>(wParam);
    // Index 0xFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char path[4096] = {};
      DragQueryFile(drop, i, path, sizeof path);
      foreignDrops.emplace_back(path);
    }
    // DragQueryPoint returns nonzero for a point in the client area, hence the negation. It needs
    // the drop handle, so it comes before DragFinish frees it.
    foreignNonClient = !DragQueryPoint(drop, &foreignPoint);
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class DragDrop : public fixtures::Bars {
 protected:
  void SetUp() override {
    Bars::SetUp();
    ConfirmFlags = 0;
    // The mode, the switches and the confirmations are globals that tests change, so each test
    // sets them back to a known start.
    dragMode = DragCopy;
    Switches = SwitchSettings{};
    WriteFile(Work("a.txt"), "aaa");
    WriteFile(Work("b.txt"), "bb");
    WriteFile(Work("Tree/x"), "x");
    fs::create_directories(root / "c/OTHER");
    // A window opened without an archive shows the current directory, so the first is opened
    // before the change to C:\OTHER and the second after it.
    one = Open("");
    ASSERT_EQ(_chdir("C:\\OTHER"), 0);
    two = Open("");
    ASSERT_TRUE(one && two);
    // The windows stand side by side, 0 to 440 and 450 to 890, so that a point over one is never
    // covered by the other.
    MoveWindow(one, 0, 0, 440, 300, TRUE);
    MoveWindow(two, 450, 0, 440, 300, TRUE);
    SendMessage(mdiClient, WM_MDIACTIVATE, one, 0);
    KxTestRunUntilIdle();
    KxTestClearMessageBoxes();
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave Shift down, which would turn the copies of
    // later tests into moves.
    kx::input::key(VK_SHIFT, false);
    Bars::TearDown();
  }

  // The distance of the slot from the start of the table is the number RefreshDirectoryPane takes.
  static int Index(HWND window) { return static_cast<int>(&SlotOf(window) - WindowTable.data()); }
  static HWND DirList(HWND window) { return SlotOf(window).directoryList; }
  static HWND ArcList(HWND window) { return SlotOf(window).archiveList; }

  // Selects the rows whose on-disk names are given, and nothing else.
  static void Select(HWND list, std::initializer_list<std::string> names) {
    // Index -1 with FALSE clears the whole selection first.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const std::string& name : names) {
      int index = StoredRowIndex(list, name);
      ASSERT_GE(index, 0) << name;
      SendMessage(list, LB_SETSEL, TRUE, index);
    }
  }

  static POINT RowPoint(HWND list, int index) {
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    // The point lies 30 pixels into the row and halfway down, in client coordinates as Mouse takes
    // them.
    return {item.left + 30, (item.top + item.bottom) / 2};
  }

  // The centre of `target` in the client coordinates of `list`; for the MDI client, a place below
  // the windows.
  static POINT Over(HWND list, HWND target) {
    RECT r{};
    GetWindowRect(target, &r);
    POINT at{(r.left + r.right) / 2, target == mdiClient ? r.bottom - 20 : (r.top + r.bottom) / 2};
    // The point may well lie outside the list, with negative or large coordinates. That is what a
    // captured mouse reports when the pointer is over another window.
    ScreenToClient(list, &at);
    return at;
  }

  static void Mouse(HWND list, POINT at, UINT message) {
    if (message == WM_LBUTTONDOWN) KxTestAdvanceClock(1000);  // a press, never the second of a double-click
    KxTestMouse(list, at.x, at.y, message);
    // The queue is emptied after each event, so a check that follows sees its full effect.
    KxTestRunUntilIdle();
  }

  // Presses on the row of `name` (the press selects it), keeps `more` selected as well, moves over
  // `target` and releases there, Shift held at the release when asked.
  void DragRows(HWND list, const std::string& name, std::initializer_list<std::string> more, HWND target,
                bool shift = false) {
    int index = StoredRowIndex(list, name);
    ASSERT_GE(index, 0) << name;
    // The press has to come before the further rows are added, because it leaves only its own row
    // selected.
    Mouse(list, RowPoint(list, index), WM_LBUTTONDOWN);
    for (const std::string& other : more) SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, other));
    POINT over = Over(list, target);
    Mouse(list, over, WM_MOUSEMOVE);
    // Shift goes down after the last move, so it is the state of the key at the release that
    // decides between copy and move.
    if (shift) kx::input::key(VK_SHIFT, true);
    Mouse(list, over, WM_LBUTTONUP);
    // The key is let go at once, so the next drag starts without it.
    kx::input::key(VK_SHIFT, false);
    KxTestRunUntilIdle();
  }

  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const KxMessageBoxRecord& box : KxTestMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  static std::string StringText(int id) {
    // The buffer starts as zeros, so an id without a string gives empty text.
    char text[512] = {};
    LoadString(0, id, text, sizeof text);
    return text;
  }
  // 32512 is the number of the standard arrow cursor. During a drag the arrow carries a picture
  // instead, so this also tells whether the drag has cleaned up after itself.
  static bool ArrowIsStandard() { return KxTestCursorStandardId(LoadCursor(0, IDC_ARROW)) == 32512; }

  HWND one = 0, two = 0;
};

TEST_F(DragDrop, APressAndReleaseWithoutAMoveSelectsAndStartsNoDrag) {
  HWND list = DirList(one);
  // Both rows are selected beforehand, to show that a plain press leaves just the pressed one.
  Select(list, {"a.txt", "b.txt"});
  int index = StoredRowIndex(list, "b.txt");
  Mouse(list, RowPoint(list, index), WM_LBUTTONDOWN);
  EXPECT_EQ(ShownDragImage(), "");
  Mouse(list, RowPoint(list, index), WM_LBUTTONUP);
  EXPECT_EQ(ShownDragImage(), "");
  EXPECT_TRUE(ArrowIsStandard());
  EXPECT_EQ(SelectedRows(list), std::vector<int>{index});  // the system list box chose the row
  // The press may capture the mouse; after the release the capture has to be gone, or other
  // windows would get no mouse input.
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_TRUE(fs::exists(Work("b.txt")));
  EXPECT_FALSE(fs::exists(root / "c/OTHER/b.txt"));
}

// The picture depends on three things: a refusing target gives NODROP whatever the mode, otherwise
// Shift chooses copy or move, and more than one selected row gives the MULT form.
TEST_F(DragDrop, ThePointerShowsTheModeTheCountAndWhetherTheTargetTakesTheDrop) {
  HWND list = DirList(one);
  HWND strip = SlotOf(two).directoryTitle;  // a window of ours that takes no drop
  struct Case {
    const char* what;
    std::initializer_list<std::string> more;
    HWND over;
    bool shift;
    std::string image;
  };
  const Case cases[] = {
      {"one row over a pane", {}, DirList(two), false, "COPY"},
      {"two rows over a pane", {"b.txt"}, DirList(two), false, "MULTCOPY"},
      {"Shift: one row moves", {}, ArcList(two), true, "FILEMOV"},
      {"Shift: two rows move", {"b.txt"}, mdiClient, true, "MULTMOVE"},
      {"over the trash can", {}, ToolbarControl(11), false, "COPY"},
      {"over a drive button", {}, Button('A'), false, "COPY"},
      {"over a strip", {}, strip, false, "NODROP"},
      {"over the status bar", {}, statusBar, true, "NODROP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mouse(list, RowPoint(list, StoredRowIndex(list, "a.txt")), WM_LBUTTONDOWN);
    // These rows are added after the press, which would otherwise drop them from the selection.
    for (const std::string& other : c.more) SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, other));
    // The first move starts the drag. Shift goes down only after that, and the second move to the
    // same place lets the picture follow the key.
    Mouse(list, Over(list, c.over), WM_MOUSEMOVE);
    if (c.shift) kx::input::key(VK_SHIFT, true);
    Mouse(list, Over(list, c.over), WM_MOUSEMOVE);
    EXPECT_EQ(ShownDragImage(), c.image);
    EXPECT_FALSE(ArrowIsStandard());  // every pointer of the program carries the picture
    kx::input::key(VK_SHIFT, false);
    // Released over the source list: nothing happens, the arrow is itself again.
    Mouse(list, RowPoint(list, 0), WM_MOUSEMOVE);
    // The source list takes no drop from itself, so releasing there ends the drag without touching
    // a file.
    Mouse(list, RowPoint(list, 0), WM_LBUTTONUP);
    EXPECT_TRUE(ArrowIsStandard());
    EXPECT_EQ(ShownDragImage(), "");
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(fs::exists(root / "c/OTHER/a.txt"));
}

TEST_F(DragDrop, ShiftDuringTheDragTurnsTheImageToAMoveAndBack) {
  HWND list = DirList(one);
  Mouse(list, RowPoint(list, StoredRowIndex(list, "a.txt")), WM_LBUTTONDOWN);
  Mouse(list, Over(list, DirList(two)), WM_MOUSEMOVE);
  EXPECT_EQ(ShownDragImage(), "COPY");
  // The keys are sent to the list, which holds the capture during the drag, so it is given the
  // focus as well.
  SetFocus(list);
  struct Step {
    int vk;
    bool down;
    const char* image;
  };
  // The last step presses Control while Shift has not been released, and the picture must still go
  // back to a copy.
  for (const Step& s : {Step{VK_SHIFT, true, "FILEMOV"}, Step{VK_SHIFT, false, "COPY"}, Step{VK_SHIFT, true, "FILEMOV"},
                        Step{VK_CONTROL, true, "COPY"}}) {
    // The pointer does not move between the steps, so the picture has to change from the key
    // message alone.
    SendMessage(list, s.down ? WM_KEYDOWN : WM_KEYUP, s.vk, 0);
    EXPECT_EQ(ShownDragImage(), s.image) << s.vk << (s.down ? " down" : " up");
  }
  // The drag is ended over its own list, so that nothing is dropped and no capture is left for the
  // next test.
  Mouse(list, RowPoint(list, 0), WM_MOUSEMOVE);
  Mouse(list, RowPoint(list, 0), WM_LBUTTONUP);
}

TEST_F(DragDrop, ADragThatLosesTheCaptureEndsWithTheArrowAndDropsNothing) {
  HWND list = DirList(one);
  // Edit > Move works on the focused list of the window, so the command cases need it to be set.
  SlotOf(one).focusList = list;
  // A window outside the frame that can be activated in mid-drag.
  HWND elsewhere = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 900, 500, 50, 50, 0, 0, 0, nullptr);
  struct Case {
    const char* what;
    bool command;  // started by Edit > Move rather than by the mouse
    std::function<void()> lose;
  };
  const Case cases[] = {
      {"another window takes the capture", false, [&] { SetCapture(DirList(two)); }},
      {"Escape", false, [&] { SendMessage(list, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"a message box", false, [&] { MessageBox(one, "mid-drag", "Kestrix", MB_OK); }},
      {"another window is activated", false, [&] { SetActiveWindow(elsewhere); }},
      {"Escape in a command drag", true, [&] { SendMessage(list, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"a message box in a command drag", true, [&] { MessageBox(one, "mid-drag", "Kestrix", MB_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have activated another window or moved the focus, so both are set again
    // before each drag.
    SetActiveWindow(frameWindow);
    SetFocus(list);
    Select(list, {"a.txt"});
    POINT over = Over(list, DirList(two));
    if (c.command) {
      // Command 909 starts a move without a button press, so this drag shows FILEMOV where the
      // mouse drag shows COPY.
      SendMessage(frameWindow, WM_COMMAND, 909, 0);
      KxTestRunUntilIdle();
    } else {
      Mouse(list, RowPoint(list, StoredRowIndex(list, "a.txt")), WM_LBUTTONDOWN);
    }
    Mouse(list, over, WM_MOUSEMOVE);
    // Without a running drag the checks below would pass for the wrong reason, so this assertion
    // is fatal.
    ASSERT_EQ(ShownDragImage(), c.command ? "FILEMOV" : "COPY");
    c.lose();
    KxTestRunUntilIdle();
    EXPECT_EQ(ShownDragImage(), "");
    EXPECT_TRUE(ArrowIsStandard());
    EXPECT_NE(GetCapture(), list);
    if (c.command) {
      // While a command drag runs, the status line asks for a destination; afterwards it has to
      // show string 2000 again.
      EXPECT_STREQ(CurrentStatusText(), StringText(2000).c_str()) << "the request is gone";
    }
    // Nothing is tracked any more: a move starts no drag and a press and release over the other
    // pane drop nothing there.
    ReleaseCapture();
    Mouse(list, over, WM_MOUSEMOVE);
    EXPECT_EQ(ShownDragImage(), "");
    Mouse(list, over, WM_LBUTTONUP);
    EXPECT_FALSE(fs::exists(root / "c/OTHER/a.txt"));
    EXPECT_TRUE(fs::exists(Work("a.txt")));
    // The move command changed the mode, and a drag that is broken off has to reset it just as a
    // finished drop does.
    EXPECT_EQ(dragMode, DragCopy);
  }
  DestroyWindow(elsewhere);
}

TEST_F(DragDrop, DirectoryToDirectoryCopiesOrMovesWithProgress) {
  struct Case {
    const char* what;
    bool shift;
    bool sourceKept;
  };
  for (const Case& c : {Case{"copy", false, true}, Case{"Shift at the release moves", true, false}}) {
    SCOPED_TRACE(c.what);
    // The copy leaves a file in C:\OTHER and the move takes the source away, so both sides are put
    // right for each case. fs::remove only returns false when there is nothing to delete.
    WriteFile(Work("a.txt"), "aaa");
    fs::remove(root / "c/OTHER/a.txt");
    RefreshDirectoryPane(Index(one));
    std::string caption;
    BOOL frameTakesInput = TRUE;
    // The step looks at the progress dialog and presses nothing: the dialog closes by itself when
    // the files are done.
    WithSteps([&] { DragRows(DirList(one), "a.txt", {}, DirList(two), c.shift); },
              {[&](HWND dialog) {
                caption = fixtures::WindowText(dialog);
                frameTakesInput = IsWindowEnabled(frameWindow);
              }});
    EXPECT_EQ(caption, c.shift ? "Moving Files" : "Copying Files");
    EXPECT_FALSE(frameTakesInput);  // no window can be closed under the copy
    EXPECT_EQ(KxScratchRead(root / "c/OTHER/a.txt"), "aaa");
    EXPECT_EQ(fs::exists(Work("a.txt")), c.sourceKept);
    EXPECT_GE(StoredRowIndex(DirList(two), "a.txt"), 0);  // the target pane shows it
    // The source pane has to be listed again after a move, or it would offer a file that is gone.
    EXPECT_EQ(StoredRowIndex(DirList(one), "a.txt") >= 0, c.sourceKept);
    EXPECT_EQ(dragMode, DragCopy);
    // The text after << is evaluated only when the check fails, and then there is a first box to
    // show.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  }
}

// A directory among the rows refuses the whole drop, so a.txt is not copied even though it could
// have been. The source list and windows that take no drop end the drag without a message.
TEST_F(DragDrop, TheDropChecksItsRowsBeforeAnythingIsDone) {
  struct Case {
    const char* what;
    std::string row;
    std::initializer_list<std::string> more;
    HWND target;
    std::string box;  // empty: no message
    bool copied;
  };
  const Case cases[] = {
      {"a directory between directory panes", "a.txt", {"[Tree]"}, DirList(two), StringText(3047), false},
      {"dropped on its own list", "a.txt", {}, DirList(one), "", false},
      {"dropped on a window of ours that takes none", "a.txt", {}, SlotOf(two).directoryTitle, "", false},
      {"a directory to another pane's drive button", "[Tree]", {}, Button('A'), StringText(3047), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KxTestClearMessageBoxes();
    DragRows(DirList(one), c.row, c.more, c.target);
    EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(fs::exists(root / "c/OTHER/a.txt"), c.copied);
    EXPECT_TRUE(fs::exists(Work("a.txt")));
    // Drive A: is the target of the last case, so nothing may have landed there either.
    EXPECT_TRUE(fs::exists(root / "a/a.txt") == false);
  }
}

TEST_F(DragDrop, ConfirmMouseActionNamesSixRowsAndTheTargetAndOnlyYesGoesOn) {
  ConfirmFlags = CONFIRM_DRAG_N_DROP;
  for (int i = 1; i <= 7; ++i) WriteFile(Work("f" + std::to_string(i) + ".txt"), "f");
  // The files were written after the pane was listed, so it needs a new listing before their rows
  // can be found.
  RefreshDirectoryPane(Index(one));
  struct Case {
    const char* what;
    std::initializer_list<std::string> more;
    bool shift;
    int answer;
    // Each name is followed by a space, so six rows end in one and a seventh adds "..." after it.
    std::string names, label;
    bool copied;
  };
  // The case answered with Yes comes last, because it moves f1.txt away and the others need its
  // row.
  const Case cases[] = {
      {"seven rows: six names and ...", {"f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt", "f7.txt"}, false, IDCANCEL,
       "f1.txt f2.txt f3.txt f4.txt f5.txt f6.txt ...", "Copy To:", false},
      {"six rows: no ...", {"f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"}, false, AnswerNo,
       "f1.txt f2.txt f3.txt f4.txt f5.txt f6.txt ", "Copy To:", false},
      {"a move, Yes", {}, true, AnswerYes, "f1.txt ", "Move To:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag is shared and stays set after a cancelled dialog, so it is cleared before each
    // drop.
    dialogCancelled = 0;
    std::string caption, names, label, target;
    std::vector<DialogStep> steps{[&](HWND dialog) {
      caption = fixtures::WindowText(dialog);
      names = ItemText(dialog, 405);
      label = ItemText(dialog, 414);
      target = ItemText(dialog, 406);
      Press(dialog, c.answer);
    }};
    // After Yes a second dialog comes up and needs a step of its own, although nothing has to be
    // pressed in it.
    if (c.copied) steps.push_back([](HWND) {});  // the progress dialog
    WithSteps([&] { DragRows(DirList(one), "f1.txt", c.more, DirList(two), c.shift); }, steps);
    EXPECT_EQ(caption, "Confirm Mouse Action");
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(target, "C:\\OTHER");
    EXPECT_EQ(fs::exists(root / "c/OTHER/f1.txt"), c.copied);
    // The one case that goes through is a move, so the source is gone exactly when the target is
    // there.
    EXPECT_EQ(fs::exists(Work("f1.txt")), !c.copied);
    // No sets the flag just as Cancel does; only Yes leaves it at 0.
    EXPECT_EQ(dialogCancelled, c.copied ? 0 : 1);
  }
}

TEST_F(DragDrop, FOneInConfirmMouseActionOpensItsHelp) {
  // The fixture's program directory holds no help file, so opening help says so in a box.
  ConfirmFlags = CONFIRM_DRAG_N_DROP;
  size_t boxesAfterKey = 0;
  WithSteps([&] { DragRows(DirList(one), "a.txt", {}, DirList(two)); },
            {[&](HWND dialog) {
               // Clearing right before the key makes the count below show what F1 alone brought
               // up.
               KxTestClearMessageBoxes();
               KxTestKeys(dialog, {"F1"});
             },
             [&](HWND dialog) {
               // The confirmation is still open after F1, so the second step meets it again. The
               // boxes are counted before Cancel, which keeps the drop itself out of the count.
               boxesAfterKey = KxTestMessageBoxes().size();
               Press(dialog, IDCANCEL);
             }});
  EXPECT_EQ(boxesAfterKey, 1u);
  EXPECT_FALSE(fs::exists(root / "c/OTHER/a.txt"));
}

TEST_F(DragDrop, ADriveButtonTakesTheDirectoryTheSourceWindowLastUsedThere) {
  fs::create_directories(root / "a/DISKS/ONE");
  struct Case {
    const char* what;
    std::string remembered;  // empty: none
    bool toTheButton;        // KXM_DROP handed to the button itself rather than to the window
    fs::path landed;
  };
  const Case cases[] = {
      {"the drive's current directory", "", false, root / "a/DISKS"},
      {"the remembered directory", "A:\\DISKS\\ONE", false, root / "a/DISKS/ONE"},
      {"the button's own drop, remembered", "A:\\DISKS\\ONE", true, root / "a/DISKS/ONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each drive keeps a current directory of its own. Changing to C:\WORK afterwards leaves A: at
    // A:\DISKS, where the first case has to land.
    ASSERT_EQ(_chdir("A:\\DISKS"), 0);
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    // The slots are counted from drive A, so 'A' - 'A' is entry 0. An empty entry means that the
    // drive's current directory is used.
    SlotOf(one).driveDirectories['A' - 'A'] = c.remembered;
    WithSteps([&] {
      if (!c.toTheButton) return DragRows(DirList(one), "b.txt", {}, Button('A'));
      Select(DirList(one), {"b.txt"});
      // The message goes straight to the button, without a drag, so the rows have to be selected
      // by hand first. The button must find the source window from the list handle in it.
      SendMessage(Button('A'), KXM_DROP, 0, MAKELPARAM(DirList(one), Button('A')));
    }, {[](HWND) {}});
    EXPECT_EQ(KxScratchRead(c.landed / "b.txt"), "bb");
    // The second and third cases land in the same directory, and a file left by one would hide a
    // failure of the other.
    fs::remove(c.landed / "b.txt");
  }
}

// Dropping on the empty background has no archive to add to, so a dialog asks for a new one.
// Cancelling it must leave both windows open and say nothing.
TEST_F(DragDrop, TheBackgroundAsksForANewArchive) {
  std::string caption;
  WithSteps([&] { DragRows(DirList(one), "a.txt", {}, mdiClient); },
            {[&](HWND dialog) {
              caption = fixtures::WindowText(dialog);
              Press(dialog, IDCANCEL);
            }});
  EXPECT_EQ(caption, "Create A New Archive");
  EXPECT_EQ(WindowsOpen(), 2);  // cancelled: nothing opened, nothing done
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DragDrop, SpaceIsCheckedUnlessAMultiVolumeArchiveGoesToARemovableDrive) {
  // An archive that needs more room than any disk has: twice its size is added to what is needed.
  WriteFile(root / "g/big.zip", "");
  WriteFile(Work("big.zip"), "");
  // With this question on, a drop that passes the space check shows itself by asking, and can be
  // cancelled before any archive is touched.
  ConfirmFlags = CONFIRM_DRAG_N_DROP;
  struct Case {
    const char* what;
    std::string archive;
    bool multiVolume;
    bool refused;
  };
  // The switch does not lift the check by itself, as the fixed disk shows, nor does a removable
  // drive without the switch; it takes both together.
  const Case cases[] = {
      {"fixed disk", "C:\\WORK\\big.zip", true, true},
      {"removable drive, no multi-volume", "G:\\big.zip", false, true},
      {"removable drive past B:, multi-volume", "G:\\big.zip", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KxTestClearMessageBoxes();
    Switches.multiVolumeSupport = c.multiVolume;
    WindowSlot& target = SlotOf(two);
    // The slot is given the archive's path without opening it, which is enough for the checks made
    // before the operation.
    target.archivePath = target.archiveFile = c.archive;
    // Twice 2^61 is 2^62, which no disk has free but which still fits a signed 64-bit number,
    // whose largest value is 2^63 - 1.
    WriteArchiveWord(two, WW_ARCHIVE_BYTES, int64_t{1} << 61);
    std::string asked;
    std::vector<DialogStep> steps;
    if (!c.refused)
      steps.push_back([&](HWND dialog) {
        // Field 406 names the target, so it shows that the question is about this archive. It
        // stays empty when the drop was refused earlier.
        asked = ItemText(dialog, 406);
        Press(dialog, IDCANCEL);
      });
    WithSteps([&] { DragRows(DirList(one), "a.txt", {}, ArcList(two)); }, steps);
    EXPECT_EQ(Boxes(), c.refused ? std::vector<std::string>{StringText(3005)} : std::vector<std::string>{});
    EXPECT_EQ(asked, c.refused ? "" : c.archive);
  }
}

TEST_F(DragDrop, CommentRowsAreRefusedForArchivesAndTheTrashAndIgnoredForDirectories) {
  // The second zip call reads a one-line comment for a.txt from its input, which gives the archive
  // list a comment row beside the member rows.
  Shell("cd '" + Work("").string() + "' && zip -q x.zip a.txt b.txt && echo 'a note' | zip -q -c x.zip a.txt");
  HWND window = Open("C:\\WORK\\x.zip");
  ASSERT_TRUE(window);
  // Placed below the other two windows, so that none of the targets is covered.
  MoveWindow(window, 0, 310, 440, 200, TRUE);
  KxTestRunUntilIdle();
  HWND list = ArcList(window);
  int comment = -1;
  std::vector<std::string> rows = Rows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (IsCommentRow(rows[i])) comment = static_cast<int>(i);
  ASSERT_GE(comment, 0);
  // y.zip does not exist: the path alone makes the pane count as an archive, and the end of the
  // test checks that no drop created the file.
  SlotOf(two).archivePath = SlotOf(two).archiveFile = "C:\\OTHER\\y.zip";
  struct Case {
    const char* what;
    bool memberToo;
    HWND target;
    std::string box;
  };
  // A member selected along with the comment does not save the drop: archive and trash can refuse
  // it as a whole. Towards a directory a comment is skipped, which leaves nothing to do and
  // nothing to report.
  const Case cases[] = {
      {"to an archive", true, ArcList(two), kTextNoCommentDrag},
      {"to the trash can", true, ToolbarControl(11), kTextNoCommentDelete},
      {"only comments to a directory", false, DirList(two), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KxTestClearMessageBoxes();
    // The press on the comment row selects it, and the member is added only afterwards, since the
    // press would clear it.
    Mouse(list, RowPoint(list, comment), WM_LBUTTONDOWN);
    if (c.memberToo) SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, "b.txt"));
    Mouse(list, Over(list, c.target), WM_MOUSEMOVE);
    Mouse(list, Over(list, c.target), WM_LBUTTONUP);
    EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    // The list has to keep all its rows, the comment and the members alike.
    EXPECT_EQ(Rows(list).size(), rows.size());
  }
  EXPECT_FALSE(fs::exists(root / "c/OTHER/y.zip"));
  EXPECT_FALSE(fs::exists(root / "c/OTHER/b.txt"));
}

TEST_F(DragDrop, TheDeleteKeyAndTheTrashCanDeleteTheFocusedSelection) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  HWND list = DirList(one);
  const Case cases[] = {
      {"Delete key (961)", [&] { SendMessage(frameWindow, WM_COMMAND, 961, 0); }},
      {"dragged onto the trash can", [&] { DragRows(list, "a.txt", {}, ToolbarControl(11)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before deleted the file, so it is written again and the pane listed anew to get its
    // row back.
    WriteFile(Work("a.txt"), "aaa");
    RefreshDirectoryPane(Index(one));
    // The command names no list; it works on the one stored here as focused.
    SlotOf(one).focusList = list;
    Select(list, {"a.txt"});
    KxTestClearMessageBoxes();
    c.act();
    KxTestRunUntilIdle();
    EXPECT_FALSE(fs::exists(Work("a.txt")));
    // b.txt is not selected, so it shows that the deletion stops at the selection.
    EXPECT_TRUE(fs::exists(Work("b.txt")));
    EXPECT_LT(StoredRowIndex(list, "a.txt"), 0);
    EXPECT_TRUE(Boxes().empty());
  }
  // With nothing selected the command has to say so and delete nothing.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  SendMessage(frameWindow, WM_COMMAND, 961, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>{StringText(3045)});
  EXPECT_TRUE(fs::exists(Work("b.txt")));
}

TEST_F(DragDrop, AddAndMoveStartADragAtOnceThatKeepsTheSelection) {
  HWND list = DirList(one);
  SlotOf(one).focusList = list;
  struct Case {
    WPARAM command;
    int request;
    const char* image;
    bool moved;
  };
  // Command 908 copies and 909 moves. The second number is the string with which the status line
  // asks for a destination.
  for (const Case& c : {Case{908, 232, "MULTCOPY", false}, Case{909, 233, "MULTMOVE", true}}) {
    SCOPED_TRACE(c.command);
    WriteFile(Work("a.txt"), "aaa");
    WriteFile(Work("b.txt"), "bb");
    // Files left by the copy case would make the move case look done before it starts.
    for (const char* name : {"a.txt", "b.txt"}) fs::remove(root / "c/OTHER" / name);
    RefreshDirectoryPane(Index(one));
    Select(list, {"a.txt", "b.txt"});
    SendMessage(frameWindow, WM_COMMAND, c.command, 0);
    KxTestRunUntilIdle();
    EXPECT_EQ(ShownDragImage(), c.image);  // at once, before any move
    EXPECT_STREQ(CurrentStatusText(), StringText(c.request).c_str());
    // The pointer goes to the destination, over things that take no drop too; the request stays.
    Mouse(list, Over(list, statusBar), WM_MOUSEMOVE);
    // A mouse drag shows NODROP over the status bar. A command drag keeps its picture, because the
    // pointer is only on its way to the destination.
    EXPECT_EQ(ShownDragImage(), c.image);
    EXPECT_STREQ(CurrentStatusText(), StringText(c.request).c_str());
    // The press on the destination goes to no list box: the selection stays.
    POINT over = Over(list, DirList(two));
    WithSteps([&] {
      // A command drag starts with no button down, so it takes both a press and a release on the
      // destination to drop.
      Mouse(list, over, WM_LBUTTONDOWN);
      EXPECT_EQ(SelectedRows(list).size(), 2u);
      Mouse(list, over, WM_LBUTTONUP);
    }, {[](HWND) {}});
    EXPECT_EQ(KxScratchRead(root / "c/OTHER/b.txt"), "bb");
    EXPECT_EQ(fs::exists(Work("b.txt")), !c.moved);
    EXPECT_TRUE(ArrowIsStandard());
    EXPECT_EQ(dragMode, DragCopy);
  }
  SendMessage(list, LB_SETSEL, FALSE, -1);
  // With nothing selected the command must give the message alone and start no drag, so no picture
  // may appear.
  KxTestClearMessageBoxes();
  SendMessage(frameWindow, WM_COMMAND, 908, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(Boxes(), std::vector<std::string>{StringText(3045)});
  EXPECT_EQ(ShownDragImage(), "");
}

TEST_F(DragDrop, AnotherProgramGetsTheFilesAsDroppedFiles) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ForeignProc;
  wc.lpszClassName = "SomeoneElsesWindow";
  RegisterClass(&wc);
  struct Case {
    const char* what;
    // The two cases differ in how the window is made and in where the received paths are read
    // from.
    std::function<HWND()> make;
    std::function<std::vector<std::string>(HWND)> received;
  };
  const Case cases[] = {
      {"a window of no class of ours that takes files",
       [] {
         HWND w = CreateWindow("SomeoneElsesWindow", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 950, 100, 200, 200, 0,
                               0, 0, nullptr);
         DragAcceptFiles(w, TRUE);
         return w;
       },
       [](HWND) { return foreignDrops; }},
      {"another program's window", [] { return KxTestAddForeignWindow(RECT{950, 100, 1150, 300}); },
       [](HWND w) { return KxTestForeignWindowDrops(w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND foreign = c.make();
    ASSERT_NE(foreign, 0);
    // The list keeps its entries between drops, so it is emptied before each one.
    foreignDrops.clear();
    // A directory may go along here, unlike a drop between panes, because the other program
    // receives only paths.
    DragRows(DirList(one), "a.txt", {"b.txt", "[Tree]"}, foreign);
    // The paths come in the order of the rows and not in the order of selection: Tree was added
    // last and is handed over first.
    EXPECT_EQ(c.received(foreign), (std::vector<std::string>{"C:\\WORK\\Tree", "C:\\WORK\\a.txt", "C:\\WORK\\b.txt"}));
    DestroyWindow(foreign);
  }
  // Where it landed, in the target's client area.
  EXPECT_FALSE(foreignNonClient);
}

TEST_F(DragDrop, MembersAreHandedOverOnlyFromInsideTheExtractionInTheirOwnSpelling) {
  WriteFile(Work("src/Mixed.Txt"), "m");
  WriteFile(Work("src/plain.txt"), "p");
  WriteFile(Work("src/evil.txt"), "e");
  // Zipped from inside src, the members get bare names, and the archive lies one level up, outside
  // the files it packs.
  Shell("cd '" + Work("src").string() + "' && zip -q ../m.zip Mixed.Txt plain.txt evil.txt");
  HWND window = Open("C:\\WORK\\m.zip");
  ASSERT_TRUE(window);
  // What an extraction left in C:\OUT: two files, and a link where evil.txt would be.
  WriteFile(root / "c/OUT/Mixed.Txt", "m");
  WriteFile(root / "c/OUT/plain.txt", "p");
  WriteFile(root / "outside.txt", "secret");
  // The link bears a member's name but leads out of C:\OUT, so its path may not be handed over.
  fs::create_symlink(root / "outside.txt", root / "c/OUT/evil.txt");
  HWND list = ArcList(window);
  // Index -1 with TRUE selects all rows, so evil.txt is asked for like the others and has to be
  // left out by DroppedPaths.
  SendMessage(list, LB_SETSEL, TRUE, -1);
  // The directory is given as "out" on purpose: the returned paths must carry the on-disk spelling
  // "OUT", and "Mixed.Txt" its own capitals.
  std::vector<std::string> paths = DroppedPaths(list, "C:\\out");
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\OUT\\Mixed.Txt", "C:\\OUT\\plain.txt"}));
}

}  // namespace
