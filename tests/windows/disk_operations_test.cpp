// Copying, moving, deleting and renaming disk files of the directory pane, with every answer of
// their confirmations and the faults that would harm a source or report a failure as success.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "kx52/core/messages.h"
#include "kx52/windows/confirm_delete.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/disk_commands.h"
#include "kx52/windows/disk_operations.h"
#include "tests/windows/dialog_answers.h"
#include "tests/windows/panes_fixture.h"

namespace fs = std::filesystem;
using fixtures::DialogStep;
using fixtures::ItemText;
using fixtures::Press;
using fixtures::WithSteps;

namespace {

// The id is captured by value, because the step runs later, when the dialog is up and Answer has
// already returned.
DialogStep Answer(int id) {
  return [id](HWND dialog) { Press(dialog, id); };
}

std::string Slurp(const fs::path& path) { return KxScratchRead(path); }

// The names in a directory, so that no file left beside a destination goes unseen.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no fixed order, so the names are sorted before they are
  // compared with a literal list. The order is by bytes, capitals first: "Tree" stands before
  // "a.TXT", and expected lists have to be written that way.
  std::sort(names.begin(), names.end());
  return names;
}

// Compared as a whole vector, the result checks the number and order of the boxes as well as their
// wording, so one message too many also fails a test.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : KxTestMessageBoxes()) texts.push_back(box.text);
  return texts;
}

class DiskOperations : public fixtures::Panes {
 protected:
  void SetUp() override {
    fixtures::Panes::SetUp();
    // ConfirmFlags is a global that several tests change, so each test starts again with these
    // three questions switched on.
    ConfirmFlags = CONFIRM_COPY | CONFIRM_DELETE | CONFIRM_DEL_DIR;
    KxTestClearMessageBoxes();
  }
  void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before Put returns. An existing file is cut to nothing first.
    std::ofstream(path, std::ios::binary) << text;
  }
  // C:\WORK holding two files and a directory, and D: empty.
  void MakeWork() {
    // Both directories go first, so that nothing from an earlier case survives. D: has to be made
    // again by hand because no Put follows for it, while Put makes C:\WORK itself.
    fs::remove_all(root / "c/WORK");
    fs::remove_all(root / "d");
    fs::create_directories(root / "d");
    Put(root / "c/WORK/a.TXT", "a");
    Put(root / "c/WORK/b.txt", "b");
    Put(root / "c/WORK/Tree/x", "x");
  }
  // Selects the pane's rows whose on-disk names are given, after a fresh listing.
  void Select(const std::vector<std::string>& names) {
    // A fatal assertion ends only this helper: the calling test goes on after it, with the failure
    // recorded.
    ASSERT_TRUE(RefreshDirectoryPane(0));
    std::vector<std::string> rows = Rows();
    for (const std::string& name : names) {
      // A row holds fields parted by tabs, with the on-disk name after the first one. The closing
      // tab is compared too, so for "a.TXT" six characters must match and a longer name such as
      // "a.TXT2" does not.
      auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.substr(row.find('\t') + 1, name.size() + 1) == name + "\t";
      });
      ASSERT_NE(at, rows.end()) << name;
      // LB_SETSEL adds to the selection of a multiple-selection list, so the names gather over the
      // turns of the loop.
      SendMessage(list(), LB_SETSEL, TRUE, at - rows.begin());
    }
  }
};

