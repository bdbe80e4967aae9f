// Make Directory, Change Directory, Select Files By Type, Properties and the two directory
// questions on real archive windows in a headless frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "kx52/core/letter_case.h"
#include "kx52/core/messages.h"
#include "kx52/core/modal_dialog.h"
#include "kx52/core/paths.h"
#include "kx52/windows/change_directory.h"
#include "kx52/windows/file_properties.h"
#include "kx52/windows/make_directory.h"
#include "kx52/windows/select_by_type.h"
#include "kx52/windows/target_directory.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace {

using fixtures::ItemText;
using fixtures::Press;
using fixtures::WindowText;
using fixtures::WithSteps;

// Ids sent to the frame as the wParam of WM_COMMAND, so each command runs through the frame's own
// dispatch.
constexpr WPARAM kMakeDirectory = 964, kChangeDirectory = 967, kSelectFiles = 1017, kProperties = 1022;

class DirectoryDialogs : public fixtures::ArchiveFrame {
 protected:
  // SendMessage returns only when the command is finished. A command that opens a modal dialog
  // therefore blocks until the dialog closes, and must run inside WithSteps, whose timer answers
  // it.
  void Command(WPARAM id) { SendMessage(frameWindow, WM_COMMAND, id, 0); }
  HWND Pane(HWND window) { return SlotOf(window).directoryList; }
  std::string Directory(HWND window) { return std::string(FieldText(SlotOf(window).directory)); }
  // Clears every row first (index -1 means the whole list in a multiple-selection list box), so
  // exactly one row is selected afterwards. A failed ASSERT_GE leaves only this helper, not the
  // calling test.
  void SelectOnly(HWND list, const std::string& name) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    int index = RowIndex(list, name);
    ASSERT_GE(index, 0) << name;
    SendMessage(list, LB_SETSEL, TRUE, index);
  }
  // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and a negative
  // one on error, hence the test for > 0. The name is the row's text up to its first tab; a row
  // without a tab is taken whole.
  std::vector<std::string> Selected(HWND list) {
    std::vector<std::string> names;
    std::vector<std::string> rows = Rows(list);
    for (size_t i = 0; i < rows.size(); ++i)
      if (SendMessage(list, LB_GETSEL, i, 0) > 0) names.push_back(rows[i].substr(0, rows[i].find('\t')));
    return names;
  }
  // A host path with forward slashes below the directory that stands for drive C:, for looking at
  // the disk without going through the DOS path functions.
  std::filesystem::path C(const std::string& relative) { return root / "c" / relative; }
};

TEST_F(DirectoryDialogs, FOneInADialogDoesWhatItsHelpButtonDoes) {
  // The fixture's program directory holds no help file, so each opening of help says so.
  Open("");
  InstallDialogHelpKey();
  std::vector<std::string> byButton, byKey;
  // Kept from the first step, because a later step is handed whichever window is active then, and
  // F1 must go to this dialog.
  HWND dialog = 0;
  WithSteps([&] { Command(kMakeDirectory); },
            {[&](HWND d) {
               dialog = d;
               Press(d, 374);
             },
             [&](HWND) {
               byButton = BoxTexts();
               // Without this, byKey would also hold the box that the Help button raised and could
               // not equal byButton.
               KxTestClearMessageBoxes();
               KxTestKeys(dialog, {"F1"});
             },
             [&](HWND) {
               byKey = BoxTexts();
               Press(dialog, IDCANCEL);
             }});
  RemoveDialogHelpKey();
  // Two empty lists would be equal as well, so the button must first be shown to have raised its
  // box.
  ASSERT_EQ(byButton.size(), 1u) << "the Help button opens help";
  EXPECT_EQ(byKey, byButton);
}

