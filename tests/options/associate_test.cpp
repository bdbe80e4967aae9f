// The Associate command and the "Associate Files" dialog over the registration database and the
// system profile's [Extensions]: what it shows for a file, what its OK writes and announces.
#include <gtest/gtest.h>

#include "kx52/core/associations.h"
#include "kx52/core/messages.h"
#include "kx52/options/associate.h"
#include "platform/commdlg.h"
#include "tests/options/options_fixture.h"
// After the frame's header, which declares a message of the same name as a macro of this one.
#include "platform/kernel.h"
#include "platform/shell.h"

namespace {

using fixtures::Press;

// The menu command sent to the frame window in WM_COMMAND to open the dialog.
constexpr WPARAM kAssociate = 975;

// A key that does not exist reads as an empty text, which the tests below take to mean that
// nothing is registered.
std::string RegistryValue(const std::string& key) { return RootValue(key); }
// A failed assertion here ends only this helper, not the test that called it, though the test is
// still marked as failed.
void Registry(const std::string& key, const std::string& value) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), 0), ERROR_SUCCESS) << key;
}
// The default "(none)" tells a missing entry from one that is present but empty.
std::string Profile(const char* key) {
  char value[300] = {};
  GetProfileString(kExtensionsSection, key, "(none)", value, sizeof value);
  return value;
}

// The last WM_WININICHANGE a top-level window heard.
std::string heardSection;
// A window procedure is a plain function without access to the test object, which is why the
// section heard is kept in a variable of the file.
LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WININICHANGE) heardSection = lParam ? reinterpret_cast<const char*>(lParam) : "(null)";
  return DefWindowProc(window, message, wParam, lParam);
}

// Every test starts with a directory window over the same few files and a listener window beside
// it. Tests select rows, run the command with steps that act on the dialog, and then compare the
// registration database, the profile and the section the listener heard.
class Associate : public fixtures::OptionsFrame {
 protected:
  void SetUp() override {
    OptionsFrame::SetUp();
    // The names cover the kinds of extension the tests need: a plain one, none at all, one in
    // capitals and one longer than three letters.
    for (const char* name : {"notes.xyz", "readme", "setup.EXE", "book.markdownfile", "other.txt"})
      WriteFile(Work(name), "x");
    std::filesystem::create_directories(Work("SUB"));
    window = Open("");
    ASSERT_NE(window, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = ListenerProc;
    wc.lpszClassName = "IniListener";
    RegisterClass(&wc);
    // It has no parent, because a broadcast such as WM_WININICHANGE goes to top-level windows
    // only.
    listener = CreateWindow("IniListener", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // Cleared last, so nothing announced during set-up counts for the test.
    heardSection.clear();
  }
  void TearDown() override {
    DestroyWindow(listener);
    OptionsFrame::TearDown();
  }
  // Selects exactly the directory pane's rows named.
  void SelectFiles(std::initializer_list<std::string> names) {
    HWND list = SlotOf(window).directoryList;
    // Index -1 addresses all rows of a multiple-selection list, so this clears whatever was
    // selected before.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const std::string& name : names) {
      int index = RowIndex(list, name);
      std::string shown;
      // Gathers the names on display for the failure text only; each row is cut at its first tab.
      for (const std::string& row : ArchiveFrame::Rows(list)) shown += row.substr(0, row.find('\t')) + " ";
      ASSERT_GE(index, 0) << name << " among " << shown;
      SendMessage(list, LB_SETSEL, TRUE, index);
    }
  }
  // Reads list 305 of the dialog, including the tabs and the class name that follow the visible
  // part of a row.
  static std::vector<std::string> Rows(HWND dialog) {
    std::vector<std::string> rows;
    for (int i = 0, n = static_cast<int>(SendDlgItemMessage(dialog, 305, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char row[600] = {};
      SendDlgItemMessage(dialog, 305, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      rows.push_back(row);
    }
    return rows;
  }
  static std::string SelectedRow(HWND dialog) {
    int i = static_cast<int>(SendDlgItemMessage(dialog, 305, LB_GETCURSEL, 0, 0));
    // LB_GETCURSEL gives a negative value when nothing is selected. "(no row)" keeps that apart
    // from the dialog's own first row, "(None)".
    return i < 0 ? "(no row)" : Rows(dialog)[static_cast<size_t>(i)];
  }
  // Opens the dialog for `file`, types the program (nullptr: as opened) and presses OK.
  void AssociateWith(const std::string& file, const char* program, const char* extension = nullptr) {
    SelectFiles({file});
    Command(kAssociate, {[=](HWND d) {
              if (extension) SetDlgItemText(d, 307, extension);
              if (program) SetDlgItemText(d, 306, program);
              Press(d, IDOK);
            }});
  }
  // A complete registration takes three entries: the extension names the class, the class has its
  // description, and the class's open command names the program.
  void XyzClass() {
    Registry(".xyz", "xyzfile");
    Registry("xyzfile", "XYZ Document");
    Registry("xyzfile\\shell\\open\\command", "C:\\TOOLS\\XV.EXE %1");
  }

  HWND window = 0, listener = 0;
};

TEST_F(Associate, TheCommandNeedsOneSelectedFile) {
  struct Case {
    std::vector<std::string> rows;
    int message;
  };
  // Nothing selected, two files, and a directory: each has a message of its own, given here by its
  // string number.
  const Case cases[] = {{{}, 3045}, {{"notes.xyz", "readme"}, 3041}, {{"[SUB]"}, 3055}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    HWND list = SlotOf(window).directoryList;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const std::string& name : c.rows) SendMessage(list, LB_SETSEL, TRUE, RowIndex(list, name));
    KxTestClearMessageBoxes();
    bool opened = false;
    // Should the dialog open after all, the SendMessage below would not return until it was
    // closed. This timer looks every 40 ms and cancels it, so the test fails instead of hanging.
    // It gets no captures because a timer procedure is a plain function pointer.
    UINT guard = SetTimer(0, 0, 40, [](HWND, UINT, UINT, DWORD) {
      HWND d = GetActiveWindow();
      if (d && d != frameWindow && fixtures::WindowText(d) == "Associate Files") SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(frameWindow, WM_COMMAND, kAssociate, 0);
    KillTimer(0, guard);
    opened = dialogCancelled == 1 && KxTestMessageBoxes().empty();
    EXPECT_FALSE(opened);
    std::string expected;
    // The expected text is loaded by its number from the program's own strings, so a change of
    // wording does not touch this test.
    ASSERT_TRUE(LoadStringText(c.message, expected, 200));
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(KxTestMessageBoxes()[0].text, expected);
    // A refused command leaves the same mark as a cancelled dialog.
    EXPECT_EQ(dialogCancelled, 1);
  }
}

TEST_F(Associate, ARegisteredExtensionOpensWithItsClassSelected) {
  XyzClass();
  Registry("zzfile", "Zz Files");
  // Only the part before %1 is listed, quotes and switch included: the row shows "C:\MY
  // APPS\ZZ.EXE" /o and drops %1 and "more".
  Registry("zzfile\\shell\\open\\command", "\"C:\\MY APPS\\ZZ.EXE\" /o %1 more");
  // A class without an open command has no program to offer and must not appear in the list.
  Registry("nocommand", "No Command");
  SelectFiles({"notes.xyz"});
  std::string extension, program, selected;
  std::vector<std::string> rows;
  Command(kAssociate, {[&](HWND d) {
            extension = fixtures::ItemText(d, 307);
            program = fixtures::ItemText(d, 306);
            rows = Rows(d);
            selected = SelectedRow(d);
            Press(d, IDCANCEL);
          }});
  EXPECT_EQ(extension, "xyz");
  EXPECT_EQ(program, "XYZ Document");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "(None)");
  // A row holds the description, the program in brackets, six tabs and then the class name, which
  // thus travels with the row.
  EXPECT_EQ(selected, "XYZ Document (C:\\TOOLS\\XV.EXE)\t\t\t\t\t\txyzfile");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Zz Files (\"C:\\MY APPS\\ZZ.EXE\" /o)\t\t\t\t\t\tzzfile"), rows.end());
  for (const std::string& row : rows) EXPECT_EQ(row.find("No Command"), std::string::npos);
  EXPECT_EQ(dialogCancelled, 1);
}

TEST_F(Associate, AProfileOnlyExtensionShowsItsProgram) {
  ASSERT_TRUE(WriteProfileString(kExtensionsSection, "xyz", "C:\\TOOLS\\ED.EXE ^.xyz"));
  // The entry was written straight to the profile, so the table built from it has to be made anew
  // before the dialog can show it.
  BuildAssociationTable();
  SelectFiles({"notes.xyz"});
  std::string program, selected;
  Command(kAssociate, {[&](HWND d) {
            program = fixtures::ItemText(d, 306);
            selected = SelectedRow(d);
            Press(d, IDCANCEL);
          }});
  // The stored value is "C:\TOOLS\ED.EXE ^.xyz"; the part from the blank before ^ on is the file's
  // place, not the program, and is left off.
  EXPECT_EQ(program, "C:\\TOOLS\\ED.EXE");
  // With no class registered there is no row to match, so "(None)" is selected although the field
  // names a program.
  EXPECT_EQ(selected, "(None)");
}

// A dot-file is hidden from the pane; FileExtension below covers its name.
TEST_F(Associate, NamesWithoutAnExtensionOpenEmpty) {
  for (const char* name : {"readme"}) {
    SCOPED_TRACE(name);
    SelectFiles({name});
    std::string extension = "?";
    std::vector<std::string> rows;
    Command(kAssociate, {[&](HWND d) {
              extension = fixtures::ItemText(d, 307);
              rows = Rows(d);
              Press(d, IDCANCEL);
            }});
    EXPECT_EQ(extension, "");
    // No classes are registered in this test, so "(None)" is the whole list.
    EXPECT_EQ(rows, std::vector<std::string>{"(None)"});
  }
}

TEST_F(Associate, ProgramFilesAreRefused) {
  KxTestClearMessageBoxes();
  SelectFiles({"setup.exe"});
  SendMessage(frameWindow, WM_COMMAND, kAssociate, 0);
  // Lets pending messages run, so a box or dialog that comes late is still counted.
  KxTestRunUntilIdle();
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Error: No Exe, Com, Pif, Or Batch files allowed for this operation.");
  EXPECT_EQ(dialogCancelled, 1);
  EXPECT_EQ(RegistryValue(".EXE"), "");
}

TEST_F(Associate, AnUnlistedProgramMakesAClassNamedAfterIt) {
  struct Case {
    const char* typed;
    const char* className;
    const char* command;
  };
  // The class takes the last part of the path with blanks turned into underscores: C:\TOOLS\MY
  // ED.EXE gives MY_ED.EXE. A path with blanks is quoted in the command, and one typed with quotes
  // does not get a second pair. In "edit -x" the blank parts a program from its switch, so no
  // quotes are added.
  const Case cases[] = {
      {"C:\\MY APPS\\ED.EXE", "ED.EXE", "\"C:\\MY APPS\\ED.EXE\" %1"},
      {"\"C:\\MY APPS\\ED.EXE\"", "ED.EXE", "\"C:\\MY APPS\\ED.EXE\" %1"},
      {"C:\\TOOLS\\MY ED.EXE", "MY_ED.EXE", "\"C:\\TOOLS\\MY ED.EXE\" %1"},
      {"edit -x", "edit_-x", "edit -x %1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The first two cases make the same class ED.EXE, so without these deletions the second would
    // pass on what the first left behind.
    RegDeleteKey(HKEY_CLASSES_ROOT, ".xyz");
    RegDeleteKey(HKEY_CLASSES_ROOT, c.className);
    heardSection.clear();
    AssociateWith("notes.xyz", c.typed);
    EXPECT_EQ(RegistryValue(".xyz"), c.className);
    EXPECT_EQ(RegistryValue(c.className), c.className);
    EXPECT_EQ(RegistryValue(std::string(c.className) + "\\shell\\open\\command"), c.command);
    EXPECT_EQ(heardSection, "Extensions");
    EXPECT_EQ(dialogCancelled, 0);
  }
}

TEST_F(Associate, AListedClassIsTakenAndAnExistingAssociationMoves) {
  XyzClass();
  Registry("docfile", "Doc Writer");
  Registry("docfile\\shell\\open\\command", "C:\\TOOLS\\DW.EXE %1");
  ASSERT_TRUE(WriteProfileString(kExtensionsSection, "xyz", "C:\\TOOLS\\OLD.EXE ^.xyz"));
  // An entry for another extension, there to show that only the one for xyz is removed.
  ASSERT_TRUE(WriteProfileString(kExtensionsSection, "txt", "notepad.exe ^.txt"));
  SelectFiles({"notes.xyz"});
  Command(kAssociate, {[](HWND d) {
            std::vector<std::string> rows = Rows(d);
            auto it = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("Doc Writer"); });
            ASSERT_NE(it, rows.end());
            // LB_SETCURSEL sends no notification of its own, so the next line reports the change
            // the way the list does when a user clicks. Without it the program field would keep
            // its old text.
            SendDlgItemMessage(d, 305, LB_SETCURSEL, it - rows.begin(), 0);
            SendMessage(d, WM_COMMAND, 305, MAKELPARAM(GetDlgItem(d, 305), LBN_SELCHANGE));
            EXPECT_EQ(fixtures::ItemText(d, 306), "Doc Writer");
            Press(d, IDOK);
          }});
  EXPECT_EQ(RegistryValue(".xyz"), "docfile");
  EXPECT_EQ(Profile("xyz"), "(none)") << "the profile's entry goes once the extension has a class";
  EXPECT_EQ(Profile("txt"), "notepad.exe ^.txt");
  // An unlisted program for an extension that has a class: the class it names is made too.
  AssociateWith("notes.xyz", "C:\\TOOLS\\NEW.EXE");
  EXPECT_EQ(RegistryValue(".xyz"), "NEW.EXE");
  EXPECT_EQ(RegistryValue("NEW.EXE\\shell\\open\\command"), "C:\\TOOLS\\NEW.EXE %1");
}

TEST_F(Associate, NoneOrAnEmptyProgramRemovesTheAssociationFromBothPlaces) {
  for (const char* program : {"(None)", ""}) {
    SCOPED_TRACE(program);
    // Registered again in each round, because the round before has removed the extension's entry.
    XyzClass();
    ASSERT_TRUE(WriteProfileString(kExtensionsSection, "xyz", "C:\\TOOLS\\ED.EXE ^.xyz"));
    ASSERT_TRUE(WriteProfileString(kExtensionsSection, "txt", "notepad.exe ^.txt"));
    AssociateWith("notes.xyz", program);
    EXPECT_EQ(RegistryValue(".xyz"), "");
    EXPECT_EQ(Profile("xyz"), "(none)");
    EXPECT_EQ(Profile("txt"), "notepad.exe ^.txt") << "the rest of [Extensions] stays";
    EXPECT_EQ(RegistryValue("xyzfile"), "XYZ Document") << "the class itself stays";
    EXPECT_EQ(heardSection, "Extensions");
  }
}

TEST_F(Associate, TheWholeExtensionIsTakenAndABadOneChangesNothing) {
  AssociateWith("book.markdownfile", "C:\\TOOLS\\MD.EXE");
  EXPECT_EQ(RegistryValue(".markdownfile"), "MD.EXE");
  // A typed text with a dot: the part after it.
  AssociateWith("other.txt", "C:\\TOOLS\\TX.EXE", "file.text");
  EXPECT_EQ(RegistryValue(".text"), "TX.EXE");

  ASSERT_TRUE(WriteProfileString(kExtensionsSection, "txt", "notepad.exe ^.txt"));
  // Empty, with a backslash, and with nothing after the dot. The last one looks much like the txt
  // entry above, which must not be touched.
  for (const char* typed : {"", "a\\b", "txt."}) {
    SCOPED_TRACE(typed);
    KxTestClearMessageBoxes();
    heardSection.clear();
    bool stayedOpen = false;
    SelectFiles({"readme"});
    Command(kAssociate, {[=](HWND d) {
                           SetDlgItemText(d, 307, typed);
                           // Choosing "(None)" makes OK a removal, so an extension wrongly
                           // accepted would cost the profile its txt entry.
                           SetDlgItemText(d, 306, "(None)");
                           Press(d, IDOK);
                         },
                         [&](HWND d) {
                           // The second step runs after the refused OK and finds out whether the
                           // window on top is still this dialog.
                           stayedOpen = fixtures::WindowText(d) == "Associate Files";
                           Press(d, IDCANCEL);
                         }});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(Profile("txt"), "notepad.exe ^.txt");
    EXPECT_EQ(heardSection, "");
  }
}

TEST_F(Associate, BrowseOffersProgramsAndAllFilesAndQuotesAPathWithBlanks) {
  // The file has no extension and its folder has a blank, so the test covers both a program
  // outside the *.Exe pattern and the quoting of the result.
  WriteFile(root / "c" / "MY APPS" / "Ed", "#!/bin/sh\n");
  SelectFiles({"notes.xyz"});
  std::vector<std::string> filters;
  std::string program, caption;
  // Three steps in order: the Browse button 308, the file dialog it opens, and the first dialog
  // again once a file is chosen.
  Command(kAssociate, {[](HWND d) { Press(d, 308); },
                       [&](HWND open) {
                         caption = fixtures::WindowText(open);
                         for (int i = 0, n = static_cast<int>(SendDlgItemMessage(open, cmb1, CB_GETCOUNT, 0, 0)); i < n; ++i) {
                           char text[100] = {};
                           SendDlgItemMessage(open, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                           filters.push_back(text);
                         }
                         KxTestKeys(open, {"C:\\MY APPS\\Ed", "Enter"});
                       },
                       [&](HWND d) {
                         program = fixtures::ItemText(d, 306);
                         Press(d, IDCANCEL);
                       }});
  EXPECT_EQ(caption, "Browse");
  EXPECT_EQ(filters, (std::vector<std::string>{"Programs *.Exe *.Com *.Bat *.Pif", "All Files *.*"}));
  // The quotes are added on the way back; the path was typed without them.
  EXPECT_EQ(program, "\"C:\\MY APPS\\Ed\"");
}

TEST(FileExtension, TakesTheTextAfterTheLastDot) {
  // Only the last dot counts, so a.tar.gz gives gz. A dot at the very start belongs to the name
  // and one at the very end has nothing after it, so both give an empty extension.
  const std::pair<const char*, const char*> cases[] = {
      {"notes.xyz", "xyz"}, {"a.tar.gz", "gz"}, {"readme", ""}, {".bashrc", ""}, {"x.verylongextension", "verylongextension"},
      {"trailing.", ""}};
  for (const auto& [name, extension] : cases) EXPECT_EQ(FileExtension(name), extension) << name;
}

}  // namespace
