// Edit > Test on the headless back end: the command each route gets, the outcome shown, the
// archives of the directory pane, and a second operation or a close while a test runs.
#include "kx52/drivers/test_archive.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/password_dialog.h"
#include "tests/drivers/real_engines_fixture.h"

namespace {

// Sends the test command to the frame window and reads back what happened from the recorded engine
// calls, the launcher's files and the message boxes. TestCommand uses recording engines, so it can
// compare exact command texts and set the outcome through environment variables; RealTest lets the
// real engines judge good, damaged and encrypted archives. The slot's focusList decides which
// archive is tested, while Switches decides the route and whether a password is asked. Records and
// boxes outlive a command, so they are cleared before each run.
constexpr WPARAM kTestCommand = 919;

// Replaces the first %s by plain text, so the backslashes of a path need no escaping. The format
// must contain %s: without it find returns npos and replace throws std::out_of_range.
std::string Format(const char* format, const std::string& argument) {
  std::string text(format);
  text.replace(text.find("%s"), 2, argument);
  return text;
}

class TestCommand : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    // X.ARJ is one line of text and no real archive, as these tests look at the command built for
    // it and not at what an engine makes of it. The file is in capitals on disk, and the window
    // below is opened as GOOD.ZIP, yet the cases expect x.arj and good.zip in small letters.
    Shell("cd '" + Work("").string() + "' && echo text > a.txt && zip -q good.zip a.txt && echo x > X.ARJ && echo r > README.TXT");
    window = Open("C:\\WORK\\GOOD.ZIP");
    ASSERT_NE(window, 0);
    // With the archive pane as focusList, the command takes the window's own archive; tests of the
    // directory pane change this field.
    SlotOf(window).focusList = SlotOf(window).archiveList;
  }
  // Old records go first: a run that starts nothing would otherwise leave the files of the run
  // before and seem to have worked. SendMessage returns when the command has been handled, so the
  // boxes and records can be read straight after.
  void RunTest() {
    KxTestClearMessageBoxes();
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.args");
    SendMessage(frameWindow, WM_COMMAND, kTestCommand, 0);
  }
  std::string CurrentDirectory() {
    char cwd[300] = "";
    _getcwd(cwd, sizeof cwd);
    return cwd;
  }
  HWND window = 0;
};

TEST_F(TestCommand, TheActiveArchiveOnEitherRoute) {
  struct Case {
    const char* name;
    bool usePkzip, viewProgress, oldPkzip;
    std::string internal;  // the unzip engine's text, or empty for the DOS route
    std::string cmndargs;
  };
  const Case cases[] = {
      {"internal, quiet", false, false, false, R"(  -t  C:\WORK\good.zip  -q)", ""},
      {"internal, progress shown", false, true, false, R"(  -t  C:\WORK\good.zip)", ""},
      {"PKUNZIP", true, false, false, "", R"("C:\KX 52\pkunzip" -t C:\WORK\good.zip -) --)"},
      {"the old PKUNZIP", true, false, true, "", R"("C:\KX 52\pkunzip" -t C:\WORK\good.zip)"},
  };
  // This is neither the archive's directory nor the program's, so the check after each run can
  // tell that the starting directory was restored.
  ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    Switches.viewArchiveProgress = c.viewProgress;
    Switches.oldPkzip = c.oldPkzip;
    // Both are on in each case, yet only the newer PKUNZIP's text ends in -) --). The internal
    // engine and the old PKUNZIP must get neither switch.
    Switches.zipDpmi = Switches.xmsUsage = true;
    RunTest();
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    // A text in internal means exactly one engine call and no launcher. An empty one means the
    // reverse, with the command read from the launcher's files.
    if (!c.internal.empty()) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].entry, "unzip");
      EXPECT_EQ(calls[0].command, c.internal);
      // The archive lies in Work("") itself, so parent_path here only takes off the trailing
      // separator and does not go up a directory.
      EXPECT_EQ(calls[0].directory, Work("").parent_path().string()) << "the engine works in the archive's directory";
      EXPECT_FALSE(LauncherRan());
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(Launcher("cmndargs"), c.cmndargs);
      EXPECT_EQ(Launcher("args"), temp.string() + "\n") << "a test is always shown, never in the background";
      EXPECT_EQ(Launcher("show"), "5");
      EXPECT_EQ(Launcher("pwd"), Work("").parent_path().string() + "\n");
    }
    EXPECT_EQ(CurrentDirectory(), "C:\\TOOLS") << "the directory it started in is current again";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Format(kTextTestPassed, "C:\\WORK\\good.zip")});
  }
}