TEST_F(DirectoryDialogs, MakeDirectoriesCreatesEveryMissingLevel) {
  std::filesystem::create_directories(C("WORK/old"));
  // The rows run in order and build on each other: the first makes C:\WORK\a\b\c, and the fourth
  // fails only because that path then exists. The result tells whether the last level was newly
  // made, not whether the directory is there.
  struct Case {
    const char* path;
    bool made;
    const char* mustExist;  // host path below drive C:
  } cases[] = {
      {"C:\\WORK\\a\\b\\c", true, "WORK/a/b/c"},
      {"C:\\WORK\\old\\New", true, "WORK/old/New"},      // an existing level is passed over
      {"C:\\WORK/Mixed/Slash\\Leaf", true, "WORK/Mixed/Slash/Leaf"},
      {"C:\\WORK\\a\\b\\c", false, "WORK/a/b/c"},        // the last level exists: a failure
      {"C:\\WORK\\old", false, "WORK/old"},
      {"sub\\deeper", true, "WORK/sub/deeper"},          // relative to the current directory
      {"C:\\WORK\\trailing\\", true, "WORK/trailing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeDirectories(c.path), c.made) << c.path;
    // Checked for the failing rows too: a refused path must leave the existing directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(C(c.mustExist))) << c.path;
  }
  WriteFile(C("WORK/plain"), "a file");
  // The middle level is a plain file, so nothing can be made below it and the call must fail.
  EXPECT_FALSE(MakeDirectories("C:\\WORK\\plain\\below")) << "a file on the way";
}

TEST_F(DirectoryDialogs, MakeDirectoryKeepsTheTypedCaseAndRefreshesThePane) {
  HWND window = Open("");
  std::string current;
  // The first step presses OK with the name empty, which raises a box and leaves the dialog open,
  // so the second step meets the same dialog and gives it a name.
  WithSteps([&] { Command(kMakeDirectory); },
            {[&](HWND d) {
               current = ItemText(d, IDC_CREATEDIR_CURRENT);
               EXPECT_EQ(WindowText(d), "Create A Directory");
               Press(d, IDOK);  // no name yet
             },
             [&](HWND d) {
               EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
               // Three missing levels joined by both kinds of separator, relative to C:\WORK.
               SetDlgItemText(d, IDC_CREATEDIR_NAME, "Reports\\2026/Q4");
               Press(d, IDOK);
             }});
  EXPECT_EQ(current, "C:\\WORK");
  // Exactly one box: the empty name raised it, and making the directories added none.
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"You Must Enter A Directory Name."});
  EXPECT_TRUE(std::filesystem::is_directory(C("WORK/Reports/2026/Q4"))) << "names keep the case typed";
  EXPECT_GE(RowIndex(Pane(window), "[Reports]"), 0) << "the pane shows the new directory";

  // Leaves only the boxes of the second run for the comparison below.
  KxTestClearMessageBoxes();
  WithSteps([&] { Command(kMakeDirectory); },
            {[](HWND d) {
               // Differs from the existing Reports only in case. A host that tells case apart
               // would allow a second directory of this name, so the refusal has to come from a
               // case-blind lookup.
               SetDlgItemText(d, IDC_CREATEDIR_NAME, "reports");
               Press(d, IDOK);
             },
             [](HWND d) { Press(d, IDCANCEL); }});
  // The refusal keeps the dialog open, which is why a second step has to cancel it and
  // dialogCancelled is 1 afterwards.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable To Create The Directory."}) << "it exists (case-blind)";
  EXPECT_EQ(dialogCancelled, 1);
}

TEST_F(DirectoryDialogs, LongPathsAreTakenWhole) {
  Open("");
  const std::string level(120, 'L');
  // Three levels of 120 letters and two separators: 3 * 120 + 2 = 362.
  const std::string name = level + "\\" + level + "\\" + level;  // 362 characters below C:\WORK
  WithSteps([&] { Command(kMakeDirectory); },
            {[&](HWND d) {
               SetDlgItemText(d, IDC_CREATEDIR_NAME, name.c_str());
               Press(d, IDOK);
             }});
  EXPECT_TRUE(std::filesystem::is_directory(C("WORK/" + level + "/" + level + "/" + level)));
  // The third level must not also have been made in a form shortened to 100 letters.
  EXPECT_FALSE(std::filesystem::exists(C("WORK/" + level + "/" + level + "/" + level.substr(0, 100))));
  EXPECT_TRUE(BoxTexts().empty());
  // A path is never cut to fit: one whose first 261 characters name a directory is not that one.
  const std::string longer = "C:\\WORK\\" + name;
  // "\\WORK\\" and two levels with their separators are 248 characters; 13 more make 261.
  std::filesystem::create_directories(C("WORK/" + level + "/" + level + "/" + level.substr(0, 13)));
  // The function takes a writable char*, which a literal cannot give; the temporary string lives
  // until the call has returned.
  ASSERT_EQ(ChangeToDirectory(std::string("C:\\WORK").data()), 0);
  // The directory named by longer exists and so does the one with the 13-letter third level, but
  // nothing is called missing. Only a path cut short could succeed here, so -1 shows that the
  // whole path was used.
  std::string path = longer + "\\missing";
  EXPECT_EQ(ChangeToDirectory(path.data()), -1);
  // A failed change leaves the current directory where it was.
  EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK");
}

TEST_F(DirectoryDialogs, ChangeDirectoryMovesThePaneAndTheProgram) {
  HWND window = Open("");
  std::filesystem::create_directories(C("TOOLS/Bin"));
  // Differs from the current directory C:\WORK, so the text offered in the dialog shows which of
  // the two it came from.
  SetField(Paths.workDirectory, "C:\\TOOLS");
  std::string offered, shownCurrent;
  // Three answers to one dialog: an empty name and a missing directory each raise a box and leave
  // it open, and the third is accepted and closes it.
  WithSteps([&] { Command(kChangeDirectory); },
            {[&](HWND d) {
               offered = ItemText(d, IDC_CHANGEDIR_TO);
               shownCurrent = ItemText(d, IDC_CHANGEDIR_CURRENT);
               SetDlgItemText(d, IDC_CHANGEDIR_TO, "");
               Press(d, IDOK);
             },
             [](HWND d) {
               SetDlgItemText(d, IDC_CHANGEDIR_TO, "C:\\NOWHERE");
               Press(d, IDOK);
             },
             [](HWND d) {
               // Typed in lower case while the disk holds TOOLS/Bin, so the spelling expected
               // below can only come from the disk.
               SetDlgItemText(d, IDC_CHANGEDIR_TO, "c:\\tools\\bin");
               Press(d, IDOK);
             }});
  EXPECT_EQ(offered, "C:\\TOOLS") << "the working directory of the settings";
  EXPECT_EQ(shownCurrent, "C:\\WORK");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must enter a directory name!", "Error: Invalid Subdirectory!"}));
  EXPECT_EQ(Directory(window), "C:\\TOOLS\\Bin") << "spelt as on disk";
  // The window also remembers a directory for each drive, and that record must move together with
  // the one it shows.
  EXPECT_EQ(DriveDirectory(SlotOf(window), 'C'), "C:\\TOOLS\\Bin") << "spelt as on disk";
  // Asks the C runtime for the process's own directory; only the place matters here, so case is
  // ignored.
  char cwd[300] = {};
  _getcwd(cwd, sizeof cwd);
  EXPECT_STRCASEEQ(cwd, "C:\\TOOLS\\Bin");
}

TEST_F(DirectoryDialogs, SelectFilesByTypeSelectsAndDeselectsByPattern) {
  for (const char* name : {"setup.exe", "run.com", "notes.txt", "BIG.EXE", "data.bin"}) WriteFile(Work(name), "x");
  HWND window = Open("");
  HWND list = Pane(window);
  // Set by hand, since no click or key in this test gives the pane the focus.
  SlotOf(window).focusList = list;
  // The selection carries over from row to row, so each expectation is the sum of all rows so far.
  // After three names and then notes.txt are selected, *.EXE takes away BIG.EXE and setup.exe;
  // *.zip matches nothing and changes nothing; *.* empties the selection. In the last row the
  // empty pattern between the two semicolons is passed over. Leading blanks do not count, and
  // neither does case.
  struct Case {
    const char* text;
    WPARAM button;
    std::vector<std::string> selected;
  } cases[] = {
      {"*.exe; *.com", IDC_SELTYPE_SELECT, {"big.exe", "run.com", "setup.exe"}},
      {"   *.txt", IDC_SELTYPE_SELECT, {"big.exe", "notes.txt", "run.com", "setup.exe"}},
      {"*.EXE", IDC_SELTYPE_DESELECT, {"notes.txt", "run.com"}},
      {"*.zip", IDC_SELTYPE_SELECT, {"notes.txt", "run.com"}},
      {"*.*", IDC_SELTYPE_DESELECT, {}},
      {"d?ta.*;;run.*", IDC_SELTYPE_SELECT, {"data.bin", "run.com"}},
  };
  for (const Case& c : cases) {
    WithSteps([&] { Command(kSelectFiles); },
              {[&](HWND d) {
                 SetDlgItemText(d, IDC_SELTYPE_TEXT, c.text);
                 Press(d, static_cast<int>(c.button));
               }});
    std::vector<std::string> names = Selected(list);
    // Lower case and sorting free the expected lists from the pane's spelling and order.
    for (std::string& n : names) n = LowerCase(n);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.selected) << c.text;
  }
  WithSteps([&] { Command(kSelectFiles); },
            {[](HWND d) {
               SetDlgItemText(d, IDC_SELTYPE_TEXT, "*.*");
               Press(d, IDCANCEL);
             }});
  // Still data.bin and run.com from the last row of the table.
  EXPECT_EQ(Selected(list).size(), 2u) << "Cancel changes nothing";
  // A pattern pasted past the 63rd character is matched too.
  const std::string pasted = "*.aaa; *.bbb; *.ccc; *.ddd; *.eee; *.fff; *.ggg; *.hhh; *.iii; d?ta.*";
  // Each of the nine patterns before d?ta.* takes 7 characters with its semicolon and blank, 63 in
  // all, so the one that matters starts at the 64th.
  WithSteps([&] { Command(kSelectFiles); },
            {[&](HWND d) {
               // Inserted at the selection as a paste would be, where the cases above set the
               // whole text at once.
               SendDlgItemMessage(d, IDC_SELTYPE_TEXT, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
               Press(d, IDC_SELTYPE_DESELECT);
             }});
  // Only d?ta.* matches a selected file, data.bin; had the text ended after 63 characters, both
  // names would still be selected.
  EXPECT_EQ(Selected(list), std::vector<std::string>{"run.com"}) << "the last pattern of " << pasted;
}

TEST_F(DirectoryDialogs, LastChangeShowsTwelveHourTimesAndFourDigitYears) {
  // The rows cover the turns of the twelve-hour clock: hour 0 is 12 AM, 12 is 12 PM, 13 is 1 PM
  // and 23 is 11 PM. Minutes and seconds always have two digits, while month, day and hour have no
  // leading zero.
  struct Case {
    int year, month, day, hour, minute, second;
    const char* text;
  } cases[] = {
      {2026, 12, 24, 0, 30, 0, "12/24/2026  12:30:00AM"},
      {2026, 12, 24, 12, 5, 0, "12/24/2026  12:05:00PM"},
      {1999, 1, 2, 11, 59, 58, "1/2/1999  11:59:58AM"},
      {2001, 7, 4, 23, 0, 9, "7/4/2001  11:00:09PM"},
      {2010, 3, 9, 13, 7, 1, "3/9/2010  1:07:01PM"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 12/2026 becomes 126 and 11.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(LastChangeText(t), c.text);
  }
}

TEST_F(DirectoryDialogs, PropertiesShowTheWholeEntryAndSetItsAttributes) {
  const std::string longName = "Quarterly Report For The Board Of Directors.txt";
  WriteFile(Work(longName), std::string(1234, 'r'));
  std::tm t{};
  // 24 December 2026, 0:30 local time; tm_isdst of -1 leaves it to mktime to find out whether
  // daylight saving applies.
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 24, t.tm_hour = 0, t.tm_min = 30, t.tm_isdst = -1;
  // Access and modification time, in the order utimensat expects them.
  struct timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Work(longName).c_str(), times, 0), 0);
  HWND window = Open("");
  SelectOnly(Pane(window), LowerCase(longName));
  // Texts by control id; key 0 holds the dialog's title and key 1 the state of the archive box.
  std::map<int, std::string> seen;
  WithSteps([&] { Command(kProperties); },
            {[&](HWND d) {
               seen[0] = WindowText(d);
               for (int id : {IDC_PROPS_NAME, IDC_PROPS_PATH, IDC_PROPS_SIZE, IDC_PROPS_CHANGED}) seen[id] = ItemText(d, id);
               // Read before the box is cleared below, so it tells what the dialog found on the
               // file.
               seen[1] = IsDlgButtonChecked(d, IDC_PROPS_ARCHIVE) ? "archive" : "";
               // One attribute is set and another cleared, so a single OK has to carry changes in
               // both directions.
               CheckDlgButton(d, IDC_PROPS_READONLY, BST_CHECKED);
               CheckDlgButton(d, IDC_PROPS_ARCHIVE, BST_UNCHECKED);
               Press(d, IDOK);
             }});
  // Title and name are compared without case; what matters is that the long name arrives uncut.
  EXPECT_STRCASEEQ(seen[0].c_str(), ("Properties For - " + longName).c_str());
  EXPECT_STRCASEEQ(seen[IDC_PROPS_NAME].c_str(), longName.c_str()) << "the whole name";
  EXPECT_EQ(seen[IDC_PROPS_PATH], "C:\\WORK");
  EXPECT_EQ(seen[IDC_PROPS_SIZE], "1234");
  EXPECT_EQ(seen[IDC_PROPS_CHANGED], "12/24/2026  12:30:00AM");
  EXPECT_EQ(seen[1], "archive");
  EXPECT_TRUE(BoxTexts().empty());
  unsigned attributes = 0;
  ASSERT_EQ(_dos_getfileattr(("C:\\WORK\\" + longName).c_str(), &attributes), 0u);
  EXPECT_TRUE(attributes & _A_RDONLY);
  struct stat st{};
  ASSERT_EQ(stat(Work(longName).c_str(), &st), 0);
  // 0222 covers the write bits of owner, group and others. Looking at the host's mode shows that
  // the attribute reached the disk and is not just reported back by the DOS call.
  EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only on disk";
}

TEST_F(DirectoryDialogs, PropertiesOfADirectoryShowNoSizeAndClearItsArchiveBit) {
  std::filesystem::create_directories(C("WORK/Albums"));
  // The bit is set and read back first: where the file system cannot keep it, there is nothing for
  // the dialog to show or clear, and the test is skipped.
  ASSERT_EQ(_dos_setfileattr("C:\\WORK\\Albums", _A_ARCH), 0u);
  unsigned before = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\WORK\\Albums", &before), 0u);
  if (!(before & _A_ARCH)) GTEST_SKIP() << "this file system keeps no extended attributes";
  HWND window = Open("");
  SelectOnly(Pane(window), "[Albums]");
  std::string size;
  bool archived = false;
  WithSteps([&] { Command(kProperties); },
            {[&](HWND d) {
               size = ItemText(d, IDC_PROPS_SIZE);
               archived = IsDlgButtonChecked(d, IDC_PROPS_ARCHIVE);
               // The state is taken just before, so archived still tells what the dialog showed on
               // opening.
               CheckDlgButton(d, IDC_PROPS_ARCHIVE, BST_UNCHECKED);
               Press(d, IDOK);
             }});
  EXPECT_EQ(size, "N/A");
  EXPECT_TRUE(archived);
  unsigned after = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\WORK\\Albums", &after), 0u);
  EXPECT_FALSE(after & _A_ARCH);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DirectoryDialogs, PropertiesReportWhatCannotBeChangedAndStayOpen) {
  WriteFile(Work(".profile"), "dot file");
  WriteFile(root / "outside" / "target.txt", "elsewhere");
  // The link leads out of the WORK directory, so a change that followed it would alter a file
  // elsewhere.
  std::filesystem::create_symlink(root / "outside" / "target.txt", Work("link.txt"));
  HWND window = Open("");
  // A dot-file is hidden, so the pane lists it only when shown hidden files: its row is added here.
  const std::string dotRow = ".profile\t.profile\t8\t12-24-2026\t10:20a";
  SendMessage(Pane(window), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dotRow.c_str()));
  const std::string names[] = {".profile", "link.txt"};
  // Paired with names by index: the hidden box is tried on the dot-file, whose name is what hides
  // it, and the read-only box on the link.
  const int boxes[] = {IDC_PROPS_HIDDEN, IDC_PROPS_READONLY};
  for (int i = 0; i < 2; ++i) {
    KxTestClearMessageBoxes();
    SelectOnly(Pane(window), names[i]);
    bool stayed = false, shownAsBefore = false;
    const int box = boxes[i];
    // The second step runs only if the refused OK left a dialog waiting; had it closed, WithSteps
    // would report a step not reached.
    WithSteps([&] { Command(kProperties); },
              {[&](HWND d) {
                 const UINT was = IsDlgButtonChecked(d, box);
                 // Turns the box to the opposite of what it shows, so OK always has a change to
                 // make.
                 CheckDlgButton(d, box, was ? BST_UNCHECKED : BST_CHECKED);
                 Press(d, IDOK);
                 // Press returns only after the dialog has handled OK, so the same step can look
                 // at the outcome: the window must still exist and the box must be back at its old
                 // state.
                 stayed = IsWindow(d);
                 shownAsBefore = IsDlgButtonChecked(d, box) == was;
               },
               [](HWND d) { Press(d, IDCANCEL); }});
    EXPECT_TRUE(stayed) << names[i];
    EXPECT_TRUE(shownAsBefore) << names[i] << ": the boxes show what the entry has";
    // One box for each refusal, and it has to name the entry concerned.
    ASSERT_EQ(BoxTexts().size(), 1u) << names[i];
    EXPECT_NE(BoxTexts()[0].find(names[i]), std::string::npos) << BoxTexts()[0];
  }
  struct stat st{};
  ASSERT_EQ(stat((root / "outside" / "target.txt").c_str(), &st), 0);
  // A mode change that followed the link would have taken the owner's write bit from the target.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the link's target is unchanged";
}

