// The Run dialog and the Start command, history lists in their controls, and the New Archive
// dialog, on real archive windows in a headless frame.
#include <gtest/gtest.h>

#include <climits>

#include "kx52/core/letter_case.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/core/settings.h"
#include "kx52/programs/history_controls.h"
#include "kx52/programs/new_archive.h"
#include "kx52/programs/run_dialog.h"
#include "kx52/programs/start_command.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/target_directory.h"
#include "platform/dos.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace {

using fixtures::ItemText;
using fixtures::Press;
using fixtures::WithSteps;

// Both ids travel as the wParam of WM_COMMAND and reach DispatchFrameCommand through
// ArchiveFrameProc, so they have to match the numbers that dispatcher knows.
constexpr WPARAM kNewArchive = 900, kRun = 905;

// Adds to the archive frame what these tests share: sending frame commands, selecting one row,
// reading combo boxes and making a small ZIP. Commands act on the active window's selection, so a
// test opens a window and selects a row before it sends kRun.
class RunAndNew : public fixtures::ArchiveFrame {
 protected:
  void SetUp() override {
    // The base goes first because it maps C: to the test's own directory; the settings path set
    // next then names a file inside that directory.
    fixtures::ArchiveFrame::SetUp();
    SetField(Paths.iniPath, "C:\\KX52.INI");
  }
  // SendMessage returns when the command has been handled, so a modal dialog opened by the command
  // runs inside this call. That is why commands that open one are wrapped in WithSteps, which
  // supplies the answers.
  void Command(WPARAM id) { SendMessage(frameWindow, WM_COMMAND, id, 0); }
  void SelectOnly(HWND list, const std::string& name) {
    // An index of -1 with FALSE clears the whole multiple selection, so the row chosen below ends
    // up as the sole one.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    // RowIndex compares the text before the first tab exactly, case included, so callers give the
    // name as the pane shows it, such as "data.txt" or "[..]".
    int index = RowIndex(list, name);
    // A failed ASSERT leaves this helper but not the test that called it; the test runs on with
    // nothing selected.
    ASSERT_GE(index, 0) << name;
    SendMessage(list, LB_SETSEL, TRUE, index);
  }
  static std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    // The third argument is true for a combo box; Rows in the base class omits it for list boxes.
    for (int i = 0, n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
      items.push_back(ListRowText(combo, i, true));
    return items;
  }
  static std::string ComboText(HWND combo) { return WholeWindowText(combo); }
  // Makes an archive in C:\WORK with a single entry. The cd stores the entry as plain "one.txt"
  // without directories, which is why tests expect one row. zip keeps a name that already has an
  // extension, so "old.arj" stays "old.arj". Paths sit in single quotes, so blanks are fine but a
  // quote in a path would break the command.
  void MakeZip(const std::string& name) {
    WriteFile(root / "src" / "one.txt", "one\n");
    Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work(name).string() + "' one.txt");
  }
};

TEST(StartWords, TheProgramWordIsSplitOffAsWinExecReadsIt) {
  // Blanks before the program word and between it and the arguments are dropped, while the rest is
  // kept as it stands: "  edit   ReadMe.txt  -x " gives "edit" and "ReadMe.txt  -x " with its
  // inner and trailing blanks. Quotes round the program word are removed, and an unclosed quote
  // takes the rest of the line as the program.
  struct Case {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"EDIT README", "EDIT", "README"},
      {"  edit   ReadMe.txt  -x ", "edit", "ReadMe.txt  -x "},
      {"\"C:\\My Tools\\tool.exe\" -a \"b c\"", "C:\\My Tools\\tool.exe", "-a \"b c\""},
      {"\"C:\\unclosed quote", "C:\\unclosed quote", ""},
      {"tool.exe", "tool.exe", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    CommandWords words = SplitCommandLine(c.line);
    EXPECT_EQ(words.program, c.program) << c.line;
    EXPECT_EQ(words.arguments, c.arguments) << c.line;
  }
}