TEST_F(TestCommand, TheEnginesOutcomeIsShown) {
  struct Case {
    bool usePkzip;
    const char* result;
    bool passed;
  };
  for (const Case& c : {Case{false, "0", true}, Case{false, "2", false}, Case{true, "0", true}, Case{true, "3", false}}) {
    SCOPED_TRACE(std::string(c.usePkzip ? "DOS " : "internal ") + c.result);
    Switches.usePkzip = c.usePkzip;
    // Both routes get the same result, so the case need not know which variable is read. With
    // usePkzip on and "3", for example, the launcher's status is 3 and the box must hold the
    // failure text.
    setenv("KX_ENGINE_RESULT", c.result, 1);
    setenv("KX_LAUNCHER_STATUS", c.result, 1);
    RunTest();
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    const KxMessageBoxRecord& box = KxTestMessageBoxes()[0];
    EXPECT_EQ(box.text, Format(c.passed ? kTextTestPassed : kTextTestFailed, "C:\\WORK\\good.zip"));
    EXPECT_EQ(box.owner, window);
    // The two icon values, 0x40 and 0x30, have no bit in common, so a plain & tells them apart.
    EXPECT_TRUE(box.flags & (c.passed ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
  }
}

TEST_F(TestCommand, ArchivesSelectedInTheDirectoryPane) {
  HWND pane = SlotOf(window).directoryList;
  SlotOf(window).focusList = pane;
  struct Case {
    const char* selected;  // a row as the pane shows it; empty: nothing
    std::vector<std::string> boxes;
    std::string cmndargs;  // empty: nothing ran
  };
  // An empty selection gives message 3014 and a file that is no archive gives 3039, and in both
  // cases nothing may run. Only x.arj gets as far as a command.
  const Case cases[] = {
      {"", {StringMessage(3014, "")}, ""},
      {"readme.txt", {StringMessage(3039, "")}, ""},
      {"x.arj", {Format(kTextTestPassed, "C:\\WORK\\x.arj")}, R"("C:\KX 52\ARJ" T C:\WORK\x.arj -w"C:\KX 52\KX5TEMP\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    // An index of -1 clears the whole selection. Without it the row of the case before would stay
    // selected beside the new one.
    SendMessage(pane, LB_SETSEL, FALSE, -1);
    if (*c.selected) {
      int row = RowIndex(pane, c.selected);
      // The row must be found before it is selected: LB_SETSEL with TRUE and -1 would select every
      // row instead of failing.
      ASSERT_GE(row, 0) << testing::PrintToString(Rows(pane));
      SendMessage(pane, LB_SETSEL, TRUE, row);
    }
    RunTest();
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(LauncherRan(), !c.cmndargs.empty());
    if (!c.cmndargs.empty()) {
      EXPECT_EQ(Launcher("cmndargs"), c.cmndargs);
    }
    EXPECT_TRUE(EngineCalls().empty());
  }
}

TEST_F(TestCommand, APasswordIsAskedWhereOneIsPassed) {
  HWND pane = SlotOf(window).directoryList;
  struct Case {
    const char* name;
    const char* selected;  // in the directory pane; empty: the archive pane's archive
    bool password, extractWithPassword;
    int end;  // how the password dialog ends; 0: no dialog
    std::string internal, cmndargs;  // what ran; both empty: nothing
  };
  // The rows set the two flags apart: a ZIP of the pane is not asked for when only password is on,
  // while an ARJ is asked for with password alone and not with extractWithPassword alone. A typed
  // password also moves the pane's ZIP from the internal engine to PKUNZIP. The two spaces inside
  // the password must survive, which is why the expected text has it in quotes.
  const Case cases[] = {
      {"the window's ZIP: never asked", "", true, true, 0, R"(  -t  C:\WORK\good.zip  -q)", ""},
      {"a ZIP of the pane", "good.zip", true, true, IDOK, "",
       R"("C:\KX 52\pkunzip" -t C:\WORK\good.zip -s"two  words")"},
      {"a ZIP of the pane, not asked for", "good.zip", true, false, 0, R"(  -t  C:\WORK\good.zip  -q)", ""},
      {"an ARJ", "x.arj", true, false, IDOK, "", R"("C:\KX 52\ARJ" T C:\WORK\x.arj -w"C:\KX 52\KX5TEMP\" -g"two  words")"},
      {"an ARJ, password off", "x.arj", false, true, 0, "", R"("C:\KX 52\ARJ" T C:\WORK\x.arj -w"C:\KX 52\KX5TEMP\")"},
      {"cancelled", "x.arj", true, false, IDCANCEL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.password = c.password;
    Switches.extractWithPassword = c.extractWithPassword;
    SendMessage(pane, LB_SETSEL, FALSE, -1);
    SlotOf(window).focusList = *c.selected ? pane : SlotOf(window).archiveList;
    if (*c.selected) SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, c.selected));
    if (c.end) {
      // The command does not return while the password dialog is open, so the typing and the
      // closing are done from the callback that runs meanwhile.
      fixtures::DialogSeen seen = WhileDialog([&] { RunTest(); },
                                              [&](HWND dialog) {
                                                EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {"two  words"}));
                                                // The keys have to be handled before the dialog is
                                                // told to close, or it could end without the whole
                                                // password. The closing command is posted, so it is
                                                // handled after this callback has returned.
                                                KxTestRunUntilIdle();
                                                PostMessage(dialog, WM_COMMAND, c.end, 0);
                                              });
      EXPECT_EQ(seen.caption, "Password Protection");
    } else {
      RunTest();
    }
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    EXPECT_EQ(calls.empty() ? "" : calls[0].command, c.internal);
    EXPECT_EQ(LauncherRan() ? Launcher("cmndargs") : "", c.cmndargs);
    // PasswordBuffer is shared, so it must be empty after each ending, cancelled or not; otherwise
    // a password could reach the next command.
    EXPECT_TRUE(PasswordBuffer.empty());
  }
}

// The launcher is held until launcher.release exists, so the first test is still running when the
// timer fires inside RunTest. The timer's callback then tries a second test and a close, both of
// which must be refused.
TEST_F(TestCommand, ASecondOperationAndClosingAreRefusedWhileATestRuns) {
  Switches.usePkzip = true;
  setenv("KX_LAUNCHER_MODE", "hold", 1);
  // The timer's callback can capture nothing, so what it shares with the test is static. Both are
  // set anew below, so a repeated run does not start with old values.
  static std::filesystem::path release;
  static bool closed;
  release = root / "launcher.release";
  // Starts as true, so the check below fails if the callback never reaches CloseFrame.
  closed = true;
  UINT timer = SetTimer(0, 0, 300, [](HWND, UINT, UINT id, DWORD) {
    // The launcher's command file shows that the first test has really started. Until it is there,
    // this tick does nothing and the next one looks again.
    if (!std::filesystem::exists(std::filesystem::path(getenv("KX_LAUNCHER_RECORD")).string() + ".cmndargs")) return;
    // Stopped before the commands below, so that a tick arriving while they are handled cannot run
    // this part a second time.
    KillTimer(0, id);
    SendMessage(frameWindow, WM_COMMAND, kTestCommand, 0);
    closed = CloseFrame(frameWindow);
    // Must come last: once the file exists the launcher may end, and the second command and the
    // close would no longer meet a running test.
    std::ofstream(release) << "go";
  });
  ASSERT_NE(timer, 0u);
  RunTest();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(IsWindow(frameWindow));
  // The order matters: the refused command, the refused close, and only then the result of the
  // test that was running all along.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kTextOperationRunning, kTextCloseWhileRunning,
                                                   Format(kTextTestPassed, "C:\\WORK\\good.zip")}));
  // Once the test is over, the next one runs.
  unsetenv("KX_LAUNCHER_MODE");
  RunTest();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Format(kTextTestPassed, "C:\\WORK\\good.zip")});
}

// The real engines on archives made here: what the program says of a good and a damaged archive,
// and of an encrypted one tested with the password typed.
class RealTest : public fixtures::RealEngines {};

TEST_F(RealTest, GoodDamagedAndEncryptedArchivesOnEachRoute) {
  // The wrong password in the cases, "a b c", differs from this one by a single space, so a route
  // that squeezed spaces together would fail with the right one.
  const std::string password = "a  b c";
  // The 6000 numbered lines make the compressed data reach well past offset 300, where one byte is
  // overwritten. With conv=notrunc the rest of the copy and its length stay as they were.
  Shell("cd '" + Work("").string() + "' && seq 1 6000 > n.txt && zip -q good.zip n.txt && cp good.zip bad.zip"
        " && zip -q -P '" + password + "' locked.zip n.txt && arj a good.arj n.txt > /dev/null && cp good.arj bad.arj"
        " && arj a -g'" + password + "' locked.arj n.txt > /dev/null"
        // A byte inside each archive's compressed data.
        " && printf Z | dd of=bad.zip bs=1 seek=300 conv=notrunc 2> /dev/null"
        " && printf Z | dd of=bad.arj bs=1 seek=300 conv=notrunc 2> /dev/null");
  struct Case {
    const char* archive;
    bool usePkzip;
    const char* typed;  // the password typed; null: none asked
    bool passed;
  };
  const Case cases[] = {
      {"good.zip", false, nullptr, true}, {"bad.zip", false, nullptr, false},
      {"good.zip", true, nullptr, true},  {"bad.zip", true, nullptr, false},
      {"good.arj", false, nullptr, true}, {"bad.arj", false, nullptr, false},
      {"locked.zip", false, "a  b c", true}, {"locked.zip", false, "a b c", false},
      {"locked.arj", false, "a  b c", true}, {"locked.arj", false, "a b c", false},
  };
  HWND window = Open("");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).directoryList;
  SlotOf(window).focusList = pane;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + (c.usePkzip ? ", PKUNZIP" : "") + (c.typed ? std::string(", ") + c.typed : ""));
    Switches.usePkzip = c.usePkzip;
    // Both flags follow the case because an ARJ asks on password and a ZIP of the pane needs
    // extractWithPassword.
    Switches.password = Switches.extractWithPassword = c.typed != nullptr;
    SendMessage(pane, LB_SETSEL, FALSE, -1);
    ASSERT_GE(RowIndex(pane, c.archive), 0);
    SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, c.archive));
    KxTestClearMessageBoxes();
    // Removed so that the arguments read below are those of this run.
    std::filesystem::remove(root / "argv");
    if (c.typed) {
      WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, kTestCommand, 0); },
                  [&](HWND dialog) {
                    EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {c.typed}));
                    KxTestRunUntilIdle();
                    PostMessage(dialog, WM_COMMAND, IDOK, 0);
                  });
      // Goes through the recorded arguments line by line. A bare -s or -g is accepted, but not one
      // with text attached, nor the typed password anywhere in a line.
      std::istringstream arguments(Read(root / "argv"));
      for (std::string line; std::getline(arguments, line);)
        EXPECT_FALSE(line.find(c.typed) != std::string::npos || ((line.rfind("-s", 0) == 0 || line.rfind("-g", 0) == 0) && line.size() > 2))
            << "no password among the arguments: " << line;
    } else {
      SendMessage(frameWindow, WM_COMMAND, kTestCommand, 0);
    }
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // Only the last box is compared, so other messages may come before the result.
    EXPECT_EQ(boxes.back(), Format(c.passed ? kTextTestPassed : kTextTestFailed, "C:\\WORK\\" + std::string(c.archive)));
  }
}

}  // namespace
