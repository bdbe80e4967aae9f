// The Express commands through the frame with the real engines: each dialog's rules and messages
// (the archive-name check, the empty-list message, the directory question, the histories) and what
// the archives hold afterwards, as zip, unzip and arj see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/express/picking_lists.h"
#include "kx52/programs/new_archive.h"
#include "tests/drivers/real_engines_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace {

using fixtures::DialogStep;
using fixtures::Output;
using fixtures::ItemText;
using fixtures::Press;
using fixtures::WithSteps;

// Command numbers sent to the frame with WM_COMMAND. The tests give others as bare numbers: 4006
// moves, 4008 freshens, 4009 updates and 4010 tests.
constexpr WPARAM kNew = 4000, kAdd = 4005, kDelete = 4007, kExtract = 4042;
constexpr int kExtractTarget = 334, kExtractSelected = 336;
const std::string kNeedDirectory = "You must enter a directory name!";
// The message texts are compared letter for letter, so their odd wording and spacing have to match
// the program's.
const std::string kBadName = "Invalid archive filename! Valid file names have an ZIP, ARJ or Zip EXE extensions.";
const std::string kNothingChosen = "You Must Have At Least One File In The 'Selected Files' Listbox.";

std::string Question(const std::string& directory) {
  return "The following directory:\n" + directory + "\n Does not exist.\nWould you like to create it?";
}

// A path below the C: drive as the program names it.
std::string DosPath(const std::filesystem::path& below) {
  // The path has to be relative to root / "c": "Arc Dir/Data.ZIP" becomes C:\Arc Dir\Data.ZIP.
  std::string path = "C:\\" + below.string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Types a name into the archive chooser and opens it.
DialogStep Choose(const std::string& name) {
  // The name is captured by value because the step runs later, when the caller's string may be
  // gone.
  return [name](HWND dialog) { KxTestKeys(dialog, {name, "Enter"}); };
}

DialogStep PressStep(int id) {
  return [id](HWND dialog) { Press(dialog, id); };
}

// Selects every offered row, moves them over and presses OK.
void SelectAllAndOk(HWND dialog) {
  Press(dialog, IDC_PICK_ALL);
  Press(dialog, IDOK);
}

class ExpressDialogs : public fixtures::RealEngines {
 protected:
  void SetUp() override {
    RealEngines::SetUp();
    SetIniPath("C:\\KX 52");
    Switches.pathStorage = PathStorage::Relative;
    // 0 puts the frame in Express mode. TearDown sets it back to 1 before the base class cleans
    // up, so later tests in the same process do not inherit it.
    managerMode = 0;
    WriteFile(Work("SRC/one.txt"), "one\n");
    // The picking dialog for files opens in this recorded directory, where one.txt is waiting.
    WriteSettingText(Setting::ExpFileDir, "C:\\WORK\\SRC");
  }
  void TearDown() override {
    managerMode = 1;
    RealEngines::TearDown();
  }

  // SendMessage returns only when the command is finished, its dialogs included. The answers to
  // them must therefore be laid out beforehand with WithSteps.
  void Command(WPARAM id) { SendMessage(frameWindow, WM_COMMAND, id, 0); }

  // A last piece without a newline is dropped and blank lines are passed over: "a\n\nb\nc" gives a
  // and b. Being a set, the result says nothing about order or about a name listed twice.
  static std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      if (end > at) lines.insert(text.substr(at, end - at));
    return lines;
  }
  // unzip -Z1 prints the stored names one to a line and nothing else. Its errors are thrown away,
  // so an archive that is missing or unreadable gives an empty set.
  static std::set<std::string> ZipMembers(const std::filesystem::path& archive) {
    return Lines(Output("unzip -Z1 '" + archive.string() + "' 2>/dev/null"));
  }
  static std::set<std::string> ArjMembers(const std::filesystem::path& archive) {
    std::set<std::string> names;
    for (const std::string& line : Lines(Output("arj v '" + archive.string() + "' 2>/dev/null"))) {
      // A member's line in the listing starts with a three-digit number, as in "001) sub/a": the
      // mark is at 3 and the name begins at 5. Lines of another shape are passed over.
      size_t mark = line.find(") ");
      if (mark == 3) names.insert(line.substr(5));
    }
    return names;
  }
  // A directory that does not exist gives an empty set, the same as one without files. Names are
  // relative to the directory, and subdirectories do not count as entries.
  static std::set<std::string> FilesUnder(const std::filesystem::path& directory) {
    std::set<std::string> files;
    if (!std::filesystem::exists(directory)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
      if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), directory).string());
    return files;
  }
  // Three members, two of them named alike in different directories, one stored in mixed case.
  void MakeArchives() {
    // The two files named a have different contents, so a test can tell which of them came out.
    WriteFile(root / "src3" / "a", "top a\n");
    WriteFile(root / "src3" / "sub" / "a", "sub a\n");
    WriteFile(root / "src3" / "B.Txt", "b\n");
    Shell("cd '" + (root / "src3").string() + "' && zip -q '" + Work("T.ZIP").string() + "' a sub/a B.Txt && arj a '" +
          Work("T.ARJ").string() + "' a sub/a B.Txt >/dev/null");
  }
};