TEST(RunCommandLine, PathAndCommandAreJoinedUnlessTheCommandIsWhole) {
  // The path is put in front with exactly one backslash between, whether or not it ends in one. A
  // command that starts with a backslash, a dot, a drive letter or a slash stands as it is. In the
  // last case the opening quote moves in front of the path, so the joined name with its blanks is
  // still one word.
  struct Case {
    const char* path;
    const char* command;
    const char* joined;
  } cases[] = {
      {"C:\\TOOLS", "edit.exe notes", "C:\\TOOLS\\edit.exe notes"},
      {"C:\\TOOLS\\", "edit.exe", "C:\\TOOLS\\edit.exe"},
      {"C:\\", "x.exe", "C:\\x.exe"},
      {"", "x.exe", "x.exe"},
      {"C:\\TOOLS", "\\BIN\\x.exe", "\\BIN\\x.exe"},
      {"C:\\TOOLS", ".\\x.exe", ".\\x.exe"},
      {"C:\\TOOLS", "D:x.exe", "D:x.exe"},
      {"C:\\TOOLS", "/usr/bin/env", "/usr/bin/env"},
      {"C:\\MY TOOLS", "\"edit this.exe\" a", "\"C:\\MY TOOLS\\edit this.exe\" a"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeRunCommand(c.path, c.command), c.joined) << c.path << " + " << c.command;
}

TEST_F(RunAndNew, HistoryFillsItsControlsNewestFirst) {
  HWND dialog = CreateWindow("static", "", WS_POPUP, 0, 0, 200, 200, 0, 0, 0, nullptr);
  HWND combo = CreateWindow("combobox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, dialog, 0, 0, nullptr);
  HWND list = CreateWindow("listbox", "", WS_CHILD, 0, 0, 100, 100, dialog, 0, 0, nullptr);
  HWND label = CreateWindow("static", "label", WS_CHILD, 0, 0, 100, 100, dialog, 0, 0, nullptr);

  SetWindowText(combo, "C:\\WORK");
  FillHistory(kNewFilesHistory, combo);
  EXPECT_EQ(ComboItems(combo), std::vector<std::string>{"C:\\WORK"}) << "no history: the text it had";
  EXPECT_EQ(ComboText(combo), "C:\\WORK");

  // The last push is the newest, so the list runs A:\FOUR, B:\THREE, C:\TWO, D:\ONE, in upper case
  // whatever was typed. The combo's text passes over the A: and B: entries and stops at C:\TWO.
  for (const char* entry : {"D:\\ONE", "C:\\two", "b:\\three", "a:\\four"}) PushHistory(kNewFilesHistory, entry, true);
  SetWindowText(combo, "C:\\WORK");
  FillHistory(kNewFilesHistory, combo);
  EXPECT_EQ(ComboItems(combo), (std::vector<std::string>{"A:\\FOUR", "B:\\THREE", "C:\\TWO", "D:\\ONE"}));
  EXPECT_EQ(ComboText(combo), "C:\\TWO") << "the newest not on a floppy drive";

  // Twelve pushes against a limit of ten: PROG11 down to PROG2 remain, and PROG0 and PROG1 have
  // dropped out.
  for (int i = 0; i < 12; ++i) PushHistory(kRunFilesHistory, "a:\\prog" + std::to_string(i), true);
  FillHistory(kRunFilesHistory, combo);
  std::vector<std::string> items = ComboItems(combo);
  ASSERT_EQ(items.size(), 10u) << "ten are kept";
  EXPECT_EQ(items.front(), "A:\\PROG11");
  EXPECT_EQ(items.back(), "A:\\PROG2");
  EXPECT_EQ(ComboText(combo), "A:\\PROG11") << "all on floppies: the newest";

  // A plain list box gets the same four entries; it has no text field, so just the count matters
  // here.
  FillHistory(kNewFilesHistory, list);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  FillHistory(kNewFilesHistory, label);
  EXPECT_EQ(fixtures::WindowText(label), "label") << "other controls are left alone";
  // Destroying the parent also destroys the combo box, the list and the label.
  DestroyWindow(dialog);
}

TEST_F(RunAndNew, StartClassifiesOnlyTheProgramWordAndPassesTheArguments) {
  const std::filesystem::path ran = root / "edit.ran", opened = root / "doc.opened";
  WriteMarkerProgram(Work("edit.exe"), ran);
  WriteMarkerProgram(root / "c" / "TOOLS" / "opener", opened);
  // In the Extensions section the caret stands for the file's name without its extension, so
  // "^.txt" becomes the document itself.
  ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
  // The table is built from the profile, and the base set-up empties it, so this has to follow the
  // write above.
  BuildAssociationTable();
  WriteFile(Work("Read Me.txt"), "read me\n");
  MakeZip("Sample.zip");
  // Builds a self-extracting archive: a stub that begins with the MZ signature, followed by the
  // ZIP. zip -A then adjusts the stored offsets by the length of the stub, so that the entries are
  // found behind it.
  WriteFile(Work("sfx.exe"), "MZ" + std::string(1500, '\x90'));
  Shell("cat '" + Work("Sample.zip").string() + "' >> '" + Work("sfx.exe").string() + "' && zip -qA '" +
        Work("sfx.exe").string() + "'");

  EXPECT_TRUE(StartCommand(frameWindow, "EDIT ReadMe \"two words\"", false));
  // The marker program writes one argument a line, so "two words" on a single line shows that the
  // quoted argument was passed as one.
  EXPECT_EQ(AwaitMarker(ran), "ReadMe\ntwo words\n") << "EDIT runs EDIT.EXE; the arguments keep their case";

  EXPECT_TRUE(StartCommand(frameWindow, "\"Read Me.txt\"", true));
  EXPECT_EQ(AwaitMarker(opened), Work("Read Me.txt").string() + "\n") << "one argument, the host path";

  struct Archive {
    const char* command;
    int kind;
  } archives[] = {{"Sample.zip", KIND_ZIP}, {"sfx", KIND_ZIP}};
  for (const Archive& a : archives) {
    // Windows from earlier turns stay open, so the count is compared with the one taken just
    // before the start.
    const int before = WindowsOpen();
    EXPECT_TRUE(StartCommand(frameWindow, a.command, false)) << a.command;
    KxTestRunUntilIdle();
    EXPECT_EQ(WindowsOpen(), before + 1) << a.command << " opens in a window";
    EXPECT_EQ(ReadArchiveWord(activeChild, WW_KIND), a.kind) << a.command;
    EXPECT_EQ(Rows(SlotOf(activeChild).archiveList).size(), 1u) << a.command;
  }
  EXPECT_EQ(std::filesystem::exists(root / "sfx.ran"), false);

  const std::string host = Work("edit.exe").string();
  // The marker from the first start must go, or AwaitMarker would find it at once and return the
  // old text.
  std::filesystem::remove(ran);
  EXPECT_TRUE(StartCommand(frameWindow, host + " /flag", false));
  EXPECT_EQ(AwaitMarker(ran), "/flag\n") << "a leading / is a host path";

  EXPECT_TRUE(BoxTexts().empty());
  // The two failures give different messages: a name without an extension is taken for a program
  // that cannot be found, while "notes.xyz" has an extension that no association covers.
  EXPECT_FALSE(StartCommand(frameWindow, "NOSUCHPROGRAM-KX ARG", false));
  EXPECT_FALSE(StartCommand(frameWindow, "notes.xyz", false));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Error: Unable to run this file. Please check to make sure that the program exists or is "
                            "in the right directory.",
                            "No application is associated with this file.\nChoose Associate from the file menu to "
                            "create one."}));
}

TEST_F(RunAndNew, RunOffersTheSelectedFileAndRemembersTheCommand) {
  const std::filesystem::path ran = root / "tool.ran";
  WriteMarkerProgram(root / "c" / "TOOLS" / "Tool.exe", ran);
  WriteFile(Work("Data File.txt"), "data\n");
  HWND window = Open("");
  HWND pane = SlotOf(window).directoryList;

  // Neither of these two commands gets as far as the dialog: one has no selection and the other a
  // directory row. They can therefore be sent without WithSteps and leave just a message each.
  SendMessage(pane, LB_SETSEL, FALSE, -1);
  Command(kRun);
  SelectOnly(pane, "[..]");
  Command(kRun);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No files have been selected for this operation.",
                                                  "No Drives And Directories Are Allowed For This Operation."}));
  // The records are emptied so that the later check for no messages covers the run itself.
  KxTestClearMessageBoxes();

  // Fills the history to its limit of ten, so the command run below has to push out P0, the
  // oldest.
  for (int i = 0; i < 10; ++i) PushHistory(kRunFilesHistory, "C:\\OLD\\P" + std::to_string(i) + ".EXE", true);
  // The pane shows names in lower case, though the file on disk has capitals.
  SelectOnly(pane, LowerCase("Data File.txt"));
  // The values are copied out during the step because the dialog's controls are gone once
  // WithSteps returns.
  std::string offered, path, comboText;
  WithSteps([&] { Command(kRun); },
            {[&](HWND d) {
               offered = ItemText(d, IDC_RUN_COMMAND);
               path = ItemText(d, IDC_RUN_PATH);
               comboText = ComboText(GetDlgItem(d, IDC_RUN_HISTORY));
               // Choosing a history entry splits it into path and command line.
               HWND combo = GetDlgItem(d, IDC_RUN_HISTORY);
               // Entries run from the newest, so index 3 counts P9, P8, P7, P6. CB_SETCURSEL sends
               // no notification of its own, hence the CBN_SELCHANGE sent by hand.
               SendMessage(combo, CB_SETCURSEL, 3, 0);
               SendMessage(d, WM_COMMAND, IDC_RUN_HISTORY, MAKELPARAM(combo, CBN_SELCHANGE));
               EXPECT_EQ(ItemText(d, IDC_RUN_PATH), "C:\\OLD");
               EXPECT_EQ(ItemText(d, IDC_RUN_COMMAND), "P6.EXE");
               SetDlgItemText(d, IDC_RUN_PATH, "C:\\TOOLS\\");
               // With the path field this makes C:\TOOLS\tool.exe "Data File.txt" Keep. The
               // program gets its arguments in the case typed here, while the history entry is
               // stored in upper case.
               SetDlgItemText(d, IDC_RUN_COMMAND, "tool.exe \"Data File.txt\" Keep");
               Press(d, IDOK);
             }});
  EXPECT_STRCASEEQ(offered.c_str(), "\"Data File.txt\"");
  EXPECT_EQ(path, "");
  EXPECT_EQ(comboText, "C:\\OLD\\P9.EXE") << "the newest entry";
  EXPECT_EQ(AwaitMarker(ran), "Data File.txt\nKeep\n");
  EXPECT_TRUE(BoxTexts().empty());
  std::vector<std::string> history = ReadHistory(kRunFilesHistory);
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, 1), "C:\\TOOLS\\TOOL.EXE \"DATA FILE.TXT\" KEEP");
  EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, 10), "C:\\OLD\\P1.EXE") << "the oldest went";
}

