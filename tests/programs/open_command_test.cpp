// File > Open through its dialog, and opening documents with their associated programs: commands
// of the system profile and of the registration database, paths with blanks, failures.
#include "kx52/programs/open_dialog.h"

#include <gtest/gtest.h>

#include "tests/windows/archive_frame_fixture.h"
// After the fixture: the frame's header names the forwarding message that this one also spells.
#include "kx52/core/messages.h"
#include "kx52/programs/open_with_association.h"
#include "platform/commdlg.h"
#include "platform/shell.h"

namespace {

constexpr WPARAM kOpenCommand = 972;

class OpenCommand : public fixtures::ArchiveFrame {
 protected:
  // Chooses `typed` in the Open dialog by typing it and pressing Enter (or Esc for "").
  fixtures::DialogSeen Choose(const std::string& typed) {
    // The callbacks capture nothing, so the typed text reaches them through a static that is set
    // before the dialog opens.
    static std::string keys;
    keys = typed;
    // The command does not return while the dialog is up, so the keys have to come from the second
    // callback.
    return WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kOpenCommand, 0); },
                       [](HWND dialog) {
                         if (keys.empty()) KxTestKeys(dialog, {"Esc"});
                         else KxTestKeys(dialog, {keys, "Enter"});
                       });
  }
};

TEST_F(OpenCommand, TheDialogIsCentredAndOffersArchives) {
  static RECT placed{};
  // Starts as true, so the check below fails if the callback never runs.
  static bool readOnlyShown = true;
  WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kOpenCommand, 0); },
              [](HWND dialog) {
                GetWindowRect(dialog, &placed);
                HWND readOnly = GetDlgItem(dialog, chx1);
                readOnlyShown = readOnly && IsWindowVisible(readOnly);
                KxTestKeys(dialog, {"Esc"});
              });
  // The dialog is opened a second time: the first round measured it, this one looks at its
  // contents.
  fixtures::DialogSeen seen = Choose("");
  EXPECT_EQ(seen.caption, "Select An Archive File");
  EXPECT_EQ(seen.Text(cmb1), "Archives *Arj *.Zip *.Exe");
  EXPECT_FALSE(readOnlyShown);
  const int width = placed.right - placed.left, height = placed.bottom - placed.top;
  // Centred across, but with only a third of the spare height above. A 400 x 300 dialog on an 800
  // x 600 screen would be at (200, 100).
  EXPECT_EQ(placed.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(placed.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 3);
  EXPECT_EQ(dialogCancelled, 1) << "Cancel is reported";
  EXPECT_EQ(WindowsOpen(), 0);
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(OpenCommand, TheChosenFileIsOpenedByWhatItIs) {
  const std::filesystem::path document = root / "document.opened", tool = root / "tool.ran";
  WriteFile(root / "src" / "one.txt", "x");
  Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("a.zip").string() + "' one.txt");
  WriteFile(Work("README.TXT"), "read me\n");
  // The marker program writes the arguments it was started with to this file, so a test sees both
  // that it ran and what it was given.
  WriteMarkerProgram(root / "c" / "TOOLS" / "opener", document);
  WriteMarkerProgram(Work("tool.exe"), tool);
  // It has the first two letters of a program but no valid contents, so starting it must fail.
  WriteFile(Work("broken.exe"), "MZ this cannot run");
  // In a profile command the caret together with the extension stands for the document.
  ASSERT_TRUE(WriteProfileString("Extensions", "TXT", "C:\\TOOLS\\OPENER ^.TXT"));
  // Associations are looked up in this table, so it is built again once the profile has been
  // written.
  BuildAssociationTable();

  Choose("readme.txt");
  EXPECT_EQ(AwaitMarker(document), Work("README.TXT").string() + "\n") << "its associated program runs";
  EXPECT_EQ(WindowsOpen(), 0) << "and no archive window opens";

  Choose("a.zip");
  ASSERT_EQ(WindowsOpen(), 1);
  EXPECT_EQ(Title(activeChild), "c:\\work\\a.zip");
  EXPECT_EQ(FieldText(SlotOf(activeChild).archiveMask), "*.*");
  EXPECT_GE(RowIndex(SlotOf(activeChild).archiveList, "one.txt"), 0);

  Choose("tool");
  // It runs without arguments, so the marker holds only a line end.
  EXPECT_EQ(AwaitMarker(tool), "\n") << "a name without an extension is a program";

  EXPECT_TRUE(KxTestMessageBoxes().empty()) << BoxTexts().front();
  Choose("broken.exe");
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3075, ""));
  EXPECT_EQ(dialogCancelled, 0);
}