TEST_F(ExpressDialogs, NewChecksItsEntriesAndMakesTheArchiveAsTyped) {
  struct Case {
    const char* name;
    const char* source;  // the source directory, the combo's first text and current at open
    const char* typed;
    const char* file;
    bool arj;
    std::vector<std::string> boxes;
    std::filesystem::path made;  // below the C: drive; empty: no archive
    const char* history;         // [Express New] New1 afterwards; empty: none
  };
  // The rows build on each other: the first one with "Arc Dir" is asked about the directory and
  // makes it, so the ZIP row after it expects no question.
  const Case cases[] = {
      {"no directory", "C:\\WORK", "", "DATA", true, {kNeedDirectory}, "", ""},
      {"no file name", "C:\\WORK", "C:\\ARC", "", true, {kBadName}, "", ""},
      {"not ZIP or ARJ: the directory is recorded", "C:\\WORK", "C:\\ARC", "DATA.TXT", true, {kBadName}, "", "C:\\ARC"},
      {"ARJ by default, the directory made as typed", "C:\\WORK", "C:\\Arc Dir\\", "Data", true,
       {Question("C:\\Arc Dir")}, "Arc Dir/Data.ARJ", "C:\\ARC DIR"},
      {"ZIP by default", "C:\\WORK", "C:\\Arc Dir", "Data", false, {}, "Arc Dir/Data.ZIP", "C:\\ARC DIR"},
      {"parent of the current directory", "C:\\WORK\\SUB", "..\\OUT", "x.zip", false, {Question("C:\\WORK\\OUT")},
       "WORK/OUT/x.zip", "C:\\WORK\\OUT"},
      {"a name with a leading dot is a directory", "C:\\WORK", ".config\\arc", "y", false,
       {Question("C:\\WORK\\.config\\arc")}, "WORK/.config/arc/y.ZIP", "C:\\WORK\\.CONFIG\\ARC"},
      {"dot and dot-dot inside", "C:\\WORK", "C:\\DATA\\..\\OUT\\.", "z.arj", false, {Question("C:\\OUT")},
       "OUT/z.arj", "C:\\OUT"},
  };
  // Needed by the row whose source is C:\WORK\SUB. There ..\OUT has to give C:\WORK\OUT; counted
  // from the process's own current directory, C:\WORK, it would give C:\OUT.
  std::filesystem::create_directories(Work("SUB"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no key name the call deletes the whole section, so the history read back below can come
    // only from this row.
    WritePrivateProfileString("Express New", nullptr, nullptr, "C:\\KX 52\\kx52.ini");
    Paths.sourceDirectory = c.source;
    KxTestClearMessageBoxes();
    // The step captures by reference, which holds because WithSteps runs it within this round of
    // the loop.
    std::vector<DialogStep> steps = {[&](HWND dialog) {
      EXPECT_EQ(fixtures::WindowText(dialog), "Create New Archive");
      EXPECT_EQ(ItemText(dialog, IDC_NEW_DIRECTORY), c.source);
      SetDlgItemText(dialog, IDC_NEW_DIRECTORY, c.typed);
      SetDlgItemText(dialog, IDC_NEW_NAME, c.file);
      Press(dialog, c.arj ? IDC_NEW_ARJ : IDC_NEW_ZIP);
      Press(dialog, IDOK);
    }};
    if (c.made.empty()) {
      // The command returns only when its dialog closes, so a refused entry needs a second step to
      // cancel it.
      steps.push_back(PressStep(IDCANCEL));  // the dialog stayed open
    } else {
      steps.push_back([](HWND dialog) {
        EXPECT_EQ(fixtures::WindowText(dialog), "Select Files To Compress");
        EXPECT_EQ(ItemText(dialog, IDC_PICK_PATH), "C:\\WORK\\SRC");
        SelectAllAndOk(dialog);
      });
    }
    WithSteps([&] { Command(kNew); }, steps);
    EXPECT_EQ(BoxTexts(), c.boxes);
    if (!c.made.empty()) {
      std::filesystem::path archive = root / "c" / c.made;
      ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
      // A typed extension keeps its case and the default one is in capitals, so both spellings
      // occur.
      bool arj = c.made.extension() == ".ARJ" || c.made.extension() == ".arj";
      EXPECT_EQ(arj ? ArjMembers(archive) : ZipMembers(archive), std::set<std::string>{"one.txt"});
      EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), DosPath(c.made.parent_path())) << "ExpArcDir keeps the spelling";
    }
    // The history holds the directory in capitals, while ExpArcDir keeps its case. A file name
    // with a wrong extension still records the directory; an empty directory or an empty file name
    // records nothing.
    EXPECT_EQ(ReadHistoryEntry(kExpressNewHistory, 1), c.history);
    EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK") << "the user's directory comes back";
    // Set again so that the next row starts in C:\WORK even when the check above failed.
    ASSERT_EQ(_chdir("C:\\WORK"), 0);
  }
}