TEST_F(RunAndNew, BrowseButtonsFillTheirFields) {
  WriteFile(root / "c" / "TOOLS" / "Tool.exe", "#!/bin/sh\n");
  std::filesystem::create_directories(root / "c" / "TOOLS" / "Archives");
  WriteFile(Work("some.txt"), "x");
  HWND window = Open("");
  SelectOnly(SlotOf(window).directoryList, "some.txt");
  std::string path, command, directory;
  // The steps follow the order in which dialogs come to the front: Run, the file chooser its
  // button opens, then Run again with its fields filled. Each step has to end or leave its dialog,
  // or the next one would meet the wrong window.
  WithSteps([&] { Command(kRun); },
            {[](HWND d) { Press(d, IDC_RUN_BROWSE); },
             [](HWND open) {
               EXPECT_EQ(fixtures::WindowText(open), "Browse");
               KxTestKeys(open, {"C:\\TOOLS\\Tool.exe", "Enter"});
             },
             [&](HWND d) {
               path = ItemText(d, IDC_RUN_PATH);
               command = ItemText(d, IDC_RUN_COMMAND);
               Press(d, IDCANCEL);
             }});
  EXPECT_EQ(path, "C:\\TOOLS");
  EXPECT_STRCASEEQ(command.c_str(), "Tool.exe");

  // Opens a directory row as a double click would. The search from -1 starts at the first row and
  // ignores case, and since LB_SETCURSEL does not notify the dialog, LBN_DBLCLK is sent
  // explicitly. The index is looked up anew each time because the rows change with the directory.
  auto enter = [](HWND d, const char* entry) {
    HWND list = GetDlgItem(d, IDC_TARGET_LIST);
    LRESULT index = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
    ASSERT_GE(index, 0) << entry;
    SendMessage(list, LB_SETCURSEL, index, 0);
    SendMessage(d, WM_COMMAND, IDC_TARGET_LIST, MAKELPARAM(list, LBN_DBLCLK));
  };
  WithSteps([&] { Command(kNewArchive); },
            {[](HWND d) { Press(d, IDC_NEW_BROWSE); },
             [&](HWND chooser) {
               // The chooser starts in C:\WORK, so the way leads up to C:\, then down to TOOLS and
               // Archives.
               enter(chooser, "[..]");
               enter(chooser, "[TOOLS]");
               enter(chooser, "[Archives]");
               Press(chooser, IDOK);
             },
             [&](HWND d) {
               directory = ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY));
               Press(d, IDCANCEL);
             }});
  EXPECT_EQ(directory, "C:\\TOOLS\\Archives");
  EXPECT_EQ(dialogCancelled, 1);
  EXPECT_EQ(WindowsOpen(), 1);
}

TEST_F(RunAndNew, NewArchiveSwitchesOpenTheSwitchesOfTheChosenKind) {
  Open("");
  std::vector<std::string> captions;
  // Serves as the step for both switches dialogs: it notes which one came up by its caption and
  // cancels it, which brings the New Archive dialog back.
  auto note = [&](HWND switches) {
    captions.push_back(fixtures::WindowText(switches));
    Press(switches, IDCANCEL);
  };
  // The first press leaves the kind alone and gets the ZIP switches; the second comes after ARJ is
  // chosen.
  WithSteps([&] { Command(kNewArchive); },
            {[](HWND d) { Press(d, IDC_NEW_SWITCHES); }, note,
             [](HWND d) {
               Press(d, IDC_NEW_ARJ);
               Press(d, IDC_NEW_SWITCHES);
             },
             note, [](HWND d) { Press(d, IDCANCEL); }});
  EXPECT_EQ(captions, (std::vector<std::string>{"ZIP / UNZIP  Switches", "ARJ Switches"}));
  EXPECT_EQ(WindowsOpen(), 1) << "Cancel opens nothing";
}

TEST_F(RunAndNew, RunOnADocumentUsesItsAssociationFromThePaneDirectory) {
  const std::filesystem::path opened = root / "doc.opened";
  WriteMarkerProgram(root / "c" / "TOOLS" / "opener", opened);
  ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
  BuildAssociationTable();
  std::filesystem::create_directories(root / "c" / "DOCS");
  WriteFile(root / "c" / "DOCS" / "Letter To Bob.txt", "dear\n");
  HWND window = Open("");
  ChangePaneDirectory(window, "[..]");
  ChangePaneDirectory(window, "[DOCS]");
  // The program may be elsewhere by then (a Browse, another window).
  ASSERT_EQ(ChangeToDirectory(std::string("C:\\TOOLS").data()), 0);
  SelectOnly(SlotOf(window).directoryList, "letter to bob.txt");
  std::string offered;
  WithSteps([&] { Command(kRun); },
            {[&](HWND d) {
               offered = ItemText(d, IDC_RUN_COMMAND);
               // The offered command is accepted unchanged, so the bare file name has to be
               // completed with the pane's directory.
               Press(d, IDOK);
             }});
  EXPECT_STRCASEEQ(offered.c_str(), "\"Letter To Bob.txt\"") << "a name with blanks stays one word";
  EXPECT_EQ(AwaitMarker(opened), (root / "c" / "DOCS" / "Letter To Bob.txt").string() + "\n");
}