TEST_F(OpenCommand, AssociationsOfTheProfileAndTheRegistrationDatabase) {
  // A failed ASSERT in here leaves only the lambda, and the test itself goes on.
  auto registry = [](const char* key, const char* value) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, 0), ERROR_SUCCESS) << key;
  };
  // Two steps lead to a program: the extension names a type, and the type's open command names the
  // program.
  registry(".doc", "docfile");
  registry("docfile\\shell\\open\\command", "C:\\TOOLS\\OPENER %1 /print");
  registry(".wri", "wrifile");
  registry("wrifile\\shell\\open\\command", "\"C:\\MY TOOLS\\WRITER\" \"%1\"");
  // The type named here has no open command, so nothing is found.
  registry(".cls", "nocommand");
  registry(".pct", "pctfile");
  // The command is only the document, with no program in front; the profile line for "nul" is the
  // same case.
  registry("pctfile\\shell\\open\\command", "%1");
  // Commands past 260 characters are taken whole, never cut into another program's path.
  const std::string deep = "C:\\TOOLS\\" + std::string(150, 'D') + "\\" + std::string(150, 'E') + "\\OPENER";
  registry(".lng", "lngfile");
  registry("lngfile\\shell\\open\\command", (deep + " %1").c_str());
  ASSERT_TRUE(WriteProfileString("Extensions", "lpf", (deep + " ^.lpf").c_str()));
  ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
  ASSERT_TRUE(WriteProfileString("Extensions", "nul", "^.nul"));
  BuildAssociationTable();
  struct Case {
    const char* file;
    bool found;
    const char* program;
  };
  // Names match in any case. The quoted command gives its program without quotes but with two
  // trailing blanks, and the comparison is exact, so any change to that shows here.
  const Case cases[] = {
      {"C:\\WORK\\A.TXT", true, "C:\\TOOLS\\OPENER"},
      {"C:\\WORK\\a.Doc", true, "C:\\TOOLS\\OPENER"},
      {"C:\\WORK\\A.WRI", true, "C:\\MY TOOLS\\WRITER  "},
      {"C:\\WORK\\A.CLS", false, ""},
      {"C:\\WORK\\A.PCT", false, ""},
      {"C:\\WORK\\A.NUL", false, ""},
      {"C:\\WORK\\README", false, ""},
      {"C:\\WORK\\A.XYZ", false, ""},
      {"C:\\WORK\\A.LNG", true, deep.c_str()},
      {"C:\\WORK\\A.LPF", true, deep.c_str()},
  };
  for (const Case& c : cases) {
    std::string program;
    EXPECT_EQ(AssociatedProgram(c.file, program), c.found) << c.file;
    // When nothing is found, the contents of program are not checked.
    if (c.found) {
      EXPECT_EQ(program, c.program) << c.file;
    }
  }

  // The quoted program in a directory with a blank starts, the file given once as one argument.
  const std::filesystem::path marker = root / "writer.ran";
  WriteMarkerProgram(root / "c" / "MY TOOLS" / "writer", marker);
  WriteFile(Work("my letter.wri"), "dear");
  EXPECT_EQ(OpenWithAssociation(frameWindow, SW_SHOWNORMAL, "C:\\WORK\\MY LETTER.WRI"), 1);
  // The marker has the whole path with its blank, spelled as on disk although the call gave
  // capitals.
  EXPECT_EQ(AwaitMarker(marker), Work("my letter.wri").string() + "\n");

  // 1 means the program was started, 0 that nothing is associated, and -1 that the associated
  // program could not be started.
  EXPECT_EQ(OpenWithAssociation(frameWindow, SW_SHOWNORMAL, "C:\\WORK\\A.XYZ"), 0);
  EXPECT_EQ(OpenWithAssociation(frameWindow, SW_SHOWNORMAL, "C:\\WORK\\A.TXT"), -1) << "the opener is not there";
  // One box for each of the two failures, in that order; the successful start showed none.
  ASSERT_EQ(KxTestMessageBoxes().size(), 2u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3042, ""));
  EXPECT_EQ(KxTestMessageBoxes()[1].text, StringMessage(3075, ""));
}

TEST_F(OpenCommand, AMissingArchiveIsReportedAndAHostPathIsTakenWhole) {
  Choose("gone.zip");
  EXPECT_EQ(WindowsOpen(), 0) << "no empty window for a name that is not there";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"C:\\WORK\\gone.zip\nThis archive does not exist."}) << "named as typed";

  KxTestClearMessageBoxes();
  WriteFile(root / "src" / "one.txt", "x");
  Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("a.zip").string() + "' one.txt");
  // Moves away from the archive's directory, so that the file is found only if the typed path is
  // used whole.
  ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
  Choose(Work("a.zip").string());
  ASSERT_EQ(WindowsOpen(), 1) << (BoxTexts().empty() ? "" : BoxTexts().front());
  EXPECT_EQ(Title(activeChild), "c:\\work\\a.zip");
  EXPECT_TRUE(KxTestMessageBoxes().empty());

  // A host path that no drive reaches is not there.
  WhileDialog([] { SendMessage(frameWindow, WM_COMMAND, kOpenCommand, 0); },
              [](HWND dialog) {
                // The refused name leaves the dialog open, so Esc is needed to end it and let the
                // command return.
                KxTestKeys(dialog, {"/nowhere/x.zip", "Enter"});
                KxTestKeys(dialog, {"Esc"});
              });
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("Path does not exist"), std::string::npos) << BoxTexts().front();
  // Still the window of a.zip; the refused name neither added nor closed one.
  EXPECT_EQ(WindowsOpen(), 1);
}

TEST_F(OpenCommand, AMissingArchiveOnACommandLineIsReported) {
  // The second argument tells a name forwarded to the running program (true) from the program's
  // own command line (false).
  OpenCommandLine("C:\\WORK\\GONE.ZIP", false);
  KxTestRunUntilIdle();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"C:\\WORK\\GONE.ZIP\nThis archive does not exist."});
  ASSERT_EQ(WindowsOpen(), 1) << "the program goes on with an untitled window";
  EXPECT_EQ(Title(activeChild), "[Untitled]");
  // The buffer must be empty afterwards, even though the archive could not be opened.
  EXPECT_EQ(CommandLineBuffer[0], '\0');
  KxTestClearMessageBoxes();
  OpenCommandLine("C:\\WORK\\GONE.ARJ", true);
  KxTestRunUntilIdle();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"C:\\WORK\\GONE.ARJ\nThis archive does not exist."})
      << "a forwarded name too";
  // The untitled window is still the only one: a missing forwarded archive is reported but opens
  // none.
  EXPECT_EQ(WindowsOpen(), 1);
}

}  // namespace
