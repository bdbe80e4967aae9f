// Self-extracting programs, repair, join and rename with the real arj, zip2exe and pkzipfix on
// archives made here: what each makes is read back by unzip and arj, and the archive the command
// started from is never changed.
#include "kx52/drivers/archive_utilities.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/window_words.h"
#include "platform/testing.h"
#include "tests/child_report.h"
#include "tests/drivers/utilities_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Tree;

constexpr WPARAM kRenameInArj = 914, kJoinArj = 920, kRepairArj = 979, kRepairZip = 980, kArjProgram = 989,
                 kZipProgram = 990;

// One file at the top, one in a subdirectory and one whose name starts with a dot, so that a round
// trip which drops paths or hidden names no longer compares equal.
const Tree kTree{{"one.txt", "one\n"}, {"sub/two.txt", "two two\n"}, {"sub/.three", "three\n"}};

class Utility : public fixtures::Utilities {
 protected:
  // The old archive goes first because arj's "a" adds to an archive that exists. Running from
  // inside src stores names relative to it, and the quoted * reaches arj unexpanded, so that arj
  // matches it itself while -r takes it into subdirectories. The single quotes let names hold
  // blanks, but a name with an apostrophe would break the command.
  void MakeArj(const std::string& name, const Tree& tree) {
    MakeTree(root / "src", tree);
    fs::remove(Work(name));
    Shell("cd '" + (root / "src").string() + "' && /usr/bin/arj a -r '" + Work(name).string() + "' '*' > /dev/null");
  }
  // Naming "." instead of a pattern makes zip take in dot files such as sub/.three. An existing
  // archive would be updated rather than replaced, hence the removal first.
  void MakeZip(const std::string& name, const Tree& tree) {
    MakeTree(root / "src", tree);
    fs::remove(Work(name));
    Shell("cd '" + (root / "src").string() + "' && zip -q -r '" + Work(name).string() + "' .");
  }
  // What a self-extracting program extracts when run in an empty directory.
  Tree RunProgram(const fs::path& program, const std::string& answer) {
    // The answer goes onto the command line unquoted, so it is read as switches such as -y.
    // Standard input is empty, so a program that still asks something meets end of file instead of
    // waiting for a user.
    fs::path out = root / "ran";
    MakeTree(out, {});
    Shell("cd '" + out.string() + "' && '" + program.string() + "' " + answer + " < /dev/null > /dev/null");
    return TreeOf(out);
  }
  // The first `keep` bytes of an archive, as a damaged copy.
  void Truncate(const std::string& from, const std::string& to, double share) {
    // The share is a fraction of the file's size and the product is rounded down: 1001 bytes at
    // 0.6 give 600.6, so 600 bytes are kept. The source archive stays whole.
    std::string bytes = Read(Work(from));
    WriteFile(Work(to), bytes.substr(0, static_cast<size_t>(bytes.size() * share)));
  }
};

TEST_F(Utility, ArjSelfExtractingProgramBesideTheArchive) {
  MakeArj("Data Set.ARJ", kTree);
  std::string archive = Read(Work("Data Set.ARJ"));
  SelectInDirectoryPane({"Data Set.ARJ"});
  Command(kArjProgram);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
  EXPECT_EQ(Read(Work("Data Set.ARJ")), archive) << "the archive is not touched";
  EXPECT_EQ(RunProgram(Work("Data Set.EXE"), "-y"), kTree) << Log();
  // The row is looked up without a refresh by the test, so the command itself must have brought
  // the pane up to date.
  EXPECT_GE(StoredRowIndex(SlotOf(window).directoryList, "Data Set.EXE"), 0);
  // An existing program is replaced only when the user agrees.
  WriteFile(Work("Data Set.EXE"), "mine");
  SelectInDirectoryPane({"Data Set.ARJ"});
  Command(kArjProgram, IDNO);
  EXPECT_EQ(Read(Work("Data Set.EXE")), "mine");
  EXPECT_FALSE(LauncherStarted());
  EXPECT_FALSE(fs::exists(root / "argv")) << "arj was not run";
}

TEST_F(Utility, ZipSelfExtractingProgramWithABlankInItsName) {
  MakeZip("My Data.ZIP", kTree);
  std::string archive = Read(Work("My Data.ZIP"));
  SelectInDirectoryPane({"My Data.ZIP"});
  Answers("");
  Command(kZipProgram);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
  EXPECT_EQ(Read(Work("My Data.ZIP")), archive);
  EXPECT_EQ(RunProgram(Work("My Data.EXE"), ""), kTree);
}

TEST_F(Utility, RepairOfATruncatedZipAndArj) {
  // The large member comes last, so that the cut falls inside it.
  Tree big = kTree;
  big["last.bin"] = std::string(200000, 'x') + "end";
  MakeTree(root / "src", big);
  // Spelling out the members instead of recursing sets the order in which they are stored, which
  // the cut depends on.
  const std::string members = " one.txt sub/two.txt sub/.three last.bin";
  Shell("cd '" + (root / "src").string() + "' && zip -q '" + Work("FULL.ZIP").string() + "'" + members +
        " && /usr/bin/arj a '" + Work("FULL.ARJ").string() + "'" + members + " > /dev/null");
  // The two repairs leave different things behind: for ZIP a new archive PKFIXED.ZIP, for ARJ the
  // members themselves, written into the work directory under their stored paths.
  for (const char* kind : {"ZIP", "ARJ"}) {
    SCOPED_TRACE(kind);
    std::string broken = std::string("BROKEN.") + kind;
    Truncate(std::string("FULL.") + kind, broken, 0.6);
    fs::permissions(Work(broken), fs::perms::owner_read);  // it is only read
    std::string damaged = Read(Work(broken));
    SelectInDirectoryPane({broken});
    Command(kind[0] == 'Z' ? kRepairZip : kRepairArj);
    EXPECT_EQ(Read(Work(broken)), damaged);
    Tree recovered;
    if (kind[0] == 'Z') {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
      Shell("unzip -tqq '" + Work("PKFIXED.ZIP").string() + "'");
      recovered = Unpacked(Work("PKFIXED.ZIP"), false);
    } else {
      for (const auto& [name, bytes] : kTree) recovered[name] = Read(Work(name));
    }
    // The comparison covers the three members of kTree and leaves out last.bin, which was added to
    // take the damage.
    for (const auto& [name, bytes] : kTree) EXPECT_EQ(recovered[name], bytes) << name << " recovered with its path\n" << Log();
  }
}

TEST_F(Utility, RepairRefusals) {
  MakeZip("GOOD.ZIP", kTree);
  WriteFile(Work("NOTES.TXT"), "notes");
  struct Case {
    WPARAM command;
    std::vector<std::string> selected;
    int message;
  };
  // Order of checks matters here: GOOD.ZIP alone is refused by the ARJ command as the wrong kind
  // (3013), but together with NOTES.TXT the number of files is reported instead (3041). NOTES.TXT
  // alone gives 3039 for a repair and 425 for a ZIP program.
  for (const Case& c : {Case{kRepairZip, {}, 3045}, Case{kRepairZip, {"NOTES.TXT"}, 3039}, Case{kRepairArj, {}, 3045},
                        Case{kArjProgram, {"GOOD.ZIP"}, 3013}, Case{kZipProgram, {"NOTES.TXT"}, 425},
                        Case{kArjProgram, {"GOOD.ZIP", "NOTES.TXT"}, 3041}}) {
    SCOPED_TRACE(c.command);
    SelectInDirectoryPane(c.selected);
    Command(c.command);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], StringMessage(c.message, ""));
    EXPECT_FALSE(LauncherStarted());
  }
}

TEST_F(Utility, JoinIntoANameWithBlanks) {
  MakeArj("Part1.ARJ", {{"one.txt", "one\n"}});
  MakeArj("Part2.ARJ", {{"sub/two.txt", "two\n"}});
  SelectInDirectoryPane({"Part1.ARJ", "Part2.ARJ"});
  // The command is still inside its dialog while the second function runs, so all typing and the
  // closing must happen there.
  WhileDialog([&] { Command(kJoinArj); },
              [](HWND dialog) {
                EXPECT_TRUE(KxTestKeys(GetDlgItem(dialog, 369), {"Joined Set.arj"}));
                // The typed keys have to be handled before the picture is taken and before OK
                // reads the name.
                KxTestRunUntilIdle();
                KxTestSaveWindowPng(dialog, (std::string(KX_BIN_DIR) + "/../join-arj-files.png").c_str());
                // Posted, not sent, so that this function returns before the dialog begins to
                // close.
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
              });
  // The extra parentheses around the expected tree keep the preprocessor from splitting its braces
  // at the commas into several macro arguments.
  EXPECT_EQ(Unpacked(Work("Joined Set.arj"), true), (Tree{{"one.txt", "one\n"}, {"sub/two.txt", "two\n"}})) << Log();
  // A selected file that is no ARJ archive stops the command before the dialog.
  WriteFile(Work("NOTES.TXT"), "notes");
  SelectInDirectoryPane({"Part1.ARJ", "NOTES.TXT"});
  Command(kJoinArj);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], StringMessage(3013, ""));
}

TEST_F(Utility, RenameOneArjMemberByItsStoredName) {
  // Two members share the file name "Old Name.txt" in different directories. Picking by file name
  // alone could rename the wrong one, which the contents "old" and "top" would show.
  MakeArj("T.ARJ", {{"Keep.txt", "keep\n"}, {"sub/Old Name.txt", "old\n"}, {"Old Name.txt", "top\n"}});
  window = Open("C:\\WORK\\T.ARJ", KIND_ARJ);
  HWND list = SlotOf(window).archiveList;
  // An index of -1 clears every row of a multiple-selection list, so exactly the row chosen next
  // is selected.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, "sub/Old Name.txt"));
  SlotOf(window).focusList = list;
  Answers("New Name.txt\n");
  Command(kRenameInArj);
  // The typed name carries no directory, so the member from sub ends at the top level, while the
  // other "Old Name.txt" keeps its name and bytes.
  EXPECT_EQ(Unpacked(Work("T.ARJ"), true),
            (Tree{{"Keep.txt", "keep\n"}, {"New Name.txt", "old\n"}, {"Old Name.txt", "top\n"}})) << Log();
  EXPECT_GE(StoredRowIndex(list, "New Name.txt"), 0) << "the window is read again";
  // Not an ARJ window.
  MakeZip("Z.ZIP", kTree);
  HWND zip = Open("C:\\WORK\\Z.ZIP", KIND_ZIP);
  // The command goes to the active child window, so the ZIP window is made active first.
  SendMessage(mdiClient, WM_MDIACTIVATE, static_cast<WPARAM>(zip), 0);
  KxTestRunUntilIdle();
  Command(kRenameInArj);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], StringMessage(3029, ""));
  // BoxTexts gives just the wording; the icon has to be read from the recorded box itself.
  EXPECT_NE(KxTestMessageBoxes()[0].flags & MB_ICONSTOP, 0u);
}

}  // namespace

namespace {

// Express mode asks for the archive in the directory last chosen there and remembers the chosen
// one's; then each command does what its Manager command does.
TEST_F(Utility, ExpressCommandsAskForTheArchive) {
  SetIniPath("C:\\KX 52");
  MakeArj("E.ARJ", kTree);
  MakeZip("E.ZIP", kTree);
  Truncate("E.ZIP", "CUT.ZIP", 0.7);
  struct Case {
    WPARAM command;
    const char* typed;  // empty: Cancel
    const char* made;
  };
  for (const Case& c : {Case{4024, "", ""}, Case{4024, "E.ARJ", "E.EXE"}, Case{4025, "E.ZIP", "E.EXE"},
                        Case{4027, "CUT.ZIP", "PKFIXED.ZIP"}, Case{4026, "E.ARJ", "sub/two.txt"}}) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.typed);
    // Two of the cases make E.EXE. Left in place, the first one's file would let the second pass
    // without doing anything, or raise a question about replacing it.
    for (const char* gone : {"E.EXE", "PKFIXED.ZIP", "one.txt"}) fs::remove(Work(gone));
    fs::remove_all(Work("sub"));
    managerMode = 0;
    Paths.expressArchiveDirectory = "C:\\WORK";
    // The current directory differs from the remembered one, so a bare name such as E.ARJ is found
    // only if the dialog starts in expressArchiveDirectory.
    ASSERT_EQ(_chdir("C:\\TOOLS"), 0);
    // Static, because the dialog function below captures nothing and can still reach it.
    static std::string typed;
    typed = c.typed;
    KxTestClearMessageBoxes();
    Answers("");
    WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, c.command, 0); },
                [](HWND dialog) { KxTestKeys(dialog, typed.empty() ? std::vector<std::string>{"Esc"} : std::vector<std::string>{typed, "Enter"}); });
    KxTestRunUntilIdle();
    managerMode = 1;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
    if (*c.made) {
      EXPECT_TRUE(fs::exists(Work(c.made))) << Log();
    } else {
      EXPECT_FALSE(LauncherStarted());
    }
  }
  EXPECT_EQ(ReadSettingText(Setting::ExpArcDir), "C:\\WORK");
}

}  // namespace

namespace {

// A repair needs twice the archive's size free, summed in 64 bits: a 1 MiB archive on a disk with
// 1.5 MiB free, and a 3 GiB one (sparse) on a disk with 4 GiB free, are refused with 3005 and
// nothing runs. The small disks are tmpfs mounts in a private mount namespace of a child.
TEST_F(Utility, RepairWithoutRoomForTwiceTheArchiveRunsNothing) {
  // Mounting changes the whole process's view of the file system, so the work is done in a child.
  // Its findings come back as lines of text, which the parent then compares.
  struct Disk {
    const char* directory;
    const char* size;
    uint64_t archiveBytes;
  };
  bool clean = false;
  std::string report = kxtest::ReportFromChild(
      [&] {
        std::string lines;
        // For LARGE, twice 3 GiB is 6 GiB, more than the disk holds. Summed in 32 bits it would
        // wrap to 2 GiB and seem to fit, so this case tells the two widths apart.
        for (const Disk& d : {Disk{"SMALL", "size=1536k", 1u << 20}, Disk{"LARGE", "size=4g", 3ull << 30}}) {
          fs::path mounted = Work(d.directory);
          fs::create_directories(mounted);
          // The order counts: a new namespace first, then every mount made private, and last the
          // tmpfs, which would otherwise spread to the parent's namespace. Without the rights for
          // this the child answers "skip" and the reason, and the test is skipped rather than
          // failed.
          if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
              mount("kxtest", mounted.c_str(), "tmpfs", 0, d.size) != 0)
            return std::string("skip ") + std::strerror(errno);
          WriteFile(mounted / "BIG.ZIP", std::string(1u << 20, 'z'));
          fs::resize_file(mounted / "BIG.ZIP", d.archiveBytes);  // sparse past the first MiB
          WindowSlot& slot = SlotOf(Open(""));
          slot.directory = std::string("C:\\WORK\\") + d.directory;
          // The slot is an element of WindowTable, so the pointer difference is its index. The
          // directory was set by hand, and the list has no row for BIG.ZIP until it is refreshed.
          RefreshDirectoryPane(static_cast<int>(&slot - WindowTable.data()));
          SendMessage(slot.directoryList, LB_SETSEL, TRUE, StoredRowIndex(slot.directoryList, "BIG.ZIP"));
          slot.focusList = slot.directoryList;
          Command(kRepairZip);
          lines += std::string(d.directory) + ":" + (BoxTexts().empty() ? "" : BoxTexts()[0]) + ":" +
                   (LauncherStarted() ? "ran" : "not run") + "\n";
        }
        return lines;
      },
      clean);
  ASSERT_TRUE(clean) << report;
  if (report.rfind("skip", 0) == 0) GTEST_SKIP() << report;
  std::string refused = StringMessage(3005, "");
  EXPECT_EQ(report, "SMALL:" + refused + ":not run\nLARGE:" + refused + ":not run\n");
}

}  // namespace
