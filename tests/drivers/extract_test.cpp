// Extraction with the real engines on archives made here by zip and arj: Edit > Extract on both
// routes, whole archives of the directory pane, drags out of an archive, and members opened or run
// from the temp directory.
#include "kx52/drivers/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "kx52/core/associations.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/command_words.h"
#include "kx52/drivers/member_view.h"
#include "kx52/drivers/password_dialog.h"
#include "kx52/windows/command_history.h"
#include "kx52/windows/target_directory.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

namespace fs = std::filesystem;

// The command id that the tests send to the frame window for Edit > Extract.
constexpr WPARAM kExtract = 907;
// Set on every member before archiving. The second is even because DOS times in archives count in
// steps of two seconds, so 8 can be stored exactly and 9 could not. The tests that need older or
// newer files on disk use 2010 and 2030 around it.
constexpr char kStamp[] = "2021-03-04 05:06:08";

// The members of every archive here, with their bytes. Names with a leading dash, blanks and
// " -" must reach the engines as names.
const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"a.txt", "alpha\n"}, {"sub/readme.txt", "read me\n"}, {"-v2.txt", "version two\n"},
    {"two words.txt", "two words\n"}, {"x -y.txt", "x dash y\n"}};

// Puts the real launcher and engines where the base fixture has its own, and packs the same
// members into T.ZIP and T.ARJ, so that a test can run one expectation against both kinds. The
// helpers cover the usual course of a test: OpenWith selects members, Command sends the menu
// command and answers its question, and ExpectSameFiles compares the result with the tree from
// Reference.
class Extraction : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    // The files are removed first because copy_file without options throws when its target exists.
    for (const char* file : {"kxkbdtrp.exe", "KXDLL1.DLL", "KXDLL2.DLL"}) fs::remove(program / file);
    for (const char* file : {"kxkbdtrp.exe", "pkunzip", "libkxplatform.so", "libkxdraw.so", "KXDLL1.DLL", "KXDLL2.DLL"})
      fs::copy_file(std::string(KX_BIN_DIR) + "/" + file, program / file);
    // No terminal window shows a run here: nobody would press its key.
    setenv("KX_TERMINAL", "/nonexistent/terminal", 1);
    // With no flag set, extraction goes ahead without its target dialog. The test that needs the
    // dialog sets CONFIRM_TARGET_DIR itself.
    ConfirmFlags = 0;
    for (const auto& [name, bytes] : kMembers) WriteFile(root / "src" / name, bytes);
    std::string names;
    for (const auto& member : kMembers) names += member.first + "\n";
    // Both archivers read the names from this file, one a line. On a command line of their own,
    // -v2.txt would be read as a switch.
    WriteFile(root / "names", names);
    // The stamp is set before archiving so that both archives store it; the -- keeps touch from
    // reading -v2.txt as options. Mode 640 sets a.txt apart from the other members, so that a lost
    // permission shows in ExpectSameFiles.
    Shell("cd '" + (root / "src").string() + "' && touch -d '" + kStamp + "' -- * sub/* && chmod 640 a.txt && zip -q '" +
          Work("t.zip").string() + "' -@ < ../names && arj a '" + Work("t.arj").string() + "' '!../names' -y >/dev/null");
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the variable would otherwise reach the
    // tests that run after this one.
    unsetenv("KX_TERMINAL");
    EngineRoad::TearDown();
  }

  // An archive window on WORK's archive of `kind`, its archive pane focused, with the members
  // whose stored names are given selected (all when none are given).
  HWND OpenWith(int kind, const std::vector<std::string>& selected = {}) {
    HWND window = Open(kind == KIND_ZIP ? "C:\\WORK\\T.ZIP" : "C:\\WORK\\T.ARJ", kind);
    EXPECT_NE(window, 0);
    if (!window) return 0;
    HWND pane = SlotOf(window).archiveList;
    SlotOf(window).focusList = pane;
    // Index -1 means every row: an empty `selected` selects them all, any other clears them first,
    // and the loop then adds the named ones one by one.
    SendMessage(pane, LB_SETSEL, selected.empty(), -1);
    for (const std::string& name : selected) {
      // Looks the row up by the name stored in the archive. A negative result means that the name
      // is not listed, and the message then shows the rows that are.
      int row = StoredRowIndex(pane, name);
      EXPECT_GE(row, 0) << name << testing::PrintToString(Rows(pane));
      SendMessage(pane, LB_SETSEL, TRUE, row);
      SendMessage(pane, LB_SETCARETINDEX, row, 0);
    }
    return window;
  }

  // The command, with the answer given to the first message box that asks (0: its default).
  void Command(WPARAM id, int answer = 0) {
    // Old boxes are dropped first, so that what a test reads afterwards comes from this command
    // alone. The answer must be queued before the command is sent, because SendMessage does not
    // return until the command has been handled.
    KxTestClearMessageBoxes();
    if (answer) KxTestQueueMessageBoxAnswer(answer);
    SendMessage(frameWindow, WM_COMMAND, id, 0);
    // Handles what the command left in the message queue, so that the checks see the final state.
    KxTestRunUntilIdle();
  }

  // The tests give the program DOS paths and use this to look at the same places with
  // std::filesystem.
  fs::path Host(const std::string& dosPath) const {
    std::string host;
    EXPECT_TRUE(DosPathToHost(dosPath, host)) << dosPath;
    return host;
  }

  // The files of `got` are those of `reference` with the same bytes, times and permissions.
  static void ExpectSameFiles(const fs::path& got, const fs::path& reference) {
    std::vector<std::string> gotNames, referenceNames;
    for (auto& e : fs::recursive_directory_iterator(got))
      if (e.is_regular_file()) gotNames.push_back(fs::relative(e.path(), got).string());
    for (auto& e : fs::recursive_directory_iterator(reference))
      if (e.is_regular_file()) referenceNames.push_back(fs::relative(e.path(), reference).string());
    // Directory iterators give no fixed order, so both lists are sorted before they are compared.
    std::sort(gotNames.begin(), gotNames.end());
    std::sort(referenceNames.begin(), referenceNames.end());
    // Fatal, so that the loop does not read files that one side lacks. It leaves only this
    // function, and the calling test goes on. Directories are not compared, so an extra empty one
    // would pass.
    ASSERT_EQ(gotNames, referenceNames);
    for (const std::string& name : gotNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Read(got / name), Read(reference / name));
      EXPECT_EQ(fs::last_write_time(got / name), fs::last_write_time(reference / name));
      EXPECT_EQ(fs::status(got / name).permissions(), fs::status(reference / name).permissions());
    }
  }

  // What the outside tool gives for the whole archive, with or without its directories.
  fs::path Reference(int kind, bool withPaths) {
    fs::path ref = root / ("ref" + std::to_string(kind) + (withPaths ? "p" : "f"));
    // Each pair of kind and layout has its own directory and is unpacked once; later calls get the
    // same tree back.
    if (fs::exists(ref)) return ref;
    fs::create_directories(ref);
    // unzip needs -j to drop the directories, while arj has two commands, x with them and e
    // without. The flat form works because no two members share a last name: sub/readme.txt
    // becomes readme.txt and meets no other.
    if (kind == KIND_ZIP)
      Shell("cd '" + ref.string() + "' && unzip -q " + (withPaths ? "" : "-j ") + "'" + Work("t.zip").string() + "'");
    else
      Shell("cd '" + ref.string() + "' && arj " + (withPaths ? "x" : "e") + " '" + Work("t.arj").string() +
            "' -y >/dev/null");
    return ref;
  }
};