TEST_F(RunAndNew, NewArchiveNamesAnArchiveInADirectoryItMayMake) {
  Open("");
  // With an empty history the dialog offers this directory, so it must be set before the command
  // is sent.
  SetField(Paths.sourceDirectory, "C:\\WORK");
  std::string offered;
  // An OK that is refused leaves the dialog open, so the three steps meet the same dialog: without
  // a name, without a directory, then complete.
  WithSteps([&] { Command(kNewArchive); },
            {[&](HWND d) {
               offered = ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY));
               EXPECT_EQ(IsDlgButtonChecked(d, IDC_NEW_ZIP), BST_CHECKED);
               Press(d, IDOK);  // no name
             },
             [](HWND d) {
               SetDlgItemText(d, IDC_NEW_NAME, "Backup");
               SetDlgItemText(d, IDC_NEW_DIRECTORY, "");
               Press(d, IDOK);  // no directory
             },
             [](HWND d) {
               // A relative directory is taken from C:\WORK, as the question in the third message
               // shows.
               SetDlgItemText(d, IDC_NEW_DIRECTORY, "..\\Saved\\Weekly");
               CheckRadioButton(d, IDC_NEW_ZIP, IDC_NEW_ARJ, IDC_NEW_ARJ);
               Press(d, IDOK);
             }});
  EXPECT_EQ(offered, "C:\\WORK");
  ASSERT_EQ(BoxTexts().size(), 3u);
  EXPECT_EQ(BoxTexts()[0], "Please enter a filename.");
  EXPECT_EQ(BoxTexts()[1], "You must enter a directory name!");
  EXPECT_EQ(BoxTexts()[2], "The following directory:\nC:\\WORK\\..\\Saved\\Weekly\n Does not exist.\nWould you like to create it?");
  // No answer was queued for the question, so the test relies on the message box's answer without
  // a queue counting as consent.
  EXPECT_TRUE(std::filesystem::is_directory(root / "c" / "Saved" / "Weekly")) << "made, in the case typed";
  ASSERT_EQ(WindowsOpen(), 2);
  // The title keeps the ".." as joined, in lower case, and the extension comes from the chosen
  // kind. The window's directory field below has it resolved to C:\SAVED\WEEKLY, while the history
  // keeps the unresolved form in upper case.
  EXPECT_EQ(fixtures::WindowText(activeChild), "c:\\work\\..\\saved\\weekly\\backup.arj");
  EXPECT_EQ(ReadArchiveWord(activeChild, WW_KIND), KIND_ARJ);
  EXPECT_STRCASEEQ(std::string(FieldText(SlotOf(activeChild).directory)).c_str(), "C:\\SAVED\\WEEKLY");
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 1), "C:\\WORK\\..\\SAVED\\WEEKLY");
}

TEST_F(RunAndNew, NewArchiveAsksBeforeOpeningWhatExistsAndRefusesDirectories) {
  HWND untitled = Open("");
  MakeZip("old.arj");  // a ZIP under an ARJ name: its contents decide
  std::filesystem::create_directories(root / "c" / "WORK" / "folder.zip");
  // The order of the rows matters: windows add up from one turn to the next, so the row that opens
  // the archive comes last and takes the count from 1 to 2.
  struct Case {
    const char* name;
    std::vector<int> answers;
    int result;
    int windowsAfter;
  } cases[] = {
      {"dir\\", {}, IDCANCEL, 1},          // a name ending in a backslash counts as Cancel
      {"old.arj", {IDNO}, IDCANCEL, 1},    // opening declined
      {"old.arj", {IDYES}, IDOK, 2},
  };
  for (const Case& c : cases) {
    // The answers must be waiting before the dialog runs, because the question is asked while
    // NewArchive is still inside its call.
    for (int answer : c.answers) KxTestQueueMessageBoxAnswer(answer);
    HWND result = HWND(1);
    int ended = 0;
    // Called directly rather than through the command to get at its return value and the resulting
    // window. The 0 names no list to receive the archive, so it opens in a window of its own.
    WithSteps([&] { ended = NewArchive(frameWindow, 0, result); },
              {[&](HWND d) {
                 SetDlgItemText(d, IDC_NEW_NAME, c.name);
                 SetDlgItemText(d, IDC_NEW_DIRECTORY, "C:\\WORK");
                 Press(d, IDOK);
               }});
    EXPECT_EQ(ended, c.result) << c.name;
    // The flag follows the latest dialog: it is 1 after the two cancelled turns and has to be back
    // at 0 after the accepted one.
    EXPECT_EQ(dialogCancelled, c.result == IDCANCEL ? 1 : 0) << c.name;
    EXPECT_EQ(WindowsOpen(), c.windowsAfter) << c.name;
    if (c.result == IDOK) {
      ASSERT_NE(result, HWND(0));
      EXPECT_EQ(ReadArchiveWord(result, WW_KIND), KIND_ZIP) << "the kind its contents show";
      EXPECT_EQ(Rows(SlotOf(result).archiveList).size(), 1u);
    }
  }
  KxTestClearMessageBoxes();
  // "FOLDER.ZIP" matches the directory folder.zip despite the case. The refusal keeps the dialog
  // open, so a second step is needed to cancel it.
  WithSteps([&] { HWND r; NewArchive(frameWindow, 0, r); },
            {[](HWND d) {
               SetDlgItemText(d, IDC_NEW_NAME, "FOLDER.ZIP");
               SetDlgItemText(d, IDC_NEW_DIRECTORY, "C:\\WORK");
               Press(d, IDOK);
             },
             [](HWND d) { Press(d, IDCANCEL); }});
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("is a directory"), std::string::npos) << BoxTexts()[0];

  // A comment row selected in the focused list: refused before the dialog.
  KxTestClearMessageBoxes();
  HWND window = SlotOf(untitled).childWindow;
  // The archive opened in the loop is now in front, so the untitled window has to be made active
  // again before its selection counts.
  SendMessage(mdiClient, WM_MDIACTIVATE, static_cast<WPARAM>(window), 0);
  KxTestRunUntilIdle();
  ASSERT_EQ(activeChild, window);
  // The untitled window's archive list is empty, so this row gets index 0. The leading ">" is what
  // marks it as a comment.
  SendMessage(SlotOf(window).archiveList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(">a comment"));
  SendMessage(SlotOf(window).archiveList, LB_SETSEL, TRUE, 0);
  // The focused list is the one whose selection is examined; without this the comment row might
  // not be looked at.
  SlotOf(window).focusList = SlotOf(window).archiveList;
  HWND r = 0;
  EXPECT_EQ(NewArchive(frameWindow, 0, r), IDCANCEL);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No comments can be selected for this operation."});
}

