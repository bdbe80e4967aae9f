// The command texts of the comment, self-extracting, repair and rename commands on the recording
// engine library and launcher, in their switch orders, with the settings that add switches.
#include <gtest/gtest.h>

#include <functional>

#include "kx52/windows/directory_pane.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

// Sends each utility command by its number and compares the whole text that reaches the engine
// library or the launcher. OpenWith decides where a command finds its archive, in the window
// itself or in the directory pane, and Given reads back whichever of the two records was written.
// Switches, the record files and the windows outlive a command, so the table test resets them for
// each case, and sets the switches before the window is opened. The join test adds a password
// dialog that opens from within another dialog.
class UtilityCommands : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    WriteFile(Work("a.txt"), "a\n");
    Shell("cd '" + Work("").string() + "' && zip -q T.zip a.txt && arj a -y T.arj a.txt >/dev/null");
  }
  // The window of `archive` with its member a.txt selected and the archive pane focused, or its
  // directory pane focused with `file` selected.
  HWND OpenWith(const char* archive, int kind, const char* file) {
    HWND window = Open(archive, kind);
    WindowSlot& slot = SlotOf(window);
    // The window's number is its slot's place in WindowTable, found by subtracting addresses. This
    // works only while slot is a reference into the table; a copy would give a meaningless number.
    RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
    SendMessage(slot.archiveList, LB_SETSEL, TRUE, StoredRowIndex(slot.archiveList, "a.txt"));
    slot.focusList = slot.archiveList;
    if (*file) {
      SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, file));
      slot.focusList = slot.directoryList;
    }
    return window;
  }
  // A recorded engine call comes before the launcher's text, so a leftover engine.rec would hide
  // what a launcher command was given. The table test therefore removes both records before each
  // command.
  std::string Given() {
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    return calls.empty() ? Launcher("cmndargs") : calls.back().command;
  }
};

TEST_F(UtilityCommands, EachCommandsTextInItsOrder) {
  // P has only its opening quote, so that a case can add the program's name and close it: P +
  // "ARJ\"" gives "C:\KX 52\ARJ" in quotes. T and L are complete quoted paths.
  const std::string P = R"("C:\KX 52\)", T = R"("C:\KX 52\KX5TEMP\")", L = R"("C:\KX 52\KX5TEMP\kx5files")";
  struct Case {
    WPARAM command;
    const char* archive;
    int kind;
    const char* file;  // selected in the directory pane, which then has the focus
    std::function<void()> settings;
    std::string given;
  };
  auto none = [] {};
  // The internal engine's texts have two spaces before each part and end in -q, while the
  // launcher's have single spaces. Each date setting shows in the form of its engine:
  // setToNewestDate is -o for the ZIP of command 918 and -s for the ARJ of command 914.
  const Case cases[] = {
      {915, "C:\\WORK\\T.zip", KIND_ZIP, "", none, "  -z  C:\\WORK\\T.zip  -=  -b" + T + "  -q"},
      {915, "C:\\WORK\\T.zip", KIND_ZIP, "", [] { Switches.usePkzip = true; Switches.keepOrigArcDate = true; },
       P + "pkzip\" -z C:\\WORK\\T.zip -= -k -b" + T},
      {915, "C:\\WORK\\T.arj", KIND_ARJ, "", [] { Switches.keepBackup = true; },
       P + "ARJ\" C -z C:\\WORK\\T.arj -k -w" + T},
      {915, "", KIND_ZIP, "T.arj", none, P + "ARJ\" C -z C:\\WORK\\T.arj -w" + T},
      {918, "C:\\WORK\\T.zip", KIND_ZIP, "", [] { Switches.setToNewestDate = true; },
       "  -c  C:\\WORK\\T.zip  -=  -o  -b" + T + "  @" + L + "  -q"},
      {918, "C:\\WORK\\T.arj", KIND_ARJ, "", [] { Switches.keepOrigArcDate = true; },
       P + "ARJ\" C -jz C:\\WORK\\T.arj -s1 -w" + T + " !" + L},
      {989, "", KIND_ZIP, "T.arj", [] { Switches.recurseSubdirs = true; },
       P + "ARJ\" Y C:\\WORK\\T.exe -je -jyo -r -w" + T},
      {990, "", KIND_ZIP, "T.zip", none, P + "zip2exe\" C:\\WORK\\T.zip"},
      {979, "", KIND_ZIP, "T.arj", [] { Switches.multiVolumeSupport = true; },
       P + "ARJ\" X C:\\WORK\\T.arj -jr -va -w" + T},
      {980, "", KIND_ZIP, "T.zip", none, P + "pkzipfix\" C:\\WORK\\T.zip C:\\WORK"},
      {914, "C:\\WORK\\T.arj", KIND_ARJ, "", [] { Switches.setToNewestDate = true; },
       P + "ARJ\" N C:\\WORK\\T.arj -s -w" + T + " !" + L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.given);
    Switches = SwitchSettings{};
    // On in each case, to show which commands take it up: only command 989 expects ARJ's -jyo. The
    // case's own settings are applied on top.
    Switches.overwriteExistingFiles = true;
    c.settings();
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.cmndargs");
    // Command 989 writes to T.exe, so each case starts without one; no message box is expected
    // from any of them.
    std::filesystem::remove(Work("T.exe"));
    HWND window = OpenWith(c.archive, c.kind, c.file);
    KxTestClearMessageBoxes();
    SendMessage(frameWindow, WM_COMMAND, c.command, 0);
    KxTestRunUntilIdle();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Given(), c.given);
    // The child window is closed before the next case opens the same archive again with other
    // settings.
    SendMessage(mdiClient, WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    KxTestRunUntilIdle();
  }
}

}  // namespace