// Copies the same two files over two old ones for each way the overwrite question can go, then
// reads from the sizes at the destination which file won.
TEST_F(DiskOperations, OverwriteAnswersDecideEachFileOfTheBatch) {
  struct Case {
    const char* what;
    bool confirm;
    std::vector<int> answers;  // 0 is Cancel
    // Only the first three letters count: contents() below turns "new" into five bytes and
    // anything else into three.
    std::string first, second;
    // The count includes a file kept by No: that case expects 2 although only b.txt is replaced.
    // Cancel at the first file gives 0.
    size_t done;
  };
  const Case cases[] = {
      {"yes to each", true, {AnswerYes, AnswerYes}, "new a", "new b", 2},
      {"yes to all asks once", true, {AnswerYesToAll}, "new a", "new b", 2},
      {"no keeps that one only", true, {AnswerNo, AnswerYes}, "old a", "new b", 2},
      {"cancel stops the batch", true, {0}, "old a", "old b", 0},
      {"setting off asks nothing", false, {}, "new a", "new b", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New files of five bytes, old ones of three.
    for (const char* name : {"a.txt", "b.txt"}) {
      WriteFile(root / "c/WORK" / name, 5, 1999, 1, 2, 0, 5);
      WriteFile(root / "d" / name, 3, 2020, 11, 12, 13, 14);
    }
    // Only the copy question can be on here, so each queued step meets an overwrite dialog.
    ConfirmFlags = c.confirm ? CONFIRM_COPY : 0;
    std::vector<DialogStep> steps;
    std::string shownExisting, shownNew, dates;
    // The steps run after this loop, so the answer is captured by value and the strings by
    // reference. Each dialog overwrites what the one before stored, which leaves the texts of the
    // last question asked.
    for (int answer : c.answers)
      steps.push_back([&, answer](HWND dialog) {
        EXPECT_EQ(fixtures::WindowText(dialog), "Confirm Overwrite");
        shownExisting = ItemText(dialog, 331);
        shownNew = ItemText(dialog, 332);
        dates = ItemText(dialog, 379) + "|" + ItemText(dialog, 333);
        // No control is pressed with id 0; the table's 0 is turned into the Cancel button here.
        Press(dialog, answer ? answer : IDCANCEL);
      });
    size_t done = 0;
    // The last argument chooses between copying (false) and moving (true).
    WithSteps([&] { done = TransferDiskFiles(window, 0, "C:\\WORK", {"a.txt", "b.txt"}, "D:\\", false); }, steps);
    EXPECT_EQ(done, c.done);
    auto contents = [](const std::string& which) { return std::string(which.rfind("new", 0) == 0 ? 5 : 3, 'x'); };
    EXPECT_EQ(Slurp(root / "d/a.txt"), contents(c.first));
    EXPECT_EQ(Slurp(root / "d/b.txt"), contents(c.second));
    if (!c.answers.empty()) {
      // With one answer the last question was about a.txt, either because the batch was cancelled
      // or because Yes to All covered the rest. With two answers it was about b.txt.
      EXPECT_EQ(shownExisting, c.answers.size() == 1 ? "D:\\a.txt" : "D:\\b.txt");
      EXPECT_EQ(shownNew, c.answers.size() == 1 ? "C:\\WORK\\a.txt" : "C:\\WORK\\b.txt");
      // The existing file's date comes first. Written with hour 13, minute 14 it shows as 01:14p;
      // the new one, with hour 0, minute 5, shows as 12:05a, so midnight must not come out as hour
      // 00.
      EXPECT_EQ(dates, "11/12/2020      01:14p|01/02/1999      12:05a");
    }
    EXPECT_EQ(Names(root / "d"), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The answer is shared state that outlives a call. Left at Yes to All, it could settle the
    // questions of a later batch, so it has to be back at 0 however the batch ended.
    EXPECT_EQ(confirmationAnswer, 0);
  }
}

// When two paths lead to one file, opening the destination for writing would empty the source
// before it is read. Comparing the path texts does not find this: the link cases have different
// paths, and a hard link does not even look like a link.
TEST_F(DiskOperations, ADestinationThatIsTheSourceIsRefusedUntouched) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& source)> make;  // makes D:\same.txt or C:\WORK\SAME.TXT
    std::string destination;
  };
  const Case cases[] = {
      {"symbolic link", [&](const fs::path& s) { fs::create_symlink(s, root / "d/same.txt"); }, "D:\\same.txt"},
      {"hard link", [&](const fs::path& s) { fs::create_hard_link(s, root / "d/same.txt"); }, "D:\\same.txt"},
      {"case variant", [](const fs::path&) {}, "C:\\WORK\\SAME.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // create_symlink and create_hard_link throw when the name is already there, so D: is emptied
    // before each case.
    fs::remove_all(root / "d");
    fs::create_directories(root / "d");
    fs::path source = root / "c/WORK/same.txt";
    Put(source, "precious");
    c.make(source);
    KxTestClearMessageBoxes();
    // With the questions off, no overwrite dialog can stand in the way, and the refusal has to
    // come from the copy itself.
    ConfirmFlags = 0;
    EXPECT_EQ(CopyDiskFile(window, 0, "C:\\WORK\\same.txt", c.destination), CopyOutcome::Stopped);
    EXPECT_EQ(Slurp(source), "precious");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(3025, "")});
    // The host may tell upper and lower case apart. A copy made under the variant name would then
    // show here as a second file, SAME.TXT.
    EXPECT_EQ(Names(root / "c/WORK"), std::vector<std::string>{"same.txt"});
    // The link must still be a link to the source, not a plain file put in its place.
    if (fs::is_symlink(root / "d/same.txt")) {
      EXPECT_EQ(fs::read_symlink(root / "d/same.txt"), source);
    }
    // A move is refused the same way and keeps its source.
    EXPECT_EQ(MoveDiskFile(window, "C:\\WORK\\same.txt", c.destination), CopyOutcome::Stopped);
    EXPECT_EQ(Slurp(source), "precious");
  }
}

// Runs `body` in a child process, whose exit status it returns (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  // Forking keeps what the body does to its process, such as limits and signal settings, away from
  // the tests that follow. Memory is a copy, so only the exit status and changes on disk come
  // back.
  pid_t child = fork();
  // _exit leaves at once, without the exit handlers and static destructors the child inherited
  // from the test program. The status keeps only the low eight bits of the result.
  if (child == 0) _exit(body());
  int status = 0;
  // WIFEXITED is false when a signal ended the child, so a crash comes back as -1 and cannot pass
  // for a result of the body.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(DiskOperations, AFailedOrCancelledOverwriteKeepsTheOldFile) {
  // Twice the write limit set below, so the copy gets well under way before it fails.
  const std::string big(200'000, 'n');
  Put(root / "c/WORK/big.bin", big);
  Put(root / "d/big.bin", "old");
  ConfirmFlags = 0;
  // The disk fills: a write limit below the file's size.
  int status = InChild([&] {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is the path to be tested.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100'000, 100'000};
    // 77 cannot be mistaken for a result, since the two bits below give at most 3.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
    // The child inherited the boxes recorded so far, so they are cleared here before the list is
    // compared.
    KxTestClearMessageBoxes();
    CopyOutcome outcome = CopyDiskFile(window, 0, "C:\\WORK\\big.bin", "D:\\big.bin");
    // Failed expectations in the child would not be counted by the parent, so each wrong result
    // sets a bit: 1 for the outcome, 2 for the message, 3 for both.
    int bad = 0;
    if (outcome != CopyOutcome::Stopped) bad |= 1;
    if (BoxTexts() != std::vector<std::string>{StringMessage(3040, "")}) bad |= 2;
    return bad;
  });
  ASSERT_NE(status, 77) << "no write limit";
  EXPECT_EQ(status, 0);
  // The child wrote to the same disk, so the parent can check here that the old content survived
  // and that no partial file stands beside it.
  EXPECT_EQ(Slurp(root / "d/big.bin"), "old");
  EXPECT_EQ(Names(root / "d"), std::vector<std::string>{"big.bin"});

  // Cancel pressed while the copy runs: its message is taken between reads.
  static HWND cancelTarget = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_USER) copyAborted = 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  wc.lpszClassName = "CopyCancelTest";
  RegisterClass(&wc);
  cancelTarget = track(CreateWindow("CopyCancelTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr));
  // PostMessage only queues the message. It reaches the window procedure, which sets copyAborted,
  // when messages are next dispatched, and here that happens inside CopyDiskFile.
  PostMessage(cancelTarget, WM_USER, 0, 0);
  KxTestClearMessageBoxes();
  EXPECT_EQ(CopyDiskFile(window, cancelTarget, "C:\\WORK\\big.bin", "D:\\big.bin"), CopyOutcome::Stopped);
  EXPECT_EQ(Slurp(root / "d/big.bin"), "old");
  EXPECT_EQ(Names(root / "d"), std::vector<std::string>{"big.bin"});
  // A cancel is the user's own choice, so no box is shown, unlike the full disk above.
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  // The next copy starts afresh and goes through.
  EXPECT_EQ(CopyDiskFile(window, cancelTarget, "C:\\WORK\\big.bin", "D:\\big.bin"), CopyOutcome::Copied);
  EXPECT_EQ(Slurp(root / "d/big.bin"), big);
}

TEST_F(DiskOperations, ACopyKeepsModeTimesAndSpellingAndMakesMissingDirectories) {
  WriteFile(root / "c/WORK/MixedCase.Txt", 40'000, 1999, 7, 8, 9, 10);
  // The three permissions add up to 0400 + 0040 + 0100 = 0540, the value expected of the copy
  // below. No write bit is set, so the copy has to be filled although its final mode forbids
  // writing.
  fs::permissions(root / "c/WORK/MixedCase.Txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::owner_exec,
                  fs::perm_options::replace);
  struct Case {
    int answer;  // to "does not exist, create it?"
    CopyOutcome outcome;
  };
  // No has to come before Yes: the directory is then still missing and the question comes again.
  // The other way round, the second turn would ask nothing.
  for (Case c : {Case{IDNO, CopyOutcome::Stopped}, Case{IDYES, CopyOutcome::Copied}}) {
    KxTestClearMessageBoxes();
    // The answer is queued beforehand because the box comes up inside the call.
    KxTestQueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(TransferDiskFiles(window, 0, "C:\\WORK", {"MixedCase.Txt"}, "D:\\New\\Deeper", false),
              c.outcome == CopyOutcome::Copied ? 1u : 0u);
    // Two levels, New and Deeper, are missing, yet there is one question, with the whole path in
    // it.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(421, "D:\\New\\Deeper")});
  }
  fs::path copy = root / "d/New/Deeper/MixedCase.Txt";
  ASSERT_TRUE(fs::exists(copy));
  struct stat from, to;
  ASSERT_EQ(stat((root / "c/WORK/MixedCase.Txt").c_str(), &from), 0);
  ASSERT_EQ(stat(copy.c_str(), &to), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(to.st_mode & 0777, 0540u);
  EXPECT_EQ(to.st_mtime, from.st_mtime);
  EXPECT_EQ(to.st_size, 40'000);
}

// Inode numbers tell a rename from a copy followed by a delete, and the source is checked after
// each answer to the overwrite question.
TEST_F(DiskOperations, AMoveRenamesOrDeletesItsSourceOnlyOnceCopied) {
  struct Case {
    const char* what;
    std::string existing;  // in D: beforehand, empty for none
    int answer;            // to the overwrite question
    bool moved;
  };
  const Case cases[] = {
      {"new destination", "", 0, true},
      {"overwrite yes", "old", AnswerYes, true},
      {"overwrite no keeps both", "old", AnswerNo, false},
      {"overwrite cancel keeps both", "old", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "d");
    fs::create_directories(root / "d");
    // An earlier case may have moved the source away, so it is written anew each time.
    Put(root / "c/WORK/m.txt", "moving");
    if (!c.existing.empty()) Put(root / "d/m.txt", c.existing);
    struct stat before;
    ASSERT_EQ(stat((root / "c/WORK/m.txt").c_str(), &before), 0);
    std::vector<DialogStep> steps;
    // The question comes only when D: already holds the file, so a new destination gets no step.
    if (!c.existing.empty()) steps.push_back(Answer(c.answer ? c.answer : IDCANCEL));
    WithSteps([&] { TransferDiskFiles(window, 0, "C:\\WORK", {"m.txt"}, "D:\\", true); }, steps);
    EXPECT_EQ(fs::exists(root / "c/WORK/m.txt"), !c.moved);
    // A refused overwrite leaves "old" in D: and the source in place, so neither file is lost.
    EXPECT_EQ(Slurp(root / "d/m.txt"), c.moved ? "moving" : c.existing);
    if (c.existing.empty()) {
      // Within one file system the file itself moves.
      struct stat after;
      ASSERT_EQ(stat((root / "d/m.txt").c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }
  // A copy that cannot be made leaves the source, and says which file did not move.
  Put(root / "c/WORK/m.txt", "moving");
  // With a plain file of that name in the way, D:\blocker cannot serve as the target directory.
  Put(root / "d/blocker", "a file where a directory is wanted");
  KxTestClearMessageBoxes();
  EXPECT_EQ(TransferDiskFiles(window, 0, "C:\\WORK", {"m.txt"}, "D:\\blocker", true), 0u);
  EXPECT_EQ(Slurp(root / "c/WORK/m.txt"), "moving");
  ASSERT_FALSE(KxTestMessageBoxes().empty());
  // Only the last box is compared, so boxes shown before it by the failed copy do not matter.
  EXPECT_EQ(KxTestMessageBoxes().back().text, "Error: Couldn't Move C:\\WORK\\m.txt.");
}

TEST_F(DiskOperations, DeleteAsksForEachRowAndStopsAtDrivesAndTheParent) {
  struct Case {
    const char* what;
    // Directories stand in brackets as "[Tree]", the parent as "[..]" and drives as "[-d-]".
    std::vector<std::string> selected;  // on-disk names of the rows
    std::vector<int> answers;           // to each confirmation; 0 is Cancel
    // False means that a row was refused. No and Cancel are answers of the user and still give
    // true.
    bool result;
    std::vector<std::string> left;  // in C:\WORK afterwards
    std::string message;            // the one box shown, empty for none
  };
  const Case cases[] = {
      {"yes", {"a.TXT"}, {AnswerYes}, true, {"Tree", "b.txt"}, ""},
      {"no", {"a.TXT", "b.txt"}, {AnswerNo, AnswerYes}, true, {"Tree", "a.TXT"}, ""},
      {"yes to all holds for the batch", {"a.TXT", "b.txt"}, {AnswerYesToAll}, true, {"Tree"}, ""},
      {"cancel stops and is no failure", {"a.TXT", "b.txt"}, {0}, true, {"Tree", "a.TXT", "b.txt"}, ""},
      {"a tree", {"[Tree]"}, {AnswerYes}, true, {"a.TXT", "b.txt"}, ""},
      {"a tree kept", {"[Tree]"}, {AnswerNo}, true, {"Tree", "a.TXT", "b.txt"}, ""},
      // The parent row comes first in the pane, so nothing is deleted.
      {"parent first", {"[..]", "[Tree]", "a.TXT"}, {}, false, {"Tree", "a.TXT", "b.txt"}, StringMessage(3060, "")},
      {"drive", {"[-d-]", "a.TXT"}, {}, false, {"Tree", "a.TXT", "b.txt"}, StringMessage(3059, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWork();
    Select(c.selected);
    KxTestClearMessageBoxes();
    std::vector<DialogStep> steps;
    for (int answer : c.answers) steps.push_back(Answer(answer ? answer : IDCANCEL));
    // Starting from the opposite value makes the check fail if the call never runs.
    bool result = !c.result;
    WithSteps([&] { result = DeleteDirectorySelection(window); }, steps);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Names(root / "c/WORK"), c.left);
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // The pane shows what is left.
    EXPECT_EQ(slot().directoryFileCount, 4u + c.left.size());  // three drives and [..]
  }
}

// The tree holds what a simple walk could miss or trip over: dot files, a read-only file, nested
// directories and links that lead out of it.
TEST_F(DiskOperations, ATreeGoesWholeWithoutFollowingLinks) {
  Put(root / "outside/keep.txt", "keep");
  fs::path tree = root / "c/WORK/Tree";
  Put(tree / ".dotfile", "d");
  Put(tree / "ro.txt", "r");
  fs::permissions(tree / "ro.txt", fs::perms::owner_read, fs::perm_options::replace);
  Put(tree / "Nested/Deeper/n.txt", "n");
  Put(tree / "Nested/.hidden", "h");
  // Descending through this link would delete keep.txt outside the tree; only the link itself may
  // go.
  fs::create_directory_symlink(root / "outside", tree / "out");
  fs::create_symlink(root / "outside/keep.txt", tree / "Nested/file_link");
  ConfirmFlags = 0;
  Select({"[Tree]"});
  EXPECT_TRUE(DeleteDirectorySelection(window));
  // symlink_status looks at the name itself and does not follow a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(Names(root / "outside"), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(Slurp(root / "outside/keep.txt"), "keep");
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(DiskOperations, AFailedDeleteIsReported) {
  Put(root / "c/WORK/gone.txt", "g");
  Put(root / "c/WORK/Gone/x", "x");
  ConfirmFlags = 0;
  for (const char* row : {"gone.txt", "[Gone]"}) {
    SCOPED_TRACE(row);
    // Select lists the directory afresh, so it has to run before the entry is removed; afterwards
    // the row could not be found.
    Select({row});
    // Removed behind the pane's back: the listing is out of date.
    fs::remove_all(root / "c/WORK" / (row[0] == '[' ? "Gone" : "gone.txt"));
    KxTestClearMessageBoxes();
    EXPECT_FALSE(DeleteDirectorySelection(window));
    ASSERT_FALSE(KxTestMessageBoxes().empty());
  }
  // The boxes are cleared in each turn, so these are the ones of the last row, the directory. For
  // the file it is enough that some box came.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(3037, "")});
}

TEST_F(DiskOperations, RenameKeepsTheSpellingGivenAndRefusesWhatWouldLoseAFile) {
  struct Case {
    std::string from, to;
    bool renamed;
    std::vector<std::string> left;
    std::string message;
  };
  const Case cases[] = {
      {"a.txt", "New Name.TXT", true, {"New Name.TXT", "b.txt"}, ""},
      {"a.txt", "", false, {"a.txt", "b.txt"}, "You Must Enter A Filename."},
      {"a.txt", "b.txt", false, {"a.txt", "b.txt"}, "Error: Unable To Rename This File."},
      {"missing", "c.txt", false, {"a.txt", "b.txt"}, "Error: Unable To Rename This File."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The directory is rebuilt because a successful rename changes what the next case starts from.
    fs::remove_all(root / "c/WORK");
    Put(root / "c/WORK/a.txt", "a");
    Put(root / "c/WORK/b.txt", "b");
    KxTestClearMessageBoxes();
    EXPECT_EQ(RenameDiskEntry(window, "C:\\WORK", c.from, c.to), c.renamed);
    EXPECT_EQ(Names(root / "c/WORK"), c.left);
    // In the third case b.txt is the new name asked for. A plain rename on the host would replace
    // it silently, and its content would then be "a".
    EXPECT_EQ(Slurp(root / "c/WORK/b.txt"), "b");
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

// Only the pointer to the text is kept, so the string has to live until the step has run.
DialogStep Type(int id, const char* text) {
  return [id, text](HWND dialog) {
    SetDlgItemText(dialog, id, text);
    Press(dialog, IDOK);
  };
}

TEST_F(DiskOperations, TheFileCommandsActOnThePaneSelection) {
  struct Case {
    const char* what;
    void (*command)(HWND);
    std::vector<std::string> selected;
    std::vector<DialogStep> steps;
    std::vector<std::string> work, d;  // C:\WORK and D: afterwards
    std::string message;
  };
  const std::vector<std::string> both = {"Tree", "a.TXT", "b.txt"};
  // The numbers given to Type are the text fields of the dialogs: 238 for copy, 294 for move and
  // 235 for rename. An empty step list goes with a command that is refused before it asks
  // anything.
  const Case cases[] = {
      {"copy", CopyFilesCommand, {"a.TXT", "b.txt"}, {Type(238, "D:\\")}, both, {"a.TXT", "b.txt"}, ""},
      {"copy cancelled", CopyFilesCommand, {"a.TXT"}, {Answer(IDCANCEL)}, both, {}, ""},
      {"copy nothing selected", CopyFilesCommand, {}, {}, both, {}, StringMessage(3045, "")},
      {"copy a directory", CopyFilesCommand, {"a.TXT", "[Tree]"}, {}, both, {}, StringMessage(3055, "")},
      {"move", MoveFilesCommand, {"a.TXT"}, {Type(294, "D:\\")}, {"Tree", "b.txt"}, {"a.TXT"}, ""},
      {"move a directory", MoveFilesCommand, {"[Tree]"}, {}, both, {}, StringMessage(3055, "")},
      {"rename", RenameCommand, {"a.TXT"}, {Type(235, "Kept Case.Txt")}, {"Kept Case.Txt", "Tree", "b.txt"}, {}, ""},
      {"rename a directory", RenameCommand, {"[Tree]"}, {Type(235, "Grove")}, {"Grove", "a.TXT", "b.txt"}, {}, ""},
      {"rename a drive", RenameCommand, {"[-d-]"}, {}, both, {}, StringMessage(3070, "")},
      {"delete", DeleteFilesCommand, {"b.txt"}, {Answer(AnswerYes)}, {"Tree", "a.TXT"}, {}, ""},
      {"delete nothing selected", DeleteFilesCommand, {}, {}, both, {}, StringMessage(3045, "")},
  };
  // The commands are handed the frame window, so the directory window they work on is named
  // through this global. It is put back to 0 at the end.
  activeChild = window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWork();
    Select(c.selected);
    KxTestClearMessageBoxes();
    WithSteps([&] { c.command(frameWindow); }, c.steps);
    EXPECT_EQ(Names(root / "c/WORK"), c.work);
    EXPECT_EQ(Names(root / "d"), c.d);
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  activeChild = 0;
}

TEST_F(DiskOperations, ALongTargetIsUsedWholeAndOneTooLongIsRefusedWithItsTextKept) {
  std::string target = "D:";
  // Each turn adds 8 + 100 = 108 characters, so the target has 2 + 3 * 108 = 326 in all, more than
  // the classic Windows limit of 260.
  for (int i = 0; i < 3; ++i) target += "\\Level " + std::to_string(i) + std::string(100, 'v');
  ASSERT_GT(target.size(), 300u);
  const fs::path hostTarget = root / "d" / ("Level 0" + std::string(100, 'v')) / ("Level 1" + std::string(100, 'v')) /
                              ("Level 2" + std::string(100, 'v'));
  activeChild = window;
  MakeWork();
  // MakeWork empties D:, so the target directories have to be made after it.
  fs::create_directories(hostTarget);
  Select({"a.TXT"});
  WithSteps([&] { CopyFilesCommand(frameWindow); }, {Type(238, target.c_str())});
  Select({"b.txt"});
  // This target ends in a backslash and the one for the copy did not; both must mean the same
  // directory. The temporary string lives until the end of the whole statement, hence until the
  // step has used its pointer.
  WithSteps([&] { MoveFilesCommand(frameWindow); }, {Type(294, (target + "\\").c_str())});
  EXPECT_EQ(Names(hostTarget), (std::vector<std::string>{"a.TXT", "b.txt"}));
  EXPECT_EQ(Slurp(hostTarget / "a.TXT"), "a");
  EXPECT_EQ(Names(root / "c/WORK"), (std::vector<std::string>{"Tree", "a.TXT"}));
  EXPECT_TRUE(BoxTexts().empty());

  // Copy and move targets and a new name past what the system takes: the message, the dialog
  // still up with the text whole, nothing done until Cancel.
  const std::string tooLong = "D:\\" + std::string(4997, 'x');
  // "C:\WORK\" has 8 characters, so the renamed file's path comes to 5000. The target above
  // reaches the same length with 3 + 4997.
  const std::string newName(5000 - 8, 'r');
  struct Case {
    void (*command)(HWND);
    int field;
    std::string text;
  } cases[] = {{CopyFilesCommand, 238, tooLong}, {MoveFilesCommand, 294, tooLong}, {RenameCommand, 235, newName}};
  for (const Case& c : cases) {
    KxTestClearMessageBoxes();
    Select({"a.TXT"});
    std::string kept;
    // The first step types the text and presses OK. The second can run only because that OK did
    // not close the dialog, and it reads the field before cancelling.
    WithSteps([&] { c.command(frameWindow); }, {Type(c.field, c.text.c_str()), [&](HWND d) {
                                                 kept = ItemText(d, c.field);
                                                 Press(d, IDCANCEL);
                                               }});
    EXPECT_EQ(kept, c.text) << c.field;
    // The assertion is fatal because the next line reads the first box.
    ASSERT_EQ(BoxTexts().size(), 1u) << c.field;
    fixtures::ExpectPathTooLong(BoxTexts()[0], 5000);
    EXPECT_EQ(Names(root / "c/WORK"), (std::vector<std::string>{"Tree", "a.TXT"})) << c.field;
  }
  activeChild = 0;
}

}  // namespace