// Directories under C:\WORK of `parts` components of `width` characters each.
std::string DeepDirectory(int parts, int width) {
  std::string directory = "C:\\WORK";
  // A component is "Deep", its index and `width` letters. Six of width 100 give 7 + 6 * 106 = 643
  // characters, and three give 325. The width has to leave a component below the 255 bytes that
  // common file systems allow for a name.
  for (int i = 0; i < parts; ++i) directory += "\\Deep" + std::to_string(i) + std::string(static_cast<size_t>(width), 'd');
  return directory;
}

TEST_F(RunAndNew, NewArchiveTakesALongDirectoryWholeAndRefusesOneTooLongForTheSystem) {
  Open("");
  const std::string deep = DeepDirectory(6, 100);  // over 600 characters
  ASSERT_GT(deep.size(), 600u);
  SetField(Paths.sourceDirectory, deep);
  WithSteps([&] { Command(kNewArchive); },
            {[&](HWND d) {
               EXPECT_EQ(ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY)), deep) << "with no history it offers the source whole";
               SetDlgItemText(d, IDC_NEW_NAME, "Long");
               // The field already holds this path, so it is emptied first; otherwise a set that
               // did nothing would go unnoticed.
               SetDlgItemText(d, IDC_NEW_DIRECTORY, "");
               SetDlgItemText(d, IDC_NEW_DIRECTORY, deep.c_str());
               EXPECT_EQ(ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY)), deep) << "the field takes the path whole";
               Press(d, IDOK);
             }});
  ASSERT_EQ(WindowsOpen(), 2);
  EXPECT_EQ(fixtures::WindowText(activeChild), LowerCase(deep) + "\\long.zip");
  std::string host;
  ASSERT_TRUE(DosPathToHost(deep, host));
  EXPECT_TRUE(std::filesystem::is_directory(host)) << "made whole";
  // This entry is what the next dialog offers, ahead of the source directory; hence the upper case
  // expected there.
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 1), UpperCase(deep));

  // The next time the dialog offers it whole; a path longer than the system takes is refused with
  // a message, nothing is made and the dialog stays.
  KxTestClearMessageBoxes();
  // Ten components of 205 characters and ten of 206, each with its backslash, and the leading 7
  // make 4137, above the 4095 that a PATH_MAX of 4096 leaves.
  const std::string tooLong = DeepDirectory(20, 200);
  std::string offered;
  WithSteps([&] { Command(kNewArchive); },
            {[&](HWND d) {
               offered = ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY));
               SetDlgItemText(d, IDC_NEW_NAME, "Long");
               SetDlgItemText(d, IDC_NEW_DIRECTORY, tooLong.c_str());
               Press(d, IDOK);
             },
             [&](HWND d) {
               EXPECT_EQ(ComboText(GetDlgItem(d, IDC_NEW_DIRECTORY)), tooLong) << "what was typed stays";
               Press(d, IDCANCEL);
             }});
  EXPECT_EQ(offered, UpperCase(deep));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("The path is ", 0), 0u) << BoxTexts()[0];
  // PATH_MAX counts the terminating null, so the longest path has one character less.
  EXPECT_NE(BoxTexts()[0].find("at most " + std::to_string(PATH_MAX - 1) + " characters"), std::string::npos) << BoxTexts()[0];
  // Directories are made from the top down, so this first component would exist if any part of the
  // path had been created. Its 200 letters set it apart from the Deep0 made earlier.
  EXPECT_FALSE(std::filesystem::exists(root / "c" / "WORK" / ("Deep0" + std::string(200, 'd'))));
  EXPECT_EQ(WindowsOpen(), 2);
  EXPECT_EQ(dialogCancelled, 1);
}

TEST_F(RunAndNew, RunStartsAProgramOfALongPathWholeAndRefusesACommandTooLongToHold) {
  WriteFile(Work("data.txt"), "data\n");
  HWND window = Open("");
  const std::string deep = DeepDirectory(3, 100);  // over 300 characters
  ASSERT_GT(deep.size(), 300u);
  std::string host;
  ASSERT_TRUE(DosPathToHost(deep, host));
  const std::filesystem::path ran = root / "deep.ran";
  // Writing the program also creates the deep directories above it.
  WriteMarkerProgram(std::filesystem::path(host) / "Tool.exe", ran);
  // Run needs a selected file before it shows its dialog; the command offered for data.txt is then
  // replaced.
  SelectOnly(SlotOf(window).directoryList, "data.txt");
  WithSteps([&] { Command(kRun); },
            {[&](HWND d) {
               // The command starts with a drive, so it is whole and the path field adds nothing
               // to it.
               SetDlgItemText(d, IDC_RUN_COMMAND, (deep + "\\Tool.exe whole").c_str());
               Press(d, IDOK);
             }});
  EXPECT_EQ(AwaitMarker(ran), "whole\n") << "the program at the whole path ran";
  EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, 1), UpperCase(deep + "\\Tool.exe whole"));
  EXPECT_TRUE(BoxTexts().empty());

  // A command longer than the system takes is refused, the dialog stays with it whole.
  const std::string tooLong = "Tool.exe " + std::string(5000 - 9, 'a');
  std::string kept;
  WithSteps([&] { Command(kRun); },
            {[&](HWND d) {
               SetDlgItemText(d, IDC_RUN_COMMAND, tooLong.c_str());
               Press(d, IDOK);
             },
             [&](HWND d) {
               // The refusal returns to the same dialog, so the field can be read again to see
               // that nothing was cut off.
               kept = ItemText(d, IDC_RUN_COMMAND);
               Press(d, IDCANCEL);
             }});
  EXPECT_EQ(kept, tooLong);
  ASSERT_EQ(BoxTexts().size(), 1u);
  // "Tool.exe " has 9 characters and 4991 letters follow, which gives the 5000 in the message.
  EXPECT_EQ(BoxTexts()[0], "The command line is 5000 characters long; command lines on this system hold at most " +
                               std::to_string(PATH_MAX - 1) + " characters.");
  EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, 1), UpperCase(deep + "\\Tool.exe whole")) << "nothing more ran";
}

TEST_F(RunAndNew, NewArchiveGivesTheArchiveToAnEmptyPane) {
  HWND window = Open("");
  HWND result = 0;
  // Passing the untitled window's archive list, where other calls pass 0, lets the archive load
  // into that window. The result is the same window and the count stays at 1.
  WithSteps([&] { NewArchive(frameWindow, SlotOf(window).archiveList, result); },
            {[](HWND d) {
               SetDlgItemText(d, IDC_NEW_NAME, "Fresh");
               // "." stands for the current C:\WORK and leaves no trace in the archive path or the
               // title.
               SetDlgItemText(d, IDC_NEW_DIRECTORY, ".");
               Press(d, IDOK);
             }});
  EXPECT_EQ(result, window);
  EXPECT_EQ(WindowsOpen(), 1);
  EXPECT_EQ(std::string(FieldText(SlotOf(window).archivePath)), "c:\\work\\fresh.zip");
  EXPECT_EQ(fixtures::WindowText(window), "c:\\work\\fresh.zip");
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_ZIP);
}

}  // namespace