TEST_F(ExpressDialogs, AnEmptyChoiceIsRefusedAndTheDialogStays) {
  MakeArchives();
  struct Case {
    const char* name;
    WPARAM command;
    std::vector<DialogStep> before;  // up to the picking dialog
  };
  // Each row stops just before the picking dialog, so the OK with nothing chosen can be the same
  // step for all three commands.
  const Case cases[] = {
      {"compress", kAdd, {Choose("C:\\WORK\\T.ZIP")}},
      {"extract", kExtract,
       {Choose("C:\\WORK\\T.ZIP"), [](HWND dialog) {
          SetDlgItemText(dialog, kExtractTarget, "C:\\WORK");
          Press(dialog, kExtractSelected);
          Press(dialog, IDOK);
        }}},
      {"delete", kDelete, {Choose("C:\\WORK\\T.ZIP")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KxTestClearMessageBoxes();
    std::vector<DialogStep> steps = c.before;
    steps.push_back(PressStep(IDOK));
    steps.push_back([](HWND dialog) {
      EXPECT_GT(SendDlgItemMessage(dialog, IDC_PICK_OFFERED, LB_GETCOUNT, 0, 0), 0) << "still open";
      Press(dialog, IDCANCEL);
    });
    if (c.command == kExtract) steps.push_back(PressStep(IDCANCEL));  // the options stay open after a Cancel
    WithSteps([&] { Command(c.command); }, steps);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNothingChosen});
    // It is 1 for the extraction too, although two dialogs are cancelled there, so it does not
    // count them.
    EXPECT_EQ(dialogCancelled, 1);
    EXPECT_EQ(ZipMembers(Work("T.ZIP")), (std::set<std::string>{"a", "sub/a", "B.Txt"}));
  }
}

TEST_F(ExpressDialogs, DeleteTakesExactlyTheChosenMembers) {
  MakeArchives();
  for (const char* archive : {"T.ZIP", "T.ARJ"}) {
    SCOPED_TRACE(archive);
    WithSteps([&] { Command(kDelete); },
              {Choose(std::string("C:\\WORK\\") + archive), [](HWND dialog) {
                 // The names are sorted without regard to case: by byte values, B.Txt would come
                 // before a.
                 EXPECT_EQ(ListTexts(GetDlgItem(dialog, IDC_PICK_OFFERED)), (std::vector<std::string>{"a", "B.Txt", "sub/a"}))
                     << "stored names";
                 // Select All twice holds each name once.
                 Press(dialog, IDC_PICK_ALL);
                 // Rows 1 and 2 go back, which leaves "a" chosen. Pressing Select All twice then
                 // has to bring back the other two without adding a second "a".
                 SendDlgItemMessage(dialog, IDC_PICK_CHOSEN, LB_SETSEL, TRUE, 1);
                 SendDlgItemMessage(dialog, IDC_PICK_CHOSEN, LB_SETSEL, TRUE, 2);
                 Press(dialog, IDC_PICK_REMOVE);
                 Press(dialog, IDC_PICK_ALL);
                 Press(dialog, IDC_PICK_ALL);
                 EXPECT_EQ(SendDlgItemMessage(dialog, IDC_PICK_CHOSEN, LB_GETCOUNT, 0, 0), 3);
                 // Only "a" stays chosen.
                 for (int i = 2; i >= 0; --i) {
                   // -1 means all rows, so nothing stays selected from the round before. Going
                   // from the last row down keeps the lower indexes valid after a removal.
                   SendDlgItemMessage(dialog, IDC_PICK_CHOSEN, LB_SETSEL, FALSE, -1);
                   if (ListTexts(GetDlgItem(dialog, IDC_PICK_CHOSEN))[static_cast<size_t>(i)] == "a") continue;
                   SendDlgItemMessage(dialog, IDC_PICK_CHOSEN, LB_SETSEL, TRUE, i);
                   Press(dialog, IDC_PICK_REMOVE);
                 }
                 EXPECT_EQ(ListTexts(GetDlgItem(dialog, IDC_PICK_CHOSEN)), std::vector<std::string>{"a"});
                 Press(dialog, IDOK);
               }});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    std::set<std::string> left = std::string(archive) == "T.ZIP" ? ZipMembers(Work(archive)) : ArjMembers(Work(archive));
    // Only the top-level "a" goes. "sub/a" has the same file name and must stay, which shows that
    // whole stored names are compared.
    EXPECT_EQ(left, (std::set<std::string>{"sub/a", "B.Txt"}));
    EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), "C:\\WORK");
  }
}

TEST_F(ExpressDialogs, ExtractAsksForAMissingTargetAndRecordsIt) {
  MakeArchives();
  struct Case {
    const char* name;
    const char* archive;
    const char* typed;
    int answer;
    std::filesystem::path target;  // below the C: drive
    std::set<std::string> files;
    const char* history;
    std::string failure;  // shown after the question; empty: none
  };
  // "..\Arj Out" counts from the target directory C:\WORK and so means C:\Arj Out. In the last row
  // T.ZIP is a file, so no directory can be made below it even after a Yes.
  const Case cases[] = {
      {"declined", "T.ZIP", "C:\\New Out", IDNO, "New Out", {}, "", ""},
      {"ZIP made whole", "T.ZIP", "C:\\New Out\\deep", IDYES, "New Out/deep", {"a", "B.Txt"}, "C:\\NEW OUT\\DEEP", ""},
      {"ARJ, every member, names without dots too", "T.ARJ", "..\\Arj Out", IDYES, "Arj Out", {"a", "B.Txt"},
       "C:\\ARJ OUT", ""},
      {"a target that cannot be made", "T.ZIP", "C:\\WORK\\T.ZIP\\inside", IDYES, "WORK/T.ZIP/inside", {}, "",
       "Unable To Create The Directory."},
  };
  Paths.targetDirectory = "C:\\WORK";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each row, so a row that records nothing has to find an empty history.
    WritePrivateProfileString("Express Extract", nullptr, nullptr, "C:\\KX 52\\kx52.ini");
    KxTestClearMessageBoxes();
    KxTestQueueMessageBoxAnswer(c.answer);
    WithSteps([&] { Command(kExtract); },
              {Choose(std::string("C:\\WORK\\") + c.archive), [&](HWND dialog) {
                 EXPECT_EQ(ItemText(dialog, kExtractTarget), "C:\\WORK");
                 SetDlgItemText(dialog, kExtractTarget, c.typed);
                 Press(dialog, IDOK);
               }});
    // The question comes first in every row, even where the directory then cannot be made; only
    // that row gets a second box.
    std::vector<std::string> boxes = {Question(DosPath(c.answer == IDNO ? "New Out" : c.target))};
    if (!c.failure.empty()) boxes.push_back(c.failure);
    EXPECT_EQ(BoxTexts(), boxes);
    // Three members make two files: this test does not turn restoreSubdirs on, so a and sub/a both
    // come out as a.
    EXPECT_EQ(FilesUnder(root / "c" / c.target), c.files);
    // A target that was declined or could not be made ends the command like a cancel and stays out
    // of the history.
    EXPECT_EQ(dialogCancelled, c.files.empty() ? 1 : 0);
    EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 1), c.history);
    EXPECT_EQ(CurrentDosDirectory(), "C:\\WORK");
  }
}

TEST_F(ExpressDialogs, ASelfExtractingProgramIsAnArchiveToReadButNotToAddTo) {
  MakeArchives();
  // The random bytes take the place of the extracting program; zip -A then corrects the archive's
  // offsets for the 3000 bytes in front.
  Shell("cd '" + Work("").string() + "' && head -c 3000 /dev/urandom > SFX.EXE && cat T.ZIP >> SFX.EXE && zip -qA SFX.EXE");
  struct Case {
    const char* name;
    WPARAM command;
    const char* caption;  // of the dialog that follows the chooser; empty: none
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"add refuses it", kAdd, "", {kBadName}},
      {"extract takes it", kExtract, "Archive Extract Options", {}},
      {"delete lists its members", kDelete, "Select Files To Delete From This Archive", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KxTestClearMessageBoxes();
    std::vector<DialogStep> steps = {Choose("C:\\WORK\\SFX.EXE")};
    // Without a caption no dialog may follow the chooser, so no step is laid out for one.
    if (*c.caption)
      steps.push_back([&](HWND dialog) {
        EXPECT_EQ(fixtures::WindowText(dialog), c.caption);
        // The list shows the archive's three members in spite of the bytes in front of them.
        if (c.command == kDelete) {
          EXPECT_EQ(ListTexts(GetDlgItem(dialog, IDC_PICK_OFFERED)), (std::vector<std::string>{"a", "B.Txt", "sub/a"}));
        }
        Press(dialog, IDCANCEL);
      });
    WithSteps([&] { Command(c.command); }, steps);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // The refused Add counts as cancelled too, though nobody pressed Cancel.
    EXPECT_EQ(dialogCancelled, 1);
  }
}

TEST_F(ExpressDialogs, TestAsksForTheArchiveInTheExpressArchiveDirectory) {
  MakeArchives();
  WriteFile(Work("notes.txt"), "not an archive\n");
  struct Case {
    const char* typed;
    std::string box;
  } cases[] = {
      {"T.ZIP", "C:\\WORK\\T.ZIP\nThe archive was tested: no errors were found."},
      {"notes.txt", "This Zip file may be invalid,damaged, or a multiple volume Zip."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Paths.expressArchiveDirectory = "C:\\WORK";
    // Another directory is made current, so that a bare T.ZIP is found only if the chooser starts
    // in expressArchiveDirectory.
    ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
    KxTestClearMessageBoxes();
    WithSteps([&] { Command(4010); }, {Choose(c.typed)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), "C:\\WORK");
  }
}

TEST_F(ExpressDialogs, AddKeepsAndMoveTakesTheFilesAndTheArchiveDirectoryIsRemembered) {
  struct Case {
    const char* name;
    WPARAM command;
    const char* archive;
    bool kept;
  } cases[] = {
      {"add to a new ZIP", kAdd, "Out Dir\\new.zip", true},
      {"move into a new ZIP", 4006, "Out Dir\\moved.zip", false},
      {"move into a new ARJ", 4006, "Out Dir\\moved.arj", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are written anew for each row, because Move deletes them.
    WriteFile(Work("SRC/one.txt"), "one\n");
    WriteFile(Work("SRC/two"), "two\n");
    std::filesystem::create_directories(Work("Out Dir"));
    KxTestClearMessageBoxes();
    // The row before left this at C:\WORK\Out Dir. Without the reset, "Out Dir\moved.zip" would be
    // looked for one level too deep.
    Paths.expressArchiveDirectory = "C:\\WORK";
    WithSteps([&] { Command(c.command); },
              {Choose(c.archive), [](HWND dialog) {
                 // Select All, Update Listbox, Select All, and a file selected again: each name once.
                 Press(dialog, IDC_PICK_ALL);
                 Press(dialog, IDC_PICK_UPDATE);
                 Press(dialog, IDC_PICK_ALL);
                 Press(dialog, IDC_PICK_UPDATE);
                 Press(dialog, IDC_PICK_SELECT);
                 EXPECT_EQ(ListTexts(GetDlgItem(dialog, IDC_PICK_CHOSEN)), (std::vector<std::string>{"one.txt", "two"}));
                 Press(dialog, IDOK);
               }});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    // The names are relative to SRC and end in CR LF, and pressing the buttons repeatedly has left
    // no doubles.
    EXPECT_EQ(Read(temp / "kx5files"), "one.txt\r\ntwo\r\n");
    // Index 7 of "Out Dir\new.zip" is the backslash. Each name in the table has it there, and a
    // new row must too.
    std::filesystem::path archive = Work(std::string(c.archive).replace(7, 1, "/"));
    std::set<std::string> members = archive.extension() == ".arj" ? ArjMembers(archive) : ZipMembers(archive);
    EXPECT_EQ(members, (std::set<std::string>{"one.txt", "two"}));
    // Add leaves both files and Move takes both, while the archive must hold them in either case.
    EXPECT_EQ(std::filesystem::exists(Work("SRC/one.txt")), c.kept);
    EXPECT_EQ(std::filesystem::exists(Work("SRC/two")), c.kept);
    EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), "C:\\WORK\\Out Dir");
    EXPECT_EQ(Paths.expressArchiveDirectory, "C:\\WORK\\Out Dir") << "the next Add starts there";
    // Adding to a new archive also enters its directory, in capitals, in the history that New
    // uses.
    EXPECT_EQ(ReadHistoryEntry(kExpressNewHistory, 1), "C:\\WORK\\OUT DIR");
    EXPECT_EQ(ReadSettingText(Setting::ExpFileDir), "C:\\WORK\\SRC");
    std::filesystem::remove_all(Work("Out Dir"));
  }
}

TEST_F(ExpressDialogs, SelectedMembersComeOutByTheirStoredNames) {
  MakeArchives();
  for (const char* archive : {"T.ZIP", "T.ARJ"}) {
    SCOPED_TRACE(archive);
    // The target is made beforehand, so no question comes up and the list of boxes must stay
    // empty.
    std::filesystem::create_directories(root / "c" / "Part Out");
    KxTestClearMessageBoxes();
    WithSteps([&] { Command(kExtract); },
              {Choose(std::string("C:\\WORK\\") + archive),
               [](HWND dialog) {
                 SetDlgItemText(dialog, kExtractTarget, "C:\\Part Out");
                 Press(dialog, kExtractSelected);
                 Press(dialog, IDOK);
               },
               [](HWND dialog) {
                 EXPECT_EQ(fixtures::WindowText(dialog), "Select Files To Extract");
                 EXPECT_EQ(ItemText(dialog, IDC_PICK_PATH), "C:\\Part Out") << "the target is current";
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PICK_SWITCHES)));
                 HWND offered = GetDlgItem(dialog, IDC_PICK_OFFERED);
                 SendMessage(offered, LB_SETSEL, FALSE, -1);
                 SendMessage(offered, LB_SETSEL, TRUE, 0);  // "a", not "sub/a"
                 Press(dialog, IDC_PICK_SELECT);
                 Press(dialog, IDOK);
               }});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(root / "c" / "Part Out"), std::set<std::string>{"a"});
    std::ifstream in(root / "c" / "Part Out" / "a");
    // The name alone does not settle it: without its directory sub/a would come out as a too, so
    // the content has to decide.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "top a\n");
    // The extraction records its target in the same setting from which the picking dialog for
    // compressing starts.
    EXPECT_EQ(ReadSettingText(Setting::ExpFileDir), "C:\\Part Out");
    std::filesystem::remove_all(root / "c" / "Part Out");
  }
}

// tar.gz and 7z archives, made by tar and 7z, are read in Express mode as in the Manager: they are
// extracted whole or in part and tested, and every command that would change one says it is
// read-only here and changes nothing.
TEST_F(ExpressDialogs, AReadOnlyFormatIsReadButNeverChanged) {
  MakeArchives();
  Shell("cd '" + (root / "src3").string() + "' && tar -czf '" + Work("T.tar.gz").string() + "' a sub/a B.Txt && 7z a -bd -bso0 '" +
        Work("T.7z").string() + "' a sub/a B.Txt");
  // Gives Add and Move a file they could take if they were not refused; it must still be there
  // afterwards.
  WriteFile(Work("SRC/new.txt"), "new\n");
  // With this on, sub/a keeps its directory, so the whole archive comes out as three files rather
  // than two.
  Switches.restoreSubdirs = true;
  Paths.targetDirectory = "C:\\WORK";
  const std::vector<std::string> readOnly = {kTextReadOnlyFormat};
  for (const char* archive : {"T.tar.gz", "T.7z"}) {
    SCOPED_TRACE(archive);
    const std::string path = std::string("C:\\WORK\\") + archive;
    // The archive's bytes are compared after each changing command, so even a rewrite with the
    // same members would show.
    const std::string before = Read(Work(archive));
    // The whole archive, with its directories.
    std::filesystem::remove_all(root / "c" / "Whole Out");
    KxTestClearMessageBoxes();
    // The directory has just been removed, so the question comes up for both archives.
    KxTestQueueMessageBoxAnswer(IDYES);
    WithSteps([&] { Command(kExtract); }, {Choose(path), [](HWND dialog) {
                                            EXPECT_EQ(fixtures::WindowText(dialog), "Archive Extract Options");
                                            SetDlgItemText(dialog, kExtractTarget, "C:\\Whole Out");
                                            Press(dialog, IDOK);
                                          }});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Question("C:\\Whole Out")});
    EXPECT_EQ(FilesUnder(root / "c" / "Whole Out"), (std::set<std::string>{"a", "sub/a", "B.Txt"}));
    EXPECT_EQ(Read(root / "c" / "Whole Out" / "sub" / "a"), "sub a\n");
    // One member picked by its stored name from the list of the archive's members.
    std::filesystem::remove_all(root / "c" / "Part Out");
    std::filesystem::create_directories(root / "c" / "Part Out");
    KxTestClearMessageBoxes();
    WithSteps([&] { Command(kExtract); },
              {Choose(path),
               [](HWND dialog) {
                 SetDlgItemText(dialog, kExtractTarget, "C:\\Part Out");
                 Press(dialog, kExtractSelected);
                 Press(dialog, IDOK);
               },
               [](HWND dialog) {
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PICK_SWITCHES))) << "no engine switches apply";
                 std::vector<std::string> offered = ListTexts(GetDlgItem(dialog, IDC_PICK_OFFERED));
                 // Compared without regard to order, which is also why the row of sub/a is looked
                 // up by its text below.
                 EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
                           (std::set<std::string>{"a", "sub/a", "B.Txt"}));
                 HWND list = GetDlgItem(dialog, IDC_PICK_OFFERED);
                 SendMessage(list, LB_SETSEL, FALSE, -1);
                 for (size_t i = 0; i < offered.size(); ++i)
                   if (offered[i] == "sub/a") SendMessage(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
                 Press(dialog, IDC_PICK_SELECT);
                 Press(dialog, IDOK);
               }});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    // restoreSubdirs is still on, so a single picked member gets its directory as well.
    EXPECT_EQ(FilesUnder(root / "c" / "Part Out"), std::set<std::string>{"sub/a"});
    // Test.
    KxTestClearMessageBoxes();
    WithSteps([&] { Command(4010); }, {Choose(path)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{WithArgument(kTextTestPassed, path)});
    // Each command that would change the archive: Add, Move, Delete, Freshen and Update.
    for (WPARAM command : {kAdd, WPARAM(4006), kDelete, WPARAM(4008), WPARAM(4009)}) {
      SCOPED_TRACE(command);
      KxTestClearMessageBoxes();
      // Only the chooser gets a step: the refusal has to come before a picking dialog would open.
      WithSteps([&] { Command(command); }, {Choose(path)});
      EXPECT_EQ(BoxTexts(), readOnly);
      EXPECT_EQ(Read(Work(archive)), before);
      EXPECT_TRUE(std::filesystem::exists(Work("SRC/new.txt"))) << "nothing was moved";
    }
  }
  // New with a name of these formats: said, and the dialog stays for another name.
  KxTestClearMessageBoxes();
  // No Fresh.tar exists, so the format has to be recognised from the typed name. The second step
  // cancels the dialog, which would otherwise keep the command from returning.
  WithSteps([&] { Command(kNew); }, {[](HWND dialog) {
                                      SetDlgItemText(dialog, IDC_NEW_DIRECTORY, "C:\\WORK");
                                      SetDlgItemText(dialog, IDC_NEW_NAME, "Fresh.tar");
                                      Press(dialog, IDOK);
                                    },
                                    PressStep(IDCANCEL)});
  EXPECT_EQ(BoxTexts(), readOnly);
  EXPECT_FALSE(std::filesystem::exists(Work("Fresh.tar")));
}

}  // namespace