// The target is missing in each case, so the one box expected is question 421, answered with Yes.
// A second box would mean that the engine or the launcher had something to report, and the
// launcher's log is printed with it.
TEST_F(Extraction, SelectedMembersComeOutAsTheOutsideToolsGiveThem) {
  struct Case {
    const char* name;
    int kind;
    bool usePkzip, restore, longTarget;
  };
  const Case cases[] = {
      {"ZIP internal, directories", KIND_ZIP, false, true, true},
      {"ZIP internal, flat", KIND_ZIP, false, false, false},
      {"ZIP PKUNZIP, directories", KIND_ZIP, true, true, true},
      {"ZIP PKUNZIP, flat", KIND_ZIP, true, false, false},
      {"ARJ, directories", KIND_ARJ, false, true, false},
      {"ARJ, flat", KIND_ARJ, false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    Switches.restoreSubdirs = c.restore;
    // A missing target, longer than 260 characters where asked: made whole on Yes.
    std::string target = "C:\\OUT\\case " + std::to_string(++n);
    // C:\OUT\case 1 has 13 characters. Two names of 130 with their backslashes add 262 and \end
    // adds 4, which makes 279. The assertion below keeps the case from slipping under 260
    // unnoticed.
    if (c.longTarget) target += "\\" + std::string(130, 'd') + "\\" + std::string(130, 'e') + "\\end";
    ASSERT_EQ(target.size() > 260, c.longTarget);
    Paths.targetDirectory = target;
    // No names are given, so every member is selected and the result can be compared with the
    // whole reference tree.
    HWND window = OpenWith(c.kind);
    Command(kExtract, IDYES);
    ASSERT_FALSE(KxTestMessageBoxes().empty());
    EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(421, target));
    // The mask leaves just the button and icon bits, and both must be there: a question with Yes
    // and No.
    EXPECT_EQ(KxTestMessageBoxes()[0].flags & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(BoxTexts().size(), 1u) << testing::PrintToString(BoxTexts()) << Read(temp / "kxkbdtrp.log");
    ASSERT_TRUE(fs::is_directory(Host(target)));
    ExpectSameFiles(Host(target), Reference(c.kind, c.restore));
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

// An ARJ archive whose members share their last names at several depths: only the member chosen
// comes out, by Edit > Extract and by a drag, flat or with its directories. arj itself takes a bare
// name in every directory: the command asks it to match whole stored names, so that it does not
// rely on the launcher's exclusions (the command history's line is what arj gets).
TEST_F(Extraction, AnArjMemberComesOutAloneBesideOthersOfTheSameName) {
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"same.txt", "top\n"}, {"a/same.txt", "in a\n"}, {"a/b/same.txt", "in a/b\n"}, {"a/b/other.txt", "other\n"}})
    WriteFile(root / "nest" / name, bytes);
  Shell("cd '" + (root / "nest").string() + "' && arj a -r '" + Work("nest.arj").string() + "' '*' -y >/dev/null");
  // A second window, whose directory pane is the place that the drag cases drop on.
  HWND pane = Open("");
  ASSERT_NE(pane, 0);
  struct Case {
    const char* name;
    bool drag, restore;
    std::vector<std::string> chosen;
    std::map<std::string, std::string> files;  // what the target then holds
  };
  const Case cases[] = {
      {"Extract with directories, the top one", false, true, {"same.txt"}, {{"same.txt", "top\n"}}},
      {"Extract with directories, a middle one", false, true, {"a/same.txt"}, {{"a/same.txt", "in a\n"}}},
      {"Extract flat, the top one", false, false, {"same.txt"}, {{"same.txt", "top\n"}}},
      {"Extract flat, the deepest and another", false, false, {"a/b/same.txt", "a/b/other.txt"},
       {{"same.txt", "in a/b\n"}, {"other.txt", "other\n"}}},
      {"drag with directories, the top one", true, true, {"same.txt"}, {{"same.txt", "top\n"}}},
      {"drag flat, the top one", true, false, {"same.txt"}, {{"same.txt", "top\n"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.restoreSubdirs = c.restore;
    const std::string target = "C:\\OUT\\nest " + std::to_string(++n);
    // The target is made beforehand, so question 421 does not come up and any box at all is a
    // failure.
    fs::create_directories(Host(target));
    HWND window = Open("C:\\WORK\\NEST.ARJ", KIND_ARJ);
    ASSERT_NE(window, 0);
    HWND list = SlotOf(window).archiveList;
    SlotOf(window).focusList = list;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (const std::string& name : c.chosen) {
      ASSERT_GE(StoredRowIndex(list, name), 0) << name << testing::PrintToString(Rows(list));
      SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, name));
    }
    KxTestClearMessageBoxes();
    if (c.drag) {
      // A drop on a directory pane goes to the directory that its window shows, so the window is
      // pointed at this case's target.
      SlotOf(pane).directory = target;
      EXPECT_EQ(ArjExtractByDrag(window, {DragTarget::DirectoryPane, SlotOf(pane).directoryList, 0}),
                DragExtraction::Complete);
    } else {
      Paths.targetDirectory = target;
      Command(kExtract);
    }
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts()) << Read(temp / "kxkbdtrp.log");
    // Collects every file below the target and not just the expected ones, so a namesake that came
    // out as well fails the comparison.
    std::map<std::string, std::string> got;
    for (auto& e : fs::recursive_directory_iterator(Host(target)))
      if (e.is_regular_file()) got[fs::relative(e.path(), Host(target)).string()] = Read(e.path());
    EXPECT_EQ(got, c.files);
    ASSERT_FALSE(CommandHistory().empty());
    std::vector<std::string> words = SplitCommandLine(CommandHistory().back().line);
    // Whole words are compared, so -p1 does not count as -p. A drag that keeps directories must
    // use -p1; the other cases must use -p.
    EXPECT_NE(std::find(words.begin(), words.end(), c.drag && c.restore ? "-p1" : "-p"), words.end())
        << CommandHistory().back().line;
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

TEST_F(Extraction, OnlyNewerAndOverwriteFollowTheSwitches) {
  struct Case {
    const char* name;
    int kind;
    bool usePkzip, overwrite, onlyNewer;
    std::string older, newer;  // what a.txt (older on disk) and -v2.txt (newer on disk) hold after
  };
  const Case cases[] = {
      {"ZIP internal, overwrite", KIND_ZIP, false, true, false, "alpha\n", "version two\n"},
      {"ZIP internal, only newer", KIND_ZIP, false, false, true, "alpha\n", "disk newer\n"},
      {"ZIP PKUNZIP, overwrite", KIND_ZIP, true, true, false, "alpha\n", "version two\n"},
      {"ZIP PKUNZIP, only newer", KIND_ZIP, true, false, true, "alpha\n", "disk newer\n"},
      {"ARJ, overwrite", KIND_ARJ, false, true, false, "alpha\n", "version two\n"},
  };
  Paths.targetDirectory = "C:\\OUT";
  const fs::path out = root / "c" / "OUT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run before replaced at least one of these files, so both are written afresh.
    fs::remove_all(out);
    WriteFile(out / "a.txt", "disk older\n");
    WriteFile(out / "-v2.txt", "disk newer\n");
    // The archive's stamp lies in 2021. On disk a.txt is from 2010 and -v2.txt from 2030, so the
    // only-newer rule must replace the first and keep the second, while overwriting replaces both.
    Shell("touch -d 2010-01-01 '" + (out / "a.txt").string() + "' && touch -d 2030-01-01 '" + (out / "-v2.txt").string() + "'");
    Switches.usePkzip = c.usePkzip;
    Switches.overwriteExistingFiles = c.overwrite;
    Switches.extractOnlyNewerFiles = c.onlyNewer;
    HWND window = OpenWith(c.kind, {"a.txt", "-v2.txt"});
    Command(kExtract);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
    EXPECT_EQ(Read(out / "a.txt"), c.older);
    EXPECT_EQ(Read(out / "-v2.txt"), c.newer);
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

TEST_F(Extraction, WhatStopsAnExtractionIsSaidAndNothingRuns) {
  WriteFile(Work("fake.zip"), "not a zip at all");
  WriteFile(Work("old.abc"), "no ARJ volume");
  WriteFile(Work("notes.txt"), "a document");
  Paths.targetDirectory = "C:\\MISSING";
  struct Case {
    // Each row breaks off at another point. A wrong selection is reported before the target is
    // even asked about, so 3014, 3045 and 3002 stand alone. The content of a chosen archive is
    // looked at later, so 3029 and 3007 follow question 421.
    const char* name;
    bool directoryPane;
    std::vector<std::string> selected;
    std::vector<std::string> boxes;
    int answer = IDNO;
  };
  const Case cases[] = {
      {"no member selected", false, {}, {StringMessage(3014, "")}},
      {"the missing target declined", false, {"a.txt"}, {StringMessage(421, "C:\\MISSING")}},
      {"no archive selected", true, {}, {StringMessage(3045, "")}},
      {"not an archive", true, {"notes.txt"}, {StringMessage(3002, "")}},
      // Each archive is looked at once the target is there.
      {"not an ARJ volume", true, {"old.abc"}, {StringMessage(421, "C:\\MISSING"), StringMessage(3029, "")}, IDYES},
      {"a ZIP that is none", true, {"fake.zip"}, {StringMessage(421, "C:\\MISSING"), StringMessage(3007, "C:\\WORK\\fake.zip")},
       IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = OpenWith(KIND_ZIP, {});
    WindowSlot& slot = SlotOf(window);
    HWND pane = c.directoryPane ? slot.directoryList : slot.archiveList;
    slot.focusList = pane;
    // OpenWith was given no names and selected every member, so the selection is cleared before
    // the case makes its own.
    SendMessage(pane, LB_SETSEL, FALSE, -1);
    for (const std::string& name : c.selected) {
      ASSERT_GE(StoredRowIndex(pane, name), 0) << testing::PrintToString(Rows(pane));
      SendMessage(pane, LB_SETSEL, TRUE, StoredRowIndex(pane, name));
    }
    fs::remove(temp / "kx5files");
    Command(kExtract, c.answer);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // The directory is made as soon as the question gets a Yes, even though the archive is then
    // turned down.
    EXPECT_EQ(fs::exists(root / "c" / "MISSING"), c.answer == IDYES);
    // Without this the next case would find the target there and would not be asked.
    fs::remove_all(root / "c" / "MISSING");
    // The launcher writes this log, so its absence shows that the launcher did not run.
    EXPECT_FALSE(fs::exists(temp / "kxkbdtrp.log")) << "no DOS run";
    EXPECT_FALSE(fs::exists(Work("a.txt")) || fs::exists(Work("readme.txt"))) << "nothing was extracted";
    SendMessage(window, WM_CLOSE, 0, 0);
  }
  // The target question cancelled: nothing is asked further and nothing runs.
  ConfirmFlags = CONFIRM_TARGET_DIR;
  HWND window = OpenWith(KIND_ZIP, {"a.txt"});
  // WhileDialog runs the command and lets the second function act on the dialog that the command
  // opens. The target is missing here too, yet after Cancel not even question 421 may follow.
  fixtures::DialogSeen seen = WhileDialog([&] { Command(kExtract); },
                                          [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(seen.caption, "Target Extraction Directory");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(temp / "kx5files"));
  SendMessage(window, WM_CLOSE, 0, 0);
}

TEST_F(Extraction, APasswordIsAskedOnlyForAnEncryptedArchive) {
  // T.ZIP holds the same a.txt without encryption, so the first case differs from the others only
  // in having no password.
  Shell("cd '" + (root / "src").string() + "' && zip -q -P 'open sesame' '" + Work("secret.zip").string() + "' a.txt");
  Switches.extractWithPassword = true;
  Paths.targetDirectory = "C:\\SECRET";
  const fs::path out = root / "c" / "SECRET";
  struct Case {
    const char* name;
    const char* archive;
    bool asked, typed;  // the dialog comes; a password is typed and OK pressed
  };
  const Case cases[] = {
      {"not encrypted: the internal engine, no question", "C:\\WORK\\T.ZIP", false, false},
      {"encrypted, the password given", "C:\\WORK\\SECRET.ZIP", true, true},
      {"encrypted, cancelled", "C:\\WORK\\SECRET.ZIP", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    // The target exists, so the password dialog is the only question that can come up.
    fs::create_directories(out);
    HWND window = Open(c.archive);
    ASSERT_NE(window, 0);
    SlotOf(window).focusList = SlotOf(window).archiveList;
    SendMessage(SlotOf(window).archiveList, LB_SETSEL, TRUE, StoredRowIndex(SlotOf(window).archiveList, "a.txt"));
    // The function for the dialog captures nothing, so the choice of the case reaches it through a
    // static variable, which needs no capture.
    static bool typed;
    typed = c.typed;
    fixtures::DialogSeen seen = WhileDialog([&] { Command(kExtract); }, [](HWND dialog) {
      if (typed) SetDlgItemText(dialog, 370, "open sesame");
      SendMessage(dialog, WM_COMMAND, typed ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(seen.caption == "Password Protection", c.asked) << seen.caption;
    // True for a file that needs no password and for one whose password was typed; only the
    // cancelled dialog leaves the target empty.
    EXPECT_EQ(fs::exists(out / "a.txt"), c.typed || !c.asked);
    if (fs::exists(out / "a.txt")) {
      EXPECT_EQ(Read(out / "a.txt"), "alpha\n");
    }
    EXPECT_TRUE(PasswordBuffer.empty()) << "the password is wiped after the run";
    EXPECT_EQ(fs::exists(temp / "kxkbdtrp.log"), c.asked && c.typed) << "the DOS route only for the password";
    // Removed so that the next case does not take this run's log for its own.
    fs::remove(temp / "kxkbdtrp.log");
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

TEST_F(Extraction, WholeArchivesOfTheDirectoryPane) {
  Switches.restoreSubdirs = true;
  Paths.targetDirectory = "C:\\ALL";
  struct Case {
    const char* name;
    const char* archive;
    int kind;
    bool usePkzip;
  };
  for (const Case& c : {Case{"ZIP internal", "t.zip", KIND_ZIP, false}, Case{"ZIP PKUNZIP", "t.zip", KIND_ZIP, true},
                        Case{"ARJ", "t.arj", KIND_ARJ, false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "c" / "ALL");
    fs::create_directories(root / "c" / "ALL");
    Switches.usePkzip = c.usePkzip;
    // The window shows T.ZIP in each case, also when t.arj is the one selected. The archive and
    // its kind must therefore come from the focused directory pane and not from what the window
    // has open.
    HWND window = OpenWith(KIND_ZIP, {});
    WindowSlot& slot = SlotOf(window);
    slot.focusList = slot.directoryList;
    SendMessage(slot.directoryList, LB_SETSEL, FALSE, -1);
    SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, c.archive));
    Command(kExtract);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
    ExpectSameFiles(root / "c" / "ALL", Reference(c.kind, true));
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

// A copy of WORK's archive of `kind` whose member a.txt no longer matches its check value.
void Damage(const fs::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Closed before the same path is opened again for writing and truncated.
  in.close();
  // The search works because six bytes gain nothing from compression, so both archivers store them
  // as they are. If that ever changed, the assertion below would say so. The file is changed in
  // place, so a caller that needs the whole archive again must keep a copy.
  size_t at = bytes.find("alpha\n");
  ASSERT_NE(at, std::string::npos);
  // One letter for another keeps the length, so the headers and offsets still fit and only the
  // check value is wrong.
  bytes[at] = 'A';
  std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Extraction, ADragDeliversToItsTargetOrReportsThatItDidNot) {
  Switches.restoreSubdirs = true;
  HWND other = Open("");
  ASSERT_NE(other, 0);
  SlotOf(other).directory = "C:\\PANE";
  fs::create_directories(root / "c" / "PANE");
  fs::create_directories(root / "c" / "DRIVE");
  struct Case {
    const char* name;
    int kind;
    bool usePkzip;
    DragTarget target;
    fs::path directory;  // where the members land
    bool withPaths;
  };
  // Directories are kept only for a drop on a pane; a drive and the temp directory get the bare
  // names although restoreSubdirs is on. The drive letter is given once as c and once as C, and
  // both must work. A default DragTarget means the temp directory.
  const Case cases[] = {
      {"ZIP into a pane", KIND_ZIP, false, {DragTarget::DirectoryPane, SlotOf(other).directoryList, 0}, root / "c" / "PANE", true},
      {"ZIP by PKUNZIP onto a drive", KIND_ZIP, true, {DragTarget::DriveButton, 0, 'c'}, root / "c" / "DRIVE", false},
      {"ZIP into the temp directory", KIND_ZIP, false, {}, root / "c" / "KX 52" / "KX5TEMP", false},
      {"ARJ into a pane", KIND_ARJ, false, {DragTarget::DirectoryPane, SlotOf(other).directoryList, 0}, root / "c" / "PANE", true},
      {"ARJ onto a drive", KIND_ARJ, false, {DragTarget::DriveButton, 0, 'C'}, root / "c" / "DRIVE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    HWND window = OpenWith(c.kind, {"a.txt", "sub/readme.txt", "-v2.txt"});
    // Index 2 is drive C, counted from A as 0. A drop on a drive button lands in the directory
    // that the window remembers for that drive.
    SlotOf(window).driveDirectories[2] = "C:\\DRIVE\\";
    KxTestClearMessageBoxes();
    const std::string before = CurrentDosDirectory();
    DragExtraction got = c.kind == KIND_ZIP ? ZipExtractByDrag(window, c.target) : ArjExtractByDrag(window, c.target);
    EXPECT_EQ(got, DragExtraction::Complete) << testing::PrintToString(BoxTexts()) << Read(temp / "kxkbdtrp.log");
    EXPECT_EQ(Read(c.directory / (c.withPaths ? "sub/readme.txt" : "readme.txt")), "read me\n");
    EXPECT_EQ(Read(c.directory / "-v2.txt"), "version two\n");
    EXPECT_EQ(CurrentDosDirectory(), before) << "the directory it started in is current again";
    SendMessage(window, WM_CLOSE, 0, 0);
  }

  // A damaged member, or a member the only-newer rule leaves on disk: not delivered, so a move
  // must leave the source as it is.
  Switches.usePkzip = false;
  // Three moves for each kind: one of a damaged member, one that finds a newer file on disk, and
  // one that succeeds. The first two must leave the archive byte for byte as it was.
  for (int kind : {KIND_ZIP, KIND_ARJ}) {
    SCOPED_TRACE(kind);
    fs::path archive = Work(kind == KIND_ZIP ? "t.zip" : "t.arj");
    // Damage works on the archive itself, so this copy is put back before the second move.
    fs::copy_file(archive, root / "undamaged", fs::copy_options::overwrite_existing);
    Damage(archive);
    const std::string before = Read(archive);
    fs::remove_all(root / "c" / "PANE");
    fs::create_directories(root / "c" / "PANE");
    HWND window = OpenWith(kind, {"a.txt"});
    // The last argument asks for a move, so members may be deleted from the archive after the
    // extraction. cases[0].target is the pane that shows C:\PANE.
    EXPECT_EQ(kind == KIND_ZIP ? ZipExtractByDrag(window, cases[0].target, true)
                               : ArjExtractByDrag(window, cases[0].target, true),
              DragExtraction::Failed);
    // The broken output must not stay behind, where it would look like a delivered file.
    EXPECT_FALSE(fs::exists(root / "c" / "PANE" / "a.txt"));
    EXPECT_EQ(Read(archive), before) << "a move whose extraction failed leaves the source as it was";
    SendMessage(window, WM_CLOSE, 0, 0);
    fs::copy_file(root / "undamaged", archive, fs::copy_options::overwrite_existing);

    Switches.overwriteExistingFiles = false;
    Switches.extractOnlyNewerFiles = true;
    WriteFile(root / "c" / "PANE" / "a.txt", "disk newer\n");
    Shell("touch -d 2030-01-01 '" + (root / "c" / "PANE" / "a.txt").string() + "'");
    window = OpenWith(kind, {"a.txt"});
    const std::string whole = Read(archive);
    EXPECT_EQ(kind == KIND_ZIP ? ZipExtractByDrag(window, cases[0].target, true)
                               : ArjExtractByDrag(window, cases[0].target, true),
              DragExtraction::Failed);
    // The engine skipped the member, which is no error of its own. The move still has to count it
    // as not delivered, or the archive's only copy would be deleted.
    EXPECT_EQ(Read(root / "c" / "PANE" / "a.txt"), "disk newer\n");
    EXPECT_EQ(Read(archive), whole) << "a member left on disk is not taken from the source";
    // Back to overwriting, so that the rule does not hold up the next move or the first one of the
    // other kind.
    Switches.overwriteExistingFiles = true;
    Switches.extractOnlyNewerFiles = false;
    SendMessage(window, WM_CLOSE, 0, 0);

    // A move that delivers: the members are on disk, then gone from the source.
    fs::remove_all(root / "c" / "PANE");
    fs::create_directories(root / "c" / "PANE");
    window = OpenWith(kind, {"a.txt", "-v2.txt"});
    EXPECT_EQ(kind == KIND_ZIP ? ZipExtractByDrag(window, cases[0].target, true)
                               : ArjExtractByDrag(window, cases[0].target, true),
              DragExtraction::Complete);
    EXPECT_EQ(Read(root / "c" / "PANE" / "a.txt"), "alpha\n");
    EXPECT_EQ(Read(root / "c" / "PANE" / "-v2.txt"), "version two\n");
    HWND pane = SlotOf(window).archiveList;
    // A negative index means that the row is gone, so the open window must also have read its
    // archive again after the move.
    EXPECT_LT(StoredRowIndex(pane, "a.txt"), 0) << testing::PrintToString(Rows(pane));
    EXPECT_LT(StoredRowIndex(pane, "-v2.txt"), 0);
    EXPECT_GE(StoredRowIndex(pane, "x -y.txt"), 0) << "only the moved members left the archive";
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

class MemberView : public Extraction {
 protected:
  void SetUp() override {
    Extraction::SetUp();
    opened = root / "document.opened";
    WriteMarkerProgram(root / "c" / "TOOLS" / "opener", opened);
    ASSERT_TRUE(WriteProfileString("Extensions", "txt", "C:\\TOOLS\\OPENER ^.txt"));
    // Comes after WriteProfileString so that the table is built with the new txt entry.
    BuildAssociationTable();
  }
  // Double-clicks the member as the archive pane shows it.
  void Activate(HWND window, const std::string& stored) {
    KxTestClearMessageBoxes();
    HWND pane = SlotOf(window).archiveList;
    DoubleClickRow(window, pane, StoredRowIndex(pane, stored), stored);
  }
  fs::path opened;
};

TEST_F(MemberView, AMemberOpensFromTheTempDirectoryNeverAsAStaleCopy) {
  struct Case {
    const char* name;
    int kind;
    bool usePkzip;
    std::string member, copy, bytes;
  };
  const Case cases[] = {
      {"ZIP internal", KIND_ZIP, false, "sub/readme.txt", "readme.txt", "read me\n"},
      {"ZIP PKUNZIP", KIND_ZIP, true, "sub/readme.txt", "readme.txt", "read me\n"},
      {"ARJ", KIND_ARJ, false, "sub/readme.txt", "readme.txt", "read me\n"},
      {"ZIP, a name like a switch", KIND_ZIP, false, "-v2.txt", "-v2.txt", "version two\n"},
      {"ARJ, a name like a switch", KIND_ARJ, false, "-v2.txt", "-v2.txt", "version two\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    fs::remove(opened);
    // A file of the same name with other content is already there. If the engine left it alone,
    // the opener would get these old bytes and the check of the content would fail.
    WriteFile(temp / c.copy, "a stale copy\n");
    HWND window = OpenWith(c.kind, {c.member});
    Activate(window, c.member);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
    // The opener is a process of its own and may still be running when Activate returns, so the
    // marker is waited for.
    EXPECT_EQ(AwaitMarker(opened), (temp / c.copy).string() + "\n") << "the host path of the copy";
    EXPECT_EQ(Read(temp / c.copy), c.bytes);
    SendMessage(window, WM_CLOSE, 0, 0);
  }
  // A member that does not come out: the earlier copy is gone and nothing is opened.
  for (int kind : {KIND_ZIP, KIND_ARJ}) {
    SCOPED_TRACE(kind);
    // This loop comes last because the archives stay damaged from here on.
    Damage(Work(kind == KIND_ZIP ? "t.zip" : "t.arj"));
    fs::remove(opened);
    WriteFile(temp / "a.txt", "a stale copy\n");
    HWND window = OpenWith(kind, {"a.txt"});
    Activate(window, "a.txt");
    EXPECT_FALSE(fs::exists(temp / "a.txt"));
    // Gives an opener that was started by mistake time to write its marker. The check that nothing
    // was opened covers only these 300 milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(opened));
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

TEST_F(MemberView, AProgramMemberRunsWithItsLibrariesAndOverlays) {
  const fs::path ran = root / "program.ran";
  // The program lists the directory it was started from.
  WriteFile(root / "prog" / "tool.exe", "#!/bin/sh\nls \"$(dirname \"$0\")\" > '" + ran.string() + ".part'\nmv '" +
                                            ran.string() + ".part' '" + ran.string() + "'\n");
  // Made executable before archiving, so that the archive can store the permission.
  ASSERT_EQ(chmod((root / "prog" / "tool.exe").c_str(), 0755), 0);
  for (const char* name : {"help.dll", "data.ovl", "other.txt", "setup.bat"}) WriteFile(root / "prog" / name, name);
  Shell("cd '" + (root / "prog").string() + "' && zip -q '" + Work("prog.zip").string() + "' * && arj a '" +
        Work("prog.arj").string() + "' '*' -y >/dev/null");
  struct Case {
    const char* name;
    int kind;
    bool usePkzip;
  };
  for (const Case& c : {Case{"ZIP internal", KIND_ZIP, false}, Case{"ZIP PKUNZIP", KIND_ZIP, true}, Case{"ARJ", KIND_ARJ, false}}) {
    SCOPED_TRACE(c.name);
    Switches.usePkzip = c.usePkzip;
    fs::remove(ran);
    // Clears out what an earlier case unpacked; files left over would show up in the listing
    // without having been extracted this time.
    for (const char* name : {"tool.exe", "help.dll", "data.ovl", "other.txt", "setup.bat"}) fs::remove(temp / name);
    HWND window = Open(c.kind == KIND_ZIP ? "C:\\WORK\\PROG.ZIP" : "C:\\WORK\\PROG.ARJ", c.kind);
    ASSERT_NE(window, 0);
    Activate(window, "tool.exe");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Read(temp / "kxkbdtrp.log");
    std::string listing = AwaitMarker(ran);
    for (const char* name : {"tool.exe", "help.dll", "data.ovl"}) EXPECT_NE(listing.find(name), std::string::npos) << name;
    // Only the DLL and the overlay come out with the program. An other.txt in the listing would
    // mean that the whole archive had been unpacked.
    EXPECT_EQ(listing.find("other.txt"), std::string::npos) << listing;

    // A batch file member is no program that runs from an archive.
    fs::remove(ran);
    // The refusal must come before any extraction: message 3023 appears and no copy of setup.bat
    // is left in the temp directory.
    Activate(window, "setup.bat");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(3023, "")});
    EXPECT_FALSE(fs::exists(temp / "setup.bat"));
    SendMessage(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace
