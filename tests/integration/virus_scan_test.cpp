// Virus scans on the headless back end: the commands the launcher gets (a recording launcher), and
// real scans by clamscan with a signature database made here from the EICAR test file, through the
// real launcher and engines. Without a terminal the launcher writes the scanner's report to its log.
#include "kx52/integration/virus_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/windows/command_history.h"
#include "tests/drivers/real_engines_fixture.h"

namespace {

// The tests send these ids to frameWindow as WM_COMMAND. kScanDrive opens a dialog that has to be
// answered before SendMessage returns, so it goes through ScanDrive.
constexpr WPARAM kScanDrive = 981, kScanDirectory = 982, kScanArchive = 1030;
// The signature made from this text is an MD5 of a whole file, so a planted copy has to match byte
// for byte; a newline added at the end would make it go undetected.
const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

void SetWinEnv(const char* value) { WriteSettingText(Setting::WinEnv, value); }

// Runs scans against a recording launcher, so the tests check what would be run rather than a
// scanner's findings. The window opened in SetUp stays on no archive; only its directory field is
// set.
class ScanCommands : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    std::filesystem::create_directories(root / "d" / "Deep");
    // Maps the DOS drives C and D to the folders c and d under root, so a typed D: leads to a
    // directory that exists on the host.
    std::ofstream(root / "PLATFORM.INI") << "[Drives]\nC=" << (root / "c").string() << "\nD=" << (root / "d").string()
                                         << "\n";
    WriteFile(Work("Scan Me/sub/eicar.com"), kEicar);
    Paths.virusProgram = "clamscan -r";
    SetIniPath("C:\\KX 52");
    window = Open("");
    ASSERT_NE(window, 0);
    // The field is written directly, without changing the current directory. A directory scan must
    // take its path from here, which the first test shows by standing in C:\TOOLS meanwhile.
    SetField(SlotOf(window).directory, "C:\\WORK\\Scan Me");
  }
  // The drive dialog with `typed`; whether it was still open after OK (it then is cancelled).
  bool ScanDrive(const std::string& typed) {
    // Set from inside the dialog callback, which runs while the outer SendMessage is still
    // waiting, hence the capture by reference.
    bool open = false;
    WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, kScanDrive, 0); },
                [&](HWND dialog) {
                  SetDlgItemText(dialog, 389, typed.c_str());
                  SendMessage(dialog, WM_COMMAND, IDOK, 0);
                  // SendMessage returns after OK has been handled, so a dialog that took the
                  // letter is already gone or hidden, and one that refused it is still visible.
                  open = IsWindow(dialog) && IsWindowVisible(dialog);
                  // Without the cancel a refused dialog would stay up and the outer SendMessage
                  // would not return.
                  if (open) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                });
    return open;
  }
  HWND window = 0;
};

// Runs each scan from a directory other than the scanned one, then compares the recorded command,
// the history entry, the launcher's arguments and the current directory afterwards.
TEST_F(ScanCommands, TheLauncherGetsTheDriveOrDirectoryWholeAsAScannerRun) {
  struct Case {
    const char* name;
    WPARAM command;
    // A null pointer means the command shows no dialog; an empty string means the dialog is shown
    // and confirmed with nothing typed.
    const char* typed;
    std::string cmndargs;
  };
  // The lower case d must come out as D:, and the directory C:\WORK\Scan Me must come out with
  // \*.* added and quotes around the whole, so that its blank does not split it in two.
  const Case cases[] = {
      {"a typed drive", kScanDrive, "d", "clamscan -r D:"},
      {"no drive typed: the temp directory's", kScanDrive, "", "clamscan -r C:"},
      {"the window's directory, blanks and all", kScanDirectory, nullptr, "clamscan -r \"C:\\WORK\\Scan Me\\*.*\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the record of the previous case, so the arguments checked below can only come from
    // this run.
    std::filesystem::remove(root / "launcher.args");
    // A directory outside the scanned ones: if the scan changed directory and did not come back,
    // the check at the end of the case would show it.
    ASSERT_EQ(ChangeToDirectory("C:\\TOOLS"), 0);
    size_t runs = CommandHistory().size();
    if (c.typed) EXPECT_FALSE(ScanDrive(c.typed));
    else SendMessage(frameWindow, WM_COMMAND, c.command, 0);
    EXPECT_EQ(Launcher("cmndargs"), c.cmndargs);
    ASSERT_EQ(CommandHistory().size(), runs + 1) << "the scan is in the command history";
    EXPECT_EQ(CommandHistory().back().engine, "clamscan");
    EXPECT_EQ(CommandHistory().back().line, c.cmndargs);
    EXPECT_EQ(CommandHistory().back().outcome, "Succeeded");
    // One argument per line: the temp directory, then -V.
    EXPECT_EQ(Launcher("args"), temp.string() + "\n-V\n") << "a shown scanner run";
    EXPECT_EQ(CurrentDosDirectory(), "C:\\TOOLS") << "the directory is restored";
    EXPECT_TRUE(KxTestMessageBoxes().empty());
  }
}

// The message names the letter in upper case with a colon: Q gives Q:, while 1 and ? pass through
// toupper unchanged and give 1: and ?:.
TEST_F(ScanCommands, ALetterThatNamesNoDriveIsSaidAndNothingRuns) {
  for (const char* typed : {"Q", "1", "?"}) {
    SCOPED_TRACE(typed);
    // Cleared for each letter, since the check below expects exactly one box.
    KxTestClearMessageBoxes();
    EXPECT_TRUE(ScanDrive(typed)) << "the dialog stays for another letter";
    EXPECT_FALSE(LauncherRan());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], WithArgument(kTextNotADrive, std::string(1, char(toupper(typed[0]))) + ":"));
  }
}

// With WinEnv on, the scanner is started directly and not through the launcher. A small script
// stands in for it and records its working directory and arguments.
TEST_F(ScanCommands, ADesktopScannerGetsTheDrivesRootOrStartsInTheDirectory) {
  std::filesystem::path marker = root / "seen";
  // The script writes to a .part file and renames it when complete, so a test waiting for the
  // marker cannot read a half-written one. The first line is the working directory, and each
  // argument follows on its own line.
  WriteFile(program / "winscan", "#!/bin/sh\n{ pwd; for a; do printf '%s\\n' \"$a\"; done; } > '" + marker.string() +
                                     ".part'\nmv '" + marker.string() + ".part' '" + marker.string() + "'\n");
  ASSERT_EQ(chmod((program / "winscan").c_str(), 0755), 0);
  Paths.virusProgram = "C:\\KX 52\\winscan";
  // The short form t must switch to the direct start just as True does.
  for (const char* value : {"True", "t"}) {
    SCOPED_TRACE(value);
    SetWinEnv(value);
    std::filesystem::remove(marker);
    EXPECT_FALSE(ScanDrive("d"));
    // Both lines are the host folder of drive D: the scanner starts there and also gets it as its
    // argument, already translated from D:\.
    EXPECT_EQ(AwaitMarker(marker), (root / "d").string() + "\n" + (root / "d").string() + "\n");
    std::filesystem::remove(marker);
    SendMessage(frameWindow, WM_COMMAND, kScanDirectory, 0);
    EXPECT_EQ(AwaitMarker(marker), Work("Scan Me").string() + "\n") << "no argument, in the directory";
    EXPECT_FALSE(LauncherRan());
    // Both starts are in the command history.
    ASSERT_GE(CommandHistory().size(), 2u);
    const std::string quoted = "\"" + Paths.virusProgram + "\"";
    // A history line reads [outcome] engine:command. The engine is the bare path, while the
    // command has the path in quotes because of the blank in KX 52. The drive scan is last but
    // one, the directory scan last.
    EXPECT_EQ(CommandHistoryLine(CommandHistory().end()[-2]), "[Started] " + Paths.virusProgram + ":" + quoted + " D:\\");
    EXPECT_EQ(CommandHistoryLine(CommandHistory().back()), "[Started] " + Paths.virusProgram + ":" + quoted);
  }
  SetWinEnv("False");
  Paths.virusProgram = "C:\\KX 52\\no such scanner";
  SetWinEnv("True");
  KxTestClearMessageBoxes();
  // The program does not exist, so the start fails. That must give one message naming it and still
  // leave an entry in the history.
  SendMessage(frameWindow, WM_COMMAND, kScanDirectory, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{WithArgument(kTextScannerNotStarted, Paths.virusProgram)});
  ASSERT_FALSE(CommandHistory().empty());
  EXPECT_EQ(CommandHistory().back().outcome, "Not started");
}

// Covers the two ways a scan from the directory pane ends before extraction: silently when no row
// is selected, and with a message when the selected row is a text file.
TEST_F(ScanCommands, ASelectedFileThatIsNoArchiveIsSaidAndNothingSelectedScansNothing) {
  WriteFile(Work("notes.txt"), "notes\n");
  HWND other = Open("");
  ASSERT_NE(other, 0);
  HWND pane = SlotOf(other).directoryList;
  // The archive scan takes its file from the list that has the focus, so the focus is put on the
  // directory pane by hand.
  SlotOf(other).focusList = pane;
  // Index -1 with FALSE clears the selection of all rows in a multiple-selection list box.
  SendMessage(pane, LB_SETSEL, FALSE, -1);
  SendMessage(frameWindow, WM_COMMAND, kScanArchive, 0);
  EXPECT_TRUE(KxTestMessageBoxes().empty()) << "nothing selected: nothing said";
  ASSERT_GE(RowIndex(pane, "notes.txt"), 0);
  SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, "notes.txt"));
  SendMessage(frameWindow, WM_COMMAND, kScanArchive, 0);
  std::string invalid;
  // Reads the expected text from the program's own string table, so the test follows a change of
  // wording.
  ASSERT_TRUE(LoadStringText(3002, invalid, 300));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{invalid});
  EXPECT_FALSE(LauncherRan());
  // No engine call shows that the file was refused before any extraction was tried.
  EXPECT_TRUE(EngineCalls().empty());
}

// Real scans: the report the launcher logged for each scan.
class RealScans : public fixtures::RealEngines {
 protected:
  // Builds the archives with the real tools. Two infected members share the name x.com in
  // different folders, so an extraction that dropped the paths would overwrite one and report one
  // infection instead of two.
  void SetUp() override {
    RealEngines::SetUp();
    std::filesystem::path staging = root / "staging";
    WriteFile(staging / "a" / "x.com", kEicar);
    WriteFile(staging / "b" / "x.com", kEicar);
    WriteFile(staging / "cmndargs", "a member named like the command file\n");
    WriteFile(root / "clean" / "readme.txt", "nothing here\n");
    WriteFile(Work("Scan Me/sub/eicar.com"), kEicar);
    // zip, arj and tar run inside staging so that members are stored as a/x.com and not under a
    // host path. The steps are joined by && because later ones copy earlier results: zipped.arj is
    // two.zip byte for byte under another extension.
    Shell("cd '" + staging.string() + "' && sigtool --md5 '" + Work("Scan Me/sub/eicar.com").string() + "' > '" +
          (root / "test.hdb").string() +
          "' && zip -qr '" + Work("two.zip").string() + "' a b cmndargs && arj a -r '" + Work("two.arj").string() +
          "' > /dev/null && tar -czf '" + Work("two.tar.gz").string() + "' a b cmndargs && cp '" + Work("two.zip").string() + "' '" + Work("zipped.arj").string() +
          "' && cd '" + (root / "clean").string() + "' && zip -q '" + Work("clean.zip").string() + "' readme.txt");
    // The -d switch makes clamscan load just this one signature, so the results do not depend on
    // the databases installed on the machine.
    Paths.virusProgram = "clamscan -r -d " + (root / "test.hdb").string();
  }
  // Runs `command` with the window `window` active; the launcher's log of the run.
  std::string Scan(WPARAM command) {
    // Removes the old log first, so that what is read afterwards belongs to this command alone.
    std::filesystem::remove(temp / "kxkbdtrp.log");
    KxTestClearMessageBoxes();
    SendMessage(frameWindow, WM_COMMAND, command, 0);
    return Read(temp / "kxkbdtrp.log");
  }
  // The line clamscan prints for an infected member. The signature is named after the file it was
  // made from, and clamscan adds .UNOFFICIAL to names from a database that is not its own. For
  // a/x.com the line starts with KX5SCAN/a/x.com under temp.
  std::string Found(const std::string& member) const {
    return (temp / "KX5SCAN" / member).string() + ": eicar.com.UNOFFICIAL FOUND";
  }
};

TEST_F(RealScans, ADirectoryHoldingAnInfectedFileIsReported) {
  HWND window = Open("");
  ASSERT_NE(window, 0);
  SetField(SlotOf(window).directory, "C:\\WORK\\Scan Me");
  std::string log = Scan(kScanDirectory);
  EXPECT_NE(log.find(Work("Scan Me/sub/eicar.com").string() + ": eicar.com.UNOFFICIAL FOUND"), std::string::npos) << log;
  EXPECT_NE(log.find("clamscan: infected files found."), std::string::npos) << log;
  // clamscan's status 1: something was found.
  ASSERT_FALSE(CommandHistory().empty());
  // clamscan exits with 1 when it finds something, and the history shows any such status as a
  // failure even though the scan itself ran to its end.
  EXPECT_EQ(CommandHistoryLine(CommandHistory().back()),
            "[Failed (status 1)] clamscan:" + Paths.virusProgram + " \"C:\\WORK\\Scan Me\\*.*\"");
}

// A scanner in a folder with a blank, with switches of its own after its path: it runs, gets its
// switches and the directory, and the history names the whole path as its engine.
TEST_F(RealScans, AScannerInAFolderWithABlankRunsWithItsSwitches) {
  // Prints one line per argument, so the log shows where the command line was split.
  WriteFile(program / "my tools" / "scan it", "#!/bin/sh\nfor a; do printf 'scanner got %s\\n' \"$a\"; done\n");
  ASSERT_EQ(chmod((program / "my tools" / "scan it").c_str(), 0755), 0);
  HWND window = Open("");
  ASSERT_NE(window, 0);
  SetField(SlotOf(window).directory, "C:\\WORK\\Scan Me");
  // Both the folder and the program name hold a blank, so the program cannot be found by cutting
  // at the first one. The second setting has no switches and checks that the path alone works too.
  for (const char* setting : {"C:\\KX 52\\my tools\\scan it --quick -r", "C:\\KX 52\\my tools\\scan it"}) {
    SCOPED_TRACE(setting);
    Paths.virusProgram = setting;
    bool switches = Paths.virusProgram.size() > std::string("C:\\KX 52\\my tools\\scan it").size();
    std::string log = Scan(kScanDirectory);
    // Comparing with switches covers both settings at once: the two switches must be in the log
    // for the first and absent for the second.
    EXPECT_EQ(log.find("scanner got --quick\nscanner got -r\n") != std::string::npos, switches) << log;
    // The scanner gets the host path of the directory, not the DOS path with \*.* that clamscan's
    // history line shows.
    EXPECT_NE(log.find("scanner got " + Work("Scan Me").string()), std::string::npos) << log;
    ASSERT_FALSE(CommandHistory().empty());
    EXPECT_EQ(CommandHistory().back().engine, "C:\\KX 52\\my tools\\scan it");
    EXPECT_EQ(CommandHistory().back().outcome, "Succeeded");
    EXPECT_TRUE(KxTestMessageBoxes().empty());
  }
}

// Repeats one scan over archive kinds, extraction engines and both places an archive can be chosen
// from, with the same findings expected each time.
TEST_F(RealScans, EveryMemberOfAnArchiveIsScannedWithItsPath) {
  struct Case {
    const char* name;
    const char* archive;
    int kind;
    bool usePkzip, fromPane;
  };
  // Pane cases give a bare file name, because it is looked up as a row; the others give the full
  // DOS path to open.
  const Case cases[] = {
      {"ZIP, internal engine", "C:\\WORK\\two.zip", KIND_ZIP, false, false},
      {"ZIP, PKUNZIP", "C:\\WORK\\two.zip", KIND_ZIP, true, false},
      {"ARJ", "C:\\WORK\\two.arj", KIND_ARJ, false, false},
      {"a ZIP named .arj, read as a ZIP", "C:\\WORK\\zipped.arj", KIND_ZIP, false, false},
      {"the directory pane's selection", "two.zip", KIND_ZIP, false, true},
      {"tar.gz, its own engine", "C:\\WORK\\two.tar.gz", KIND_OTHER, false, false},
      {"a tar.gz selected in the directory pane", "two.tar.gz", KIND_OTHER, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every case, so the PKUNZIP case does not carry over into those after it.
    Switches.usePkzip = c.usePkzip;
    HWND window = Open(c.fromPane ? "" : c.archive, c.kind);
    ASSERT_NE(window, 0);
    if (c.fromPane) {
      HWND pane = SlotOf(window).directoryList;
      SlotOf(window).focusList = pane;
      ASSERT_GE(RowIndex(pane, c.archive), 0);
      SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, c.archive));
    } else {
      // With the focus on the archive list, the scan takes the archive the window has open.
      SlotOf(window).focusList = SlotOf(window).archiveList;
    }
    // What an earlier scan left is gone before the next.
    WriteFile(temp / "KX5SCAN" / "old" / "x.com", kEicar);
    std::string log = Scan(kScanArchive);
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << BoxTexts()[0];
    EXPECT_NE(log.find(Found("a/x.com")), std::string::npos) << log;
    EXPECT_NE(log.find(Found("b/x.com")), std::string::npos) << log;
    EXPECT_EQ(log.find(Found("old/x.com")), std::string::npos) << log;
    // The count would be 3 if the planted old/x.com had survived, and 1 if the two x.com members
    // had collided.
    EXPECT_NE(log.find("Infected files: 2"), std::string::npos) << log;
    // The extraction and then the scan of what came out, each with its outcome.
    ASSERT_GE(CommandHistory().size(), c.kind == KIND_OTHER ? 1u : 2u);
    EXPECT_EQ(CommandHistory().back().line, Paths.virusProgram + " \"" + ScanFolder() + "\\*.*\"");
    EXPECT_EQ(CommandHistory().back().outcome, "Failed (status 1)");
    if (c.kind != KIND_OTHER) {
      // Only ZIP and ARJ are checked for an extraction entry before the scan; for KIND_OTHER the
      // scan entry alone is enough.
      EXPECT_EQ(CommandHistory().end()[-2].outcome, "Succeeded");
    }
    // The launcher's command file is also called cmndargs and lives in temp. The member must land
    // in KX5SCAN untouched, and no command file may be left in temp.
    EXPECT_EQ(Read(temp / "KX5SCAN" / "cmndargs"), "a member named like the command file\n");
    EXPECT_FALSE(std::filesystem::exists(temp / "cmndargs"));
    // Closes this case's window and lets pending messages run before the next case opens its own.
    SendMessage(window, WM_CLOSE, 0, 0);
    KxTestRunUntilIdle();
  }
}

TEST_F(RealScans, ACleanArchiveIsReportedCleanAndOneThatDoesNotExtractIsNotScanned) {
  HWND window = Open("C:\\WORK\\clean.zip");
  ASSERT_NE(window, 0);
  SlotOf(window).focusList = SlotOf(window).archiveList;
  std::string log = Scan(kScanArchive);
  EXPECT_NE(log.find("clamscan: no infected files found."), std::string::npos) << log;
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  Switches.usePkzip = true;
  // Overwrites the archive while its window is still open, so the failure comes at extraction and
  // not at opening.
  Shell("printf 'not a zip' > '" + Work("clean.zip").string() + "'");
  log = Scan(kScanArchive);
  EXPECT_EQ(log.find("clamscan"), std::string::npos) << log;
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{WithArgument(kTextScanNotExtracted, "C:\\WORK\\clean.zip")});
}

TEST_F(RealScans, ATarGzThatDoesNotExtractWholeIsNotScanned) {
  // A tar cut inside the second x.com, whose first comes out; a tar.gz cut in half.
  const std::string gz = Work("two.tar.gz").string();
  // Tar works in 512-byte blocks: folder a, the header and data of a/x.com, folder b and the
  // header of b/x.com fill 2560 bytes. A cut at 2600 therefore leaves 40 of the 68 bytes of the
  // second x.com.
  Shell("tar -cf '" + Work("whole.tar").string() + "' -C '" + (root / "staging").string() + "' a b && head -c 2600 '" +
        Work("whole.tar").string() + "' > '" + Work("short.tar").string() + "' && head -c $(( $(stat -c %s '" + gz +
        "') / 2 )) '" + gz + "' > '" + Work("cut.tar.gz").string() + "'");
  // Neither opens in a window: they are picked in the directory pane.
  HWND window = Open("");
  ASSERT_NE(window, 0);
  HWND pane = SlotOf(window).directoryList;
  SlotOf(window).focusList = pane;
  for (const char* name : {"short.tar", "cut.tar.gz"}) {
    SCOPED_TRACE(name);
    // Drops the row of the previous round, which would otherwise still be selected beside the new
    // one.
    SendMessage(pane, LB_SETSEL, FALSE, -1);
    ASSERT_GE(RowIndex(pane, name), 0);
    SendMessage(pane, LB_SETSEL, TRUE, RowIndex(pane, name));
    std::string log = Scan(kScanArchive);
    EXPECT_EQ(log.find("clamscan"), std::string::npos) << log;
    ASSERT_FALSE(BoxTexts().empty());
    // Looks at the last box only, since the failed extraction may have shown messages of its own
    // before it.
    EXPECT_EQ(BoxTexts().back(), WithArgument(kTextScanNotExtracted, std::string("C:\\WORK\\") + name));
  }
}

// The password has two blanks in a row, so a command line that is split and joined again would
// spoil it and the extraction would fail.
TEST_F(RealScans, AnEncryptedArchivesPasswordReachesTheArchiverAndNoFile) {
  const std::string password = "s3cret  word";
  Shell("cd '" + (root / "staging").string() + "' && zip -qr -P '" + password + "' '" + Work("locked.zip").string() +
        "' a b");
  Switches.extractWithPassword = true;
  HWND window = Open("C:\\WORK\\locked.zip");
  ASSERT_NE(window, 0);
  SlotOf(window).focusList = SlotOf(window).archiveList;
  // Scan is not used here because the command stops at the password dialog, which has to be
  // answered from a callback; the log is therefore cleared by hand.
  std::filesystem::remove(temp / "kxkbdtrp.log");
  WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, kScanArchive, 0); },
              [&](HWND dialog) {
                EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 370), {password}));
                // Lets the typed keys reach the edit field before OK is posted behind them.
                KxTestRunUntilIdle();
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
              });
  std::string log = Read(temp / "kxkbdtrp.log");
  EXPECT_NE(log.find(Found("a/x.com")), std::string::npos) << log;
  EXPECT_NE(log.find(Found("b/x.com")), std::string::npos) << log;
  // Searches the regular files left under root after the scan, logs and archives included, for the
  // password in plain text.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    EXPECT_EQ(Read(e.path()).find(password), std::string::npos) << e.path();
  }
}

}  // namespace