namespace {

// With a password asked and the dialog cancelled, the join runs without one.
TEST_F(UtilityCommands, JoinWithThePasswordCancelledRunsWithoutIt) {
  Shell("cd '" + Work("").string() + "' && cp T.arj P2.arj");
  HWND window = OpenWith("", KIND_ZIP, "T.arj");
  // Adds a second row to the T.arj that OpenWith selected, as the list keeps several rows selected
  // at once.
  SendMessage(SlotOf(window).directoryList, LB_SETSEL, TRUE, StoredRowIndex(SlotOf(window).directoryList, "P2.arj"));
  Switches.password = true;
  static bool passwordAsked;
  passwordAsked = false;
  WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, 920, 0); },
              [](HWND dialog) {
                EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 369), {"New Set"}));
                KxTestRunUntilIdle();
                // The password dialog comes up inside OK: it is cancelled from a timer.
                SetTimer(0, 0, 50, [](HWND, UINT, UINT id, DWORD) {
                  // The timer would repeat every 50 ms, so it is stopped before it cancels the
                  // dialog.
                  KillTimer(0, id);
                  HWND password = GetActiveWindow();
                  char caption[64] = {};
                  GetWindowText(password, caption, sizeof caption);
                  // If some other window is active at this moment, the flag stays false and the
                  // check after the dialog fails.
                  passwordAsked = std::string(caption) == "Password Protection";
                  SendMessage(password, WM_COMMAND, IDCANCEL, 0);
                });
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
              });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  EXPECT_TRUE(passwordAsked);
  // The name with a space is in quotes, and there is no -g although password is on. The archives
  // to join are not in the command but in the list file after the exclamation mark.
  EXPECT_EQ(Launcher("cmndargs"), "\"C:\\KX 52\\ARJ\" J \"C:\\WORK\\New Set\" !\"C:\\KX 52\\KX5TEMP\\kx5files\"");
  // P2.arj comes first although T.arj was selected first, so the list does not follow the order of
  // selection. Each line, the last one too, ends in CR LF.
  EXPECT_EQ(Read(temp / "kx5files"), "C:\\WORK\\P2.arj\r\nC:\\WORK\\T.arj\r\n");
}

}  // namespace
