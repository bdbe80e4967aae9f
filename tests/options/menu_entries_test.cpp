// The Application Setup and Archive Macros dialogs (limits, messages, keys written, the menu
// rebuilt at Done) and running an entry from its menu command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/core/texts.h"
#include "tests/options/options_fixture.h"

namespace {

using fixtures::Press;

// Works the two dialogs that edit numbered program entries, then starts such entries by their menu
// commands. A test writes entries to the settings file, opens a dialog with a frame command, acts
// on it in a lambda while it is up, and afterwards reads back the file, the list rows or the menu.
// The running tests start a shell script that leaves its directory, show state and arguments in a
// marker file for comparison. Entries count from 1 in the file, but commands start at 6000 for
// applications and 6100 for macros, so application 3 is command 6002.
constexpr WPARAM kApplications = 953, kMacros = 1003;

// The control ids of one dialog and the keys it edits, so that one test body can loop over both
// dialogs. A control added to just one of them does not belong here; box 267 is used by its number
// for that reason.
struct Dialog {
  WPARAM command;
  const MenuEntryKeys* keys;
  int list, text, program, parameters, add, remove, update, done;
  bool applications;
};
// Add is IDOK and Done is IDCANCEL here, so pressing IDCANCEL finishes the dialog and keeps the
// entries already added. The macros dialog has ids of its own for both.
const Dialog kApplicationsDialog{kApplications, &kApplicationEntries, 261, 263, 262, 264, IDOK, 265, 266, IDCANCEL, true};
const Dialog kMacrosDialog{kMacros, &kMacroEntries, 322, 317, 318, 320, 323, 325, 326, 324, false};

class MenuEntries : public fixtures::OptionsFrame {
 protected:
  // The menu is loaded after the base set-up and before any dialog opens, because Done rebuilds a
  // submenu of Frame.managerMenu and MenuItems reads it from there.
  void SetUp() override {
    OptionsFrame::SetUp();
    Frame.managerMenu = LoadMenu(0, "MANAGER");
    ASSERT_NE(Frame.managerMenu, 0);
  }
  void TearDown() override {
    DestroyMenu(Frame.managerMenu);
    OptionsFrame::TearDown();
  }
  // Writes entry n, counted from 1, straight to the settings file, so it must run before the
  // dialog opens or the command is sent. Empty text and program make the number free again.
  static void Define(const Dialog& d, int n, const std::string& text, const std::string& program,
                     const std::string& parameters = "", const std::string& runMin = "") {
    WriteMenuEntry(*d.keys, n, {text, program, parameters, runMin});
  }
  static std::vector<std::string> ListRows(HWND dialog, int id) {
    std::vector<std::string> rows;
    for (int i = 0, n = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      // LB_GETTEXT is given no buffer size, so the texts a test defines must stay below 300
      // characters.
      char row[300] = {};
      SendDlgItemMessage(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      rows.push_back(row);
    }
    return rows;
  }
  static void Select(HWND dialog, const Dialog& d, int index) {
    SendDlgItemMessage(dialog, d.list, LB_SETCURSEL, index, 0);
    // LB_SETCURSEL sends no notification by itself, so the selection change is sent by hand;
    // without it the dialog would not load the row's fields. The list handle travels in the low
    // word of lParam and the code in the high word.
    SendMessage(dialog, WM_COMMAND, d.list, MAKELPARAM(GetDlgItem(dialog, d.list), LBN_SELCHANGE));
  }
  static void Fill(HWND dialog, const Dialog& d, const char* text, const char* program, const char* parameters) {
    SetDlgItemText(dialog, d.text, text);
    SetDlgItemText(dialog, d.program, program);
    SetDlgItemText(dialog, d.parameters, parameters);
  }
  // The submenu's items: text and command.
  static std::vector<std::pair<std::string, UINT>> MenuItems(bool applications) {
    std::vector<std::pair<std::string, UINT>> items;
    // The submenus are found by their position on the bar, counted from 0: 7 for applications and
    // 4 for macros. A menu inserted before them in the resource shifts these numbers.
    HMENU submenu = GetSubMenu(Frame.managerMenu, applications ? 7 : 4);
    for (int i = 0, n = GetMenuItemCount(submenu); i < n; ++i) {
      char text[100] = {};
      GetMenuString(submenu, i, text, sizeof text, MF_BYPOSITION);
      items.emplace_back(text, GetMenuItemID(submenu, i));
    }
    return items;
  }
};

// Fills every number the dialog has, then tries one more. The add must be refused with one
// message, the typed fields emptied and the last entry left as it was.
TEST_F(MenuEntries, AddIsRefusedWhenEveryEntryIsInUse) {
  for (const Dialog& d : {kApplicationsDialog, kMacrosDialog}) {
    SCOPED_TRACE(d.command);
    // Both dialogs keep their entries in the same file, so each round starts without it.
    std::filesystem::remove(program / "kx52.ini");
    KxTestClearMessageBoxes();
    for (int n = 1; n <= d.keys->count; ++n) Define(d, n, "Entry " + std::to_string(n), "P.EXE");
    // The value starts as a question mark so that the check for empty fields fails if the dialog
    // step never ran.
    std::string textAfter = "?";
    size_t rows = 0;
    Command(d.command, {[&](HWND dialog) {
              rows = ListRows(dialog, d.list).size();
              Fill(dialog, d, "One more", "MORE.EXE", "-x");
              Press(dialog, d.add);
              // The two fields are joined, so one comparison with the empty string covers both.
              // They must be read before Done closes the dialog.
              textAfter = fixtures::ItemText(dialog, d.text) + fixtures::ItemText(dialog, d.program);
              Press(dialog, d.done);
            }});
    EXPECT_EQ(rows, static_cast<size_t>(d.keys->count));
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(KxTestMessageBoxes()[0].text,
              d.applications ? "You can only add 16 items to the Applications Menu" : kTextMacrosFull);
    EXPECT_EQ(textAfter, "") << "the fields are cleared";
    EXPECT_EQ(ReadMenuEntry(*d.keys, d.keys->count).text, "Entry " + std::to_string(d.keys->count));
  }
}

// Leaves out one field at a time: a missing text gives message 3016 and a missing program 3017.
// Neither attempt may add a row or write entry 1, which is why the rounds can share one settings
// file.
TEST_F(MenuEntries, AddNeedsAMenuTextAndAProgram) {
  struct Case {
    const char* text;
    const char* program;
    int message;
  };
  for (const Dialog& d : {kApplicationsDialog, kMacrosDialog})
    for (const Case& c : {Case{"", "ED.EXE", 3016}, Case{"Editor", "", 3017}}) {
      SCOPED_TRACE(std::to_string(d.command) + " " + std::to_string(c.message));
      KxTestClearMessageBoxes();
      Command(d.command, {[&](HWND dialog) {
                Fill(dialog, d, c.text, c.program, "");
                Press(dialog, d.add);
                EXPECT_TRUE(ListRows(dialog, d.list).empty());
                Press(dialog, d.done);
              }});
      // The expected wording comes from the string table, so rewording a message there does not
      // break the test.
      std::string expected;
      ASSERT_TRUE(LoadStringText(c.message, expected, 200));
      ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
      EXPECT_EQ(KxTestMessageBoxes()[0].text, expected);
      EXPECT_EQ(ReadMenuEntry(*d.keys, 1).program, "");
    }
}

TEST_F(MenuEntries, AddTakesTheFirstFreeNumberAndDoneRebuildsTheMenuInListOrder) {
  // Makes "A tool" to "E tool" as entries 1 to 5; for n = 3 the letter is 'A' + 2, which is C.
  for (int n = 1; n <= 5; ++n) Define(kApplicationsDialog, n, std::string(1, static_cast<char>('A' + n - 1)) + " tool", "T.EXE");
  Define(kApplicationsDialog, 3, "", "");  // application 3 was deleted
  Command(kApplications, {[](HWND dialog) {
            Fill(dialog, kApplicationsDialog, "Z editor", "C:\\TOOLS\\ED.EXE", "/r");
            // Box 267 asks for a minimised start. It is ticked for the first add alone, and entry
            // 6 must come out without the mark although nothing here unticks the box in between.
            CheckDlgButton(dialog, 267, BST_CHECKED);
            Press(dialog, IDOK);
            Fill(dialog, kApplicationsDialog, "0 first", "F.EXE", "");
            Press(dialog, IDOK);
            Press(dialog, IDCANCEL);
          }});
  // With 3 freed and 1, 2, 4 and 5 in use, the first add takes 3 and the second takes 6. The mark
  // for a minimised start is the text App followed by the number, hence App3.
  MenuEntry third = ReadMenuEntry(kApplicationEntries, 3);
  EXPECT_EQ(third.text, "Z editor");
  EXPECT_EQ(third.program, "C:\\TOOLS\\ED.EXE");
  EXPECT_EQ(third.parameters, "/r");
  EXPECT_EQ(third.runMinimized, "App3");
  EXPECT_EQ(ReadMenuEntry(kApplicationEntries, 6).text, "0 first");
  EXPECT_EQ(ReadMenuEntry(kApplicationEntries, 6).runMinimized, "");
  using Items = std::vector<std::pair<std::string, UINT>>;
  // The items follow the sorted list, but each keeps the command of its number: "0 first" is entry
  // 6 and comes first with 6005, while "Z editor" is entry 3 and comes last with 6002.
  EXPECT_EQ(MenuItems(true), (Items{{"0 first", 6005}, {"A tool", 6000}, {"B tool", 6001}, {"D tool", 6003},
                                    {"E tool", 6004}, {"Z editor", 6002}}));
  // Done uses the IDCANCEL button, yet it must not count as a cancelled dialog.
  EXPECT_EQ(dialogCancelled, 0);
}

// Two entries may have the same text. Each row must still lead to its own program, but Remove
// works by text and takes both entries away.
TEST_F(MenuEntries, EntriesSharingATextKeepTheirOwnProgramAndGoTogether) {
  for (const Dialog& d : {kApplicationsDialog, kMacrosDialog}) {
    SCOPED_TRACE(d.command);
    std::filesystem::remove(program / "kx52.ini");
    Define(d, 1, "Same", "FIRST.EXE", "1");
    Define(d, 2, "Other", "OTHER.EXE");
    // Number 3 is left free, so a row's position cannot be mistaken for its number: the rows are
    // Other (2), Same (1) and Same (4).
    Define(d, 4, "Same", "SECOND.EXE", "2");
    std::vector<std::string> programs;
    Command(d.command, {[&](HWND dialog) {
              for (int i : {0, 1, 2}) {
                Select(dialog, d, i);
                programs.push_back(fixtures::ItemText(dialog, d.program));
              }
              Press(dialog, d.done);
            }});
    EXPECT_EQ(programs, (std::vector<std::string>{"OTHER.EXE", "FIRST.EXE", "SECOND.EXE"}));
    using Items = std::vector<std::pair<std::string, UINT>>;
    const UINT first = static_cast<UINT>(d.keys->firstCommand);
    // The commands are the first one plus the number less one, so entry 4 gets first + 3.
    EXPECT_EQ(MenuItems(d.applications), (Items{{"Other", first + 1}, {"Same", first}, {"Same", first + 3}}));

    std::vector<std::string> after;
    Command(d.command, {[&](HWND dialog) {
              // Row 2 is the second "Same", entry 4. Entry 1 shares its text and must disappear
              // with it, leaving "Other" as the single row.
              Select(dialog, d, 2);
              Press(dialog, d.remove);
              after = ListRows(dialog, d.list);
              Press(dialog, d.done);
            }});
    EXPECT_EQ(after, (std::vector<std::string>{"Other"}));
    for (int n : {1, 4}) {
      MenuEntry gone = ReadMenuEntry(*d.keys, n);
      EXPECT_EQ(gone.text + gone.program + gone.parameters, "") << n;
    }
    EXPECT_EQ(ReadMenuEntry(*d.keys, 2).program, "OTHER.EXE");
  }
}

TEST_F(MenuEntries, UpdateRewritesTheEntryAndItsRow) {
  for (const Dialog& d : {kApplicationsDialog, kMacrosDialog}) {
    SCOPED_TRACE(d.command);
    std::filesystem::remove(program / "kx52.ini");
    Define(d, 1, "Alpha", "A.EXE");
    Define(d, 2, "Beta", "B.EXE");
    std::vector<std::string> rows;
    KxTestClearMessageBoxes();
    Command(d.command, {[&](HWND dialog) {
              // One selection serves both presses of Update: the refused one must leave row 1
              // selected, or the second would not reach entry 2.
              Select(dialog, d, 1);
              Fill(dialog, d, "Beta", "", "");
              Press(dialog, d.update);  // refused: no program
              Fill(dialog, d, "Gamma", "G.EXE", "-g");
              Press(dialog, d.update);
              rows = ListRows(dialog, d.list);
              Press(dialog, d.done);
            }});
    EXPECT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha", "Gamma"}));
    MenuEntry second = ReadMenuEntry(*d.keys, 2);
    EXPECT_EQ(second.text + "|" + second.program + "|" + second.parameters, "Gamma|G.EXE|-g");
    EXPECT_EQ(ReadMenuEntry(*d.keys, 1).program, "A.EXE");
  }
}

// Adds a script on the emulated drive C that reports how it was started, so the tests can see the
// directory, show state and arguments a program really receives.
class RunningEntries : public MenuEntries {
 protected:
  void SetUp() override {
    MenuEntries::SetUp();
    // The script prints its directory, the show state, the argument count and then one argument
    // per line. It writes to a second name and renames that when finished, so a waiting test never
    // reads half a marker.
    WriteFile(root / "c" / "TOOLS" / "rec", "#!/bin/sh\n{ pwd; printf '%s\\n' \"$KX_SHOWSTATE\" \"$#\" \"$@\"; } > '" +
                                                 (root / "marker.part").string() + "'\nmv '" +
                                                 (root / "marker.part").string() + "' '" + (root / "marker").string() +
                                                 "'\n");
    // The host system will not execute the script without its execute permission.
    ASSERT_EQ(chmod((root / "c" / "TOOLS" / "rec").c_str(), 0755), 0);
    std::filesystem::create_directories(root / "c" / "DOCS");
  }
  // The old marker is deleted before the command is sent; otherwise the wait could end at once
  // with the output of an earlier run.
  std::string Run(WPARAM command) {
    std::filesystem::remove(root / "marker");
    SendMessage(frameWindow, WM_COMMAND, command, 0);
    KxTestRunUntilIdle();
    return AwaitMarker(root / "marker");
  }
  // Gives the host path of a directory on drive C with the newline that pwd prints after it.
  std::string Host(const char* dir) const { return (root / "c" / dir).string() + "\n"; }
};

TEST_F(RunningEntries, AnEntryRunsInTheActiveWindowsDirectoryWithItsParameters) {
  Define(kApplicationsDialog, 2, "Rec", "C:\\TOOLS\\rec", "one C:\\DOCS\\A.TXT");
  Define(kApplicationsDialog, 3, "Rec min", "C:\\TOOLS\\rec", "", "App3");
  // Macro 36 is command 6100 + 35 = 6135, a number well into the range.
  Define(kMacrosDialog, 36, "Macro", "C:\\TOOLS\\rec", "-x");
  HWND window = Open("");
  ASSERT_NE(window, 0);
  ASSERT_EQ(activeChild, window);
  WindowSlot& slot = SlotOf(window);
  slot.directory = "C:\\DOCS";
  // The directory remembered for drive C is emptied first, so the window's own directory decides.
  // The index 'C' - 'A' is 2, as drive A has 0.
  slot.driveDirectories['C' - 'A'].clear();
  // Show state 1 is an ordinary start and 2 a minimised one. Then come two arguments, the second a
  // DOS path that reaches the script as a host path.
  EXPECT_EQ(Run(6001), Host("DOCS") + "1\n2\none\n" + (root / "c" / "DOCS" / "A.TXT").string() + "\n");
  EXPECT_EQ(Run(6002), Host("DOCS") + "2\n0\n") << "minimised, the empty parameters give no word";
  // The directory last shown on the drive of the window's directory wins.
  slot.driveDirectories['C' - 'A'] = "C:\\TOOLS";
  EXPECT_EQ(Run(6135), Host("TOOLS") + "1\n1\n-x\n");
}

// Tries the directory remembered for the drive, then the window's directory, then the current one.
// With C:\GONE remembered and C:\DOCS in the window, the program runs in DOCS; if neither exists
// it runs in WORK, without a message.
TEST_F(RunningEntries, ADirectoryThatIsGoneGivesWayToTheNextThenToTheCurrentOne) {
  Define(kApplicationsDialog, 1, "Rec", "C:\\TOOLS\\rec", "");
  HWND window = Open("");
  ASSERT_NE(window, 0);
  WindowSlot& slot = SlotOf(window);
  const struct {
    const char* remembered;
    const char* directory;
    const char* runsIn;
  } cases[] = {
      {"C:\\GONE", "C:\\DOCS", "DOCS"},
      {"C:\\GONE", "C:\\ALSO GONE", "WORK"},
      {"", "C:\\ALSO GONE", "WORK"},
  };
  for (const auto& c : cases) {
    // The last two cases fall back to the current directory, so it is set anew before each run.
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
    slot.driveDirectories['C' - 'A'] = c.remembered;
    slot.directory = c.directory;
    KxTestClearMessageBoxes();
    EXPECT_EQ(Run(6000), Host(c.runsIn) + "1\n0\n") << c.remembered << " " << c.directory;
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << c.directory;
    EXPECT_EQ(slot.driveDirectories['C' - 'A'], c.remembered) << "the remembered directory stays as it was";
  }
  // A program that cannot be started says so.
  Define(kApplicationsDialog, 2, "Missing", "C:\\TOOLS\\absent", "");
  slot.directory = "C:\\DOCS";
  SendMessage(frameWindow, WM_COMMAND, 6001, 0);
  KxTestRunUntilIdle();
  // The loop ended with no message boxes, so the one counted here comes from the missing program.
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(3075, ""));
}

TEST_F(RunningEntries, WithoutAnArchiveWindowTheCurrentDirectoryStays) {
  Define(kMacrosDialog, 1, "Macro", "C:\\TOOLS\\rec", "");
  // With no active child there is no window directory to use, so the script must report the
  // current directory, WORK.
  ASSERT_EQ(activeChild, 0);
  EXPECT_EQ(Run(6100), Host("WORK") + "1\n0\n");
}

TEST_F(RunningEntries, AFreeEntryRunsNothing) {
  std::filesystem::remove(root / "marker");
  // Command 6007 belongs to application 8, which has not been defined.
  SendMessage(frameWindow, WM_COMMAND, 6007, 0);
  KxTestRunUntilIdle();
  // There is no marker to wait for here, so a program started by mistake gets 200 ms to write one
  // before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(root / "marker"));
}

}  // namespace