TEST_F(DirectoryDialogs, PropertiesNeedAFileRow) {
  HWND window = Open("");
  SendMessage(Pane(window), LB_SETSEL, FALSE, -1);
  // No steps are needed here: both commands end in a message box before any dialog opens. The
  // first is given no selection and the second a drive row, so the boxes come in that order.
  Command(kProperties);
  SelectOnly(Pane(window), "[-c-]");
  Command(kProperties);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No files have been selected for this operation.",
                                                  "No Drive Letters Allowed For This Operation."}));
}

TEST_F(DirectoryDialogs, TheChooserWalksDirectoriesAndGivesAWholePath) {
  std::filesystem::create_directories(C("TOOLS/Deep/Deeper"));
  Open("");
  // Stands for a click on an entry. Setting the selection by message sends no notification to the
  // dialog, so the one a real click would cause is sent after it: a double click to enter the
  // directory, a selection change just to pick it. The search starts at -1, which takes in the
  // whole list.
  auto choose = [](HWND d, const std::string& entry, bool enter) {
    HWND list = GetDlgItem(d, IDC_TARGET_LIST);
    LRESULT index = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    ASSERT_GE(index, 0) << entry;
    SendMessage(list, LB_SETCURSEL, index, 0);
    SendMessage(d, WM_COMMAND, IDC_TARGET_LIST, MAKELPARAM(list, enter ? LBN_DBLCLK : LBN_SELCHANGE));
  };
  // These start values differ from what Cancel must leave, so the checks show that the call wrote
  // both the result and ok.
  std::string result = "untouched", shown, picked;
  bool ok = true;
  // Double clicks through several directories, then Cancel: the program is back in C:\WORK.
  WithSteps([&] { ok = ChooseTargetDirectory(frameWindow, result); },
            {[&](HWND d) {
               shown = ItemText(d, IDC_TARGET_CURRENT);
               // From C:\WORK up to C:\, then down to C:\TOOLS\Deep. Each choose returns after the
               // dialog has handled it, so the next finds the list already refilled.
               choose(d, "[..]", true);
               choose(d, "[TOOLS]", true);
               choose(d, "[Deep]", true);
               EXPECT_EQ(ItemText(d, IDC_TARGET_NEW), ItemText(d, IDC_TARGET_CURRENT));
               Press(d, IDCANCEL);
             }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(result, "");
  EXPECT_EQ(dialogCancelled, 1);
  EXPECT_EQ(shown, "C:\\WORK");
  EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK");

  WithSteps([&] { ok = ChooseTargetDirectory(frameWindow, result); },
            {[&](HWND d) {
               choose(d, "[..]", true);
               choose(d, "[TOOLS]", true);
               // Picks Deep without entering it, so the list stays at C:\TOOLS and the field
               // receives the bare name without brackets.
               choose(d, "[Deep]", false);
               picked = ItemText(d, IDC_TARGET_NEW);
               // An empty name raises a box and leaves the dialog open for the next step.
               SetDlgItemText(d, IDC_TARGET_NEW, "");
               Press(d, IDOK);
             },
             [&](HWND d) {
               SetDlgItemText(d, IDC_TARGET_NEW, picked.c_str());
               Press(d, IDOK);
             }});
  EXPECT_EQ(picked, "Deep") << "a single click names the entry";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must enter a directory name!"});
  EXPECT_TRUE(ok);
  // The relative name Deep is joined to C:\TOOLS, where the list stood, and not to C:\WORK, where
  // the program started.
  EXPECT_EQ(result, "C:\\TOOLS\\Deep") << "the name is taken where the list was, whole";
  EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK");
}

TEST_F(DirectoryDialogs, TheChooserTakesALongPathWholeAndRefusesOneTooLongToHold) {
  std::string relative = "TOOLS";
  for (int i = 0; i < 3; ++i) relative += "/Level " + std::to_string(i) + std::string(100, 'w');
  std::filesystem::create_directories(C(relative));
  std::string typed = "C:\\" + relative;
  std::replace(typed.begin(), typed.end(), '/', '\\');
  ASSERT_GT(typed.size(), 300u);
  Open("");
  std::string result;
  bool ok = false;
  WithSteps([&] { ok = ChooseTargetDirectory(frameWindow, result); },
            {[&](HWND d) {
               // Typed with a trailing backslash, which the result must not keep.
               SetDlgItemText(d, IDC_TARGET_NEW, (typed + "\\").c_str());
               Press(d, IDOK);
             }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(result, typed);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK");

  // 332 characters, a separator and 4667 letters make exactly 5000.
  const std::string tooLong = typed + "\\" + std::string(5000 - typed.size() - 1, 'z');
  std::string kept = "none";
  // ok is still true from the run before and result is set again, so the values checked below must
  // come from this call.
  result = "untouched";
  WithSteps([&] { ok = ChooseTargetDirectory(frameWindow, result); },
            {[&](HWND d) {
               SetDlgItemText(d, IDC_TARGET_NEW, tooLong.c_str());
               Press(d, IDOK);
             },
             [&](HWND d) {
               kept = ItemText(d, IDC_TARGET_NEW);
               // The refusal leaves the dialog open, so Cancel is what ends the call with false
               // and an empty result.
               Press(d, IDCANCEL);
             }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(result, "");
  EXPECT_EQ(kept, tooLong) << "the dialog stays with the text whole";
  ASSERT_EQ(BoxTexts().size(), 1u);
  fixtures::ExpectPathTooLong(BoxTexts()[0], 5000);
}

TEST_F(DirectoryDialogs, TheTargetQuestionOffersTheDefaultOrAnotherDirectory) {
  Open("");
  SetField(Paths.targetDirectory, "C:\\TOOLS");
  // The directory Cancel returns to. It differs from C:\WORK, where each case starts, so the last
  // check can tell going back to it from staying put.
  SetField(SavedDirectory, "C:\\TOOLS");
  struct Case {
    bool current;
    int button;
    bool ok;
    const char* result;
  } cases[] = {{false, IDOK, true, "C:\\TOOLS"}, {true, IDOK, true, "C:\\WORK"}, {true, IDCANCEL, false, ""}};
  for (const Case& c : cases) {
    // Each case starts here, as the directory that the "current" answer must give.
    ASSERT_EQ(ChangeToDirectory(std::string("C:\\WORK").data()), 0);
    std::string result = "untouched";
    // Each flag starts at the opposite of what its check wants or, for otherAfter, at the value it
    // keeps when the current directory is not chosen.
    bool ok = !c.ok, otherAtStart = true, otherAfter = false;
    std::string shownAtStart;
    WithSteps([&] { ok = AskTargetDirectory(frameWindow, result); },
              {[&](HWND d) {
                 shownAtStart = ItemText(d, IDC_CONFIRM_SHOWN);
                 otherAtStart = IsWindowEnabled(GetDlgItem(d, IDC_CONFIRM_OTHER));
                 if (c.current) {
                   // CheckRadioButton only moves the mark and tells the dialog nothing; the Press
                   // that follows sends the click to which the dialog reacts by enabling the
                   // button for another directory.
                   CheckRadioButton(d, IDC_CONFIRM_DEFAULT, IDC_CONFIRM_CURRENT, IDC_CONFIRM_CURRENT);
                   Press(d, IDC_CONFIRM_CURRENT);
                   otherAfter = IsWindowEnabled(GetDlgItem(d, IDC_CONFIRM_OTHER));
                 }
                 Press(d, c.button);
               }});
    EXPECT_EQ(shownAtStart, "C:\\TOOLS");
    EXPECT_FALSE(otherAtStart);
    EXPECT_EQ(otherAfter, c.current);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialogCancelled, c.ok ? 0 : 1);
    if (!c.ok) {
      EXPECT_EQ(CurrentDosDirectory(), "C:\\TOOLS") << "Cancel goes back to the saved directory";
    }
  }
}

}  // namespace
