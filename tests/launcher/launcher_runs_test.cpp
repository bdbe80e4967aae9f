// The launcher started as the program starts it, over the real arj, arc and lha.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "kx52/drivers/dos_run_files.h"
#include "launcher_fixture.h"
#include "tests/lzh_fixture.h"

namespace {

const std::string P = "C:\\KESTRIX";  // the program directory as the program spells it
// An empty value removes a variable, so a run with this map finds neither an X nor a Wayland
// display and cannot open a window.
const std::map<std::string, std::string> kNoDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// Member names of an ARJ archive, with their paths, from `arj v`.
std::set<std::string> ArjMembers(const fs::path& archive) {
  std::string out;
  LauncherTest::RunTool({"arj", "v", archive.string()}, archive.parent_path(), &out);
  std::set<std::string> names;
  std::istringstream lines(out);
  // A member line has three digits, `) ` and the name from the sixth character on; all other lines
  // of the listing are passed over. Names land in a set, so its size counts different names only.
  for (std::string l; std::getline(lines, l);) {
    // "001) Sub/three.txt"
    if (l.size() > 5 && isdigit(l[0]) && isdigit(l[1]) && isdigit(l[2]) && l.compare(3, 2, ") ") == 0)
      names.insert(l.substr(5));
  }
  return names;
}

// The text of one member, extracted by arj itself into a scratch directory.
std::string ArjMemberText(const fs::path& archive, const std::string& member, const fs::path& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  LauncherTest::RunTool({"arj", "e", archive.string(), member, "-y"}, scratch);
  // `arj e` drops the stored path, so the member is found under its last name part. The scratch
  // directory was emptied first, which keeps an earlier extraction from being read by mistake.
  return LauncherTest::ReadFile(scratch / fs::path(member).filename());
}

// Gives paths relative to `dir`, in a set that can be compared whole, so an unexpected file fails
// a test as surely as a missing one. Directories are not listed, so an empty one goes unnoticed.
std::set<std::string> FilesUnder(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// Asks the kernel for the children started by the parent's main thread and answers the first. It
// looks 500 times with 20 ms between, about ten seconds, because the launcher needs time to start
// its program. The answer is 0 when none appears, and callers must check for that before they pass
// it to `kill`.
pid_t ChildOf(pid_t parent) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    if (children >> child && child > 0) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The X window whose title contains `title`, waiting up to half a minute for it.
std::string FindWindow(const std::string& title) {
  std::string pattern;  // xdotool takes a regular expression
  // Every character with a meaning in a regular expression gets a backslash, so the `\` and `.` of
  // a DOS path match only themselves.
  for (char ch : title) {
    if (std::string_view("\\^$.|?*+()[]{}").find(ch) != std::string_view::npos) pattern += '\\';
    pattern += ch;
  }
  for (int i = 0; i < 300; ++i) {
    std::string id;
    // A failing search only means that the window is not there yet. When several windows match,
    // the first line of the output is taken.
    if (LauncherTest::RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern}, "/", &id) == 0 && !id.empty())
      return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Types `keys` into the window (focus first: xterm ignores synthetic events sent to it directly).
void TypeInto(const std::string& window, const std::string& text) {
  LauncherTest::RunTool({"xdotool", "windowfocus", "--sync", window}, "/");
  LauncherTest::RunTool({"xdotool", "type", "--delay", "20", text}, "/");
}

}  // namespace

// Gives each test a fresh archive of three members, one in upper case, one in lower case and one
// in a subdirectory, so that both case and path handling show in the results. The short helpers
// give the DOS spellings of the archive, the temp directory and the list file for use in commands.
class LauncherRuns : public LauncherTest {
 protected:
  void SetUp() override {
    // Has to come first, because it prepares the directories the rest writes into.
    LauncherTest::SetUp();
    WriteFile(work_ / "ONE.TXT", "one\n");
    WriteFile(work_ / "two.txt", "two\n");
    fs::create_directories(work_ / "Sub");
    WriteFile(work_ / "Sub" / "three.txt", "three\n");
    archive_ = work_ / "Test.arj";
    RunTool({"arj", "a", archive_.string(), "ONE.TXT", "two.txt", "Sub/three.txt"}, work_);
    // If arj is missing or fails, the test stops here, before its body runs against an archive
    // that is not there.
    ASSERT_EQ(ArjMembers(archive_).size(), 3u);
  }
  std::string A() { return Dos(archive_); }
  // Ends in a backslash, so it can follow `-w` directly or stand as an output directory.
  std::string T() { return Dos(temp_) + "\\"; }
  std::string L() { return Dos(list_); }
  fs::path archive_;
};

// The cases share one archive and run in the order given, each building on the last. `add` makes
// the archive anew, `delete` takes `two.txt` out, and `freshen` and `update` work on what is left.
// A case moved or left out can change what later ones find.
TEST_F(LauncherRuns, ArjCommandsInTheBackground) {
  fs::path out = root_ / "Out";
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string command;
    fs::path cwd;
    std::function<void()> check;
  } cases[] = {
      // Files come in any case; they are stored as spelt on disk.
      {"add", [&] { fs::remove(archive_); WriteList({"one.txt", "TWO.TXT", "SUB\\*.*"}); },
       P + "\\ARJ A " + A() + " !" + L() + " -r -s1 -m1 -jm -w" + T(), work_,
       [&] { EXPECT_EQ(ArjMembers(archive_), (std::set<std::string>{"ONE.TXT", "two.txt", "Sub/three.txt"})); }},
      {"extract X", [&] { WriteList({"*.*"}); fs::create_directories(out); },
       P + "\\ARJ X " + A() + " -jyo -va  !" + L(), out,
       [&] { EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"ONE.TXT", "two.txt", "Sub/three.txt"})); }},
      // Members come as the program shows them: lower case, '\\' separators.
      {"extract E", [&] { WriteList({"sub\\three.txt", "one.txt"}); fs::remove_all(out); fs::create_directories(out); },
       P + "\\ARJ E " + A() + " -jyo  !" + L(), out,
       [&] { EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"three.txt", "ONE.TXT"})); }},
      {"open a member", [&] { fs::remove_all(out); fs::create_directories(out); },
       P + "\\ARJ E " + A() + " sub\\three.txt " + Dos(out) + "\\ -jyo -p", work_,
       [&] { EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"three.txt"})); }},
      {"delete", [&] { WriteList({"two.txt"}); },
       P + "\\ARJ D " + A() + " !" + L() + " -w" + T() + " -k", work_,
       [&] { EXPECT_EQ(ArjMembers(archive_), (std::set<std::string>{"ONE.TXT", "Sub/three.txt"})); }},
      {"freshen", [&] { WriteFile(work_ / "ONE.TXT", "one, renewed\n"); fs::last_write_time(work_ / "ONE.TXT", fs::file_time_type::clock::now() + std::chrono::hours(1)); },
       P + "\\ARJ F " + A() + " -s1 -w" + T(), work_,
       [&] { EXPECT_EQ(ArjMemberText(archive_, "ONE.TXT", root_ / "scratch"), "one, renewed\n"); }},
      {"update", [&] { WriteFile(work_ / "FOUR.TXT", "four\n"); },
       P + "\\ARJ U " + A() + " -w" + T(), work_,
       [&] { EXPECT_TRUE(ArjMembers(archive_).count("FOUR.TXT")); }},
      {"join", [&] {
         // The two parts are packed by arj directly, so only the join itself goes through the
         // launcher.
         RunTool({"arj", "a", "Part1.arj", "ONE.TXT"}, work_);
         RunTool({"arj", "a", "Part2.arj", "two.txt"}, work_);
         WriteList({"Part1.arj", "Part2.arj"}); },
       P + "\\ARJ J JOINED.ARJ !" + L(), work_,
       [&] { EXPECT_EQ(ArjMembers(work_ / "JOINED.ARJ"), (std::set<std::string>{"ONE.TXT", "two.txt"})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    EXPECT_EQ(Run(c.command, {"-B"}, c.cwd, kNoDisplay), 0) << Log();
    c.check();
    EXPECT_NE(Log().find("ARJ finished."), std::string::npos) << Log();
    // The whole content of the temp directory is compared, so a leftover list copy, response file
    // or `cmndargs` would show. `kx5files` is there even for cases without a list, because the
    // first case wrote it. The status must still be there too, so this check comes before the one
    // that takes it.
    EXPECT_EQ(FilesUnder(temp_), (std::set<std::string>{"kx5files", "kx5status", "kxkbdtrp.log"}))
        << "rewritten copies are removed";
    // Taking the status also removes it, so the next case cannot pass on this one's value.
    EXPECT_EQ(TakeRunStatus(Dos(temp_)), 0) << "the exit status is left for the program";
  }
}

// The directory already holds a `three.txt` from an earlier opening. Success must replace it, and
// failure must remove it, or the program would open the old text as if it were the member asked
// for.
TEST_F(LauncherRuns, OpeningAMemberNeverShowsAnOldCopy) {
  WriteFile(work_ / "Broken.arj", "this is no archive");
  struct Case {
    std::string name, archive;
    bool extracted;
  } cases[] = {
      {"extracted", A(), true},
      {"failed", Dos(work_) + "\\BROKEN.ARJ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(temp_ / "three.txt", "an old copy\n");
    // The exit code is not compared, since one of the cases is meant to fail; the file alone
    // decides.
    Run(P + "\\ARJ E " + c.archive + " sub\\three.txt " + T() + " -jyo -p", {"-T", "-B"}, temp_, kNoDisplay);
    if (c.extracted)
      EXPECT_EQ(ReadFile(temp_ / "three.txt"), "three\n") << Log();
    else
      EXPECT_FALSE(fs::exists(temp_ / "three.txt")) << Log();
  }
}

// Arj itself confirms the result: the archive passes its test with the password and fails without
// it, so the switch did reach arj although the log does not show it.
TEST_F(LauncherRuns, ArjPasswordIsUsedButNotShown) {
  WriteList({"ONE.TXT"});
  fs::path locked = work_ / "Locked.arj";
  ASSERT_EQ(Run(P + "\\ARJ A " + Dos(locked) + " !" + L() + " -w" + T() + " -gsesame", {"-B"}, work_, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(RunTool({"arj", "t", locked.string(), "-gsesame"}, work_), 0);
  EXPECT_NE(RunTool({"arj", "t", locked.string()}, work_), 0) << "the archive is garbled";
  EXPECT_EQ(Log().find("sesame"), std::string::npos) << Log();
}

// Both commands name the archive in upper case while the disk has `Old.arc` and `Old.lzh`. The ARC
// command has no command letter, so the launcher must supply the one for extraction and run arc
// inside the output directory.
TEST_F(LauncherRuns, ArcAndLzhExtractionIntoADirectory) {
  RunTool({"arc", "a", "Old.arc", "ONE.TXT", "two.txt"}, work_);
  // The common lha package lhasa only unpacks, so this archive comes from the test's own writer.
  kxtest::WriteLzh(work_ / "Old.lzh", {{"Alpha.txt", "alpha\n"}, {"Beta.txt", "beta\n"}});
  fs::path arcOut = temp_ / "tmp41720", lzhOut = root_ / "LzhOut";
  fs::create_directories(arcOut);
  fs::create_directories(lzhOut);
  EXPECT_EQ(Run("C:\\ARC\\ARC.EXE " + Dos(work_) + "\\OLD.ARC " + Dos(arcOut) + "\\", {"-B"}, temp_, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(FilesUnder(arcOut), (std::set<std::string>{"ONE.TXT", "two.txt"}));
  EXPECT_EQ(ReadFile(arcOut / "two.txt"), "two\n");
  EXPECT_EQ(Run("C:\\LZH\\LHA.EXE e " + Dos(work_) + "\\OLD.LZH " + Dos(lzhOut) + "\\", {"-B"}, work_, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(FilesUnder(lzhOut), (std::set<std::string>{"Alpha.txt", "Beta.txt"}));
  EXPECT_EQ(ReadFile(lzhOut / "Beta.txt"), "beta\n");
}

TEST_F(LauncherRuns, ScannerGetsDrivesAndDirectories) {
  fs::path scanner = work_ / "scan.sh", seen = root_ / "seen";
  WriteFile(scanner, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + seen.string() + "\n");
  fs::permissions(scanner, fs::perms::owner_all);
  // `-V` makes this a scan, which is why `C:` arrives as `/` and the `\*.*` of the next command
  // disappears.
  EXPECT_EQ(Run(Dos(scanner) + " C:", {"-V"}, work_, kNoDisplay), 0) << Log();
  EXPECT_EQ(Run(Dos(scanner) + " " + Dos(work_) + "\\*.*", {"-V"}, work_, kNoDisplay), 0) << Log();
  EXPECT_EQ(ReadFile(seen), "/\n" + work_.string() + "\n");
}

// Covers three bad ends: a program that is not found, one that fails, and one killed by a signal.
// In each case the waiting program must see `cmndargs` go, and the log must give the reason.
TEST_F(LauncherRuns, EveryEndRemovesCmndargsAndSaysWhy) {
  WriteFile(work_ / "Broken.arj", "this is no archive");
  struct Case {
    std::string name, command, message;
  } cases[] = {
      {"missing", P + "\\NOSUCHPROG x", "NOSUCHPROG cannot be found"},
      {"failing", P + "\\ARJ T " + Dos(work_) + "\\BROKEN.ARJ", "ARJ failed: it ended with exit code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int code = Run(c.command, {"-B"}, work_, kNoDisplay);
    EXPECT_NE(code, 0);
    // The status file holds the same number as the launcher's own exit code, even when no program
    // could be started.
    EXPECT_EQ(TakeRunStatus(Dos(temp_)), code) << "the program reads how the run ended";
    EXPECT_NE(Log().find(c.message), std::string::npos) << Log();
  }

  // There is no such DOS directory, so the name falls through to the host's `sleep` on PATH, which
  // leaves plenty of time to find the child and end it.
  WriteCommand("C:\\BIN\\SLEEP 60");
  pid_t launcher = StartLauncher({"-B"}, work_, kNoDisplay);
  pid_t child = ChildOf(launcher);
  // This has to stop the test: `kill` with process 0 would signal the test's whole process group.
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  EXPECT_TRUE(WaitForCommandFileGone());
  WaitLauncher(launcher);
  EXPECT_NE(Log().find("SLEEP was ended by signal 9"), std::string::npos) << Log();
  // A death by signal is reported in the way of the shells, as 128 plus the signal number, here
  // 128 + 9 = 137.
  EXPECT_EQ(TakeRunStatus(Dos(temp_)), 128 + SIGKILL);
}

// SIGKILL is in the list because it cannot be caught: the launcher gets no chance to tidy up, and
// still its program has to end and the wait for it has to stop.
TEST_F(LauncherRuns, AStoppedLauncherEndsItsProgram) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(sig);
    WriteCommand("C:\\BIN\\SLEEP 60");
    pid_t launcher = StartLauncher({"-B"}, work_, kNoDisplay);
    pid_t child = ChildOf(launcher);
    ASSERT_GT(child, 0);
    // With no time allowed for starting, this can only be true because the launcher holds its lock
    // on `cmndargs`.
    EXPECT_TRUE(DosRunPending(Dos(temp_), std::chrono::milliseconds(0)));
    kill(launcher, sig);
    WaitLauncher(launcher);
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // counts as existing until it is reaped, so the loop allows about five seconds (250 times 20
    // ms).
    for (int i = 0; i < 250 && kill(child, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(kill(child, 0), 0) << "the program does not outlive its launcher";
    // However the launcher ended, the program's wait ends.
    EXPECT_FALSE(DosRunPending(Dos(temp_), std::chrono::milliseconds(0)));
    // After SIGKILL it is the DosRunPending call just above that removes the file, so the two
    // checks must stay in this order.
    EXPECT_FALSE(fs::exists(temp_ / "cmndargs"));
  }
  EXPECT_NE(Log().size(), 0u);
}

// Adds an X display of the test's own to the archive and files, so that runs without `-B` can open
// a window and be typed into.
class ShownRuns : public LauncherRuns {
 protected:
  void SetUp() override {
    LauncherRuns::SetUp();
    ASSERT_TRUE(StartPrivateDisplay()) << "Xvfb is needed (package xvfb)";
  }
};

// No key is sent, so the run can only come to its end if the window closes by itself after a
// success.
TEST_F(ShownRuns, TestRunsInATerminalAndCloses) {
  EXPECT_EQ(Run(P + "\\ARJ T " + A() + " -va -w" + T(), {}, work_), 0) << Log();
  EXPECT_EQ(Log().find("runs without one"), std::string::npos) << "it ran in a window: " << Log();
  EXPECT_EQ(TakeRunStatus(Dos(temp_)), 0);
}

// Arj asks its question in the terminal, so these runs are taken apart: start, find the window,
// type, and only then wait. The comment case goes first and leaves the names alone, while the
// rename changes the archive for good.
TEST_F(ShownRuns, UserAnswersArjInItsWindow) {
  struct Case {
    std::string name, command, typed;
    std::function<void()> check;
  } cases[] = {
      {"comment", P + "\\ARJ C -z " + A() + " -s1 -w" + T(), "Made by a test\n\n",
       [&] {
         std::string listing;
         RunTool({"arj", "l", archive_.string()}, work_, &listing);
         EXPECT_NE(listing.find("Made by a test"), std::string::npos) << listing;
       }},
      {"rename", P + "\\ARJ N " + A() + " -s1 -w" + T() + " !" + L(), "RENAMED.TXT\n",
       [&] { EXPECT_EQ(ArjMembers(archive_), (std::set<std::string>{"RENAMED.TXT", "two.txt", "Sub/three.txt"})); }},
  };
  WriteList({"one.txt"});  // as the archive pane shows ONE.TXT
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteCommand(c.command);
    pid_t launcher = StartLauncher({}, work_);
    // The first 20 characters of the command are enough to tell the windows apart; for the comment
    // case that is `C:\KESTRIX\ARJ C -z ` with its last blank.
    std::string window = FindWindow(c.command.substr(0, 20));
    ASSERT_FALSE(window.empty());
    TypeInto(window, c.typed);
    EXPECT_TRUE(WaitForCommandFileGone());
    int status = WaitLauncher(launcher);
    // WaitLauncher gives the raw status of `waitpid`, so it has to be taken apart before the exit
    // code can be compared.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    c.check();
  }
}

// A failure opens a window even for a run with `-B`. The order of events is what counts:
// `cmndargs` goes and the status is written first, so the program can carry on, and only then does
// the launcher wait for a key.
TEST_F(ShownRuns, AFailureStaysOnScreenUntilAKey) {
  WriteFile(work_ / "Broken.arj", "this is no archive");
  std::string command = P + "\\ARJ T " + Dos(work_) + "\\BROKEN.ARJ";
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "-B" : "shown");
    WriteCommand(command);
    pid_t launcher = StartLauncher(background ? std::vector<std::string>{"-B"} : std::vector<std::string>{}, work_);
    EXPECT_TRUE(WaitForCommandFileGone()) << "the program goes on while the message is shown";
    // Taken while the window is still open, which shows that the report does not depend on the
    // user's key.
    std::optional<int> reported = TakeRunStatus(Dos(temp_));
    EXPECT_TRUE(reported && *reported != 0) << "the failure is reported before the window waits";
    std::string window = FindWindow(command);
    ASSERT_FALSE(window.empty()) << Log();
    // With WNOHANG the answer 0 means that the launcher is still running. It is not reaped by this
    // call, so WaitLauncher can still collect it below.
    EXPECT_EQ(waitpid(launcher, nullptr, WNOHANG), 0) << "the window waits for a key";
    TypeInto(window, " ");
    int status = WaitLauncher(launcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    // The status was already taken above, so one found here would have been written again after
    // the key.
    EXPECT_EQ(TakeRunStatus(Dos(temp_)), std::nullopt) << "nothing is reported twice";
    EXPECT_NE(Log().find("ARJ failed"), std::string::npos) << Log();
  }
}

TEST_F(LauncherRuns, ArgumentsCannotSplitIntoSwitches) {
  // A name holding line breaks would become the switches -d (delete what was added) and -y.
  std::string before = ReadFile(work_ / "ONE.TXT");
  fs::path archive = work_ / "Split.arj";
  // Arguments for arj go into a response file one to a line, where this single name would turn
  // into three. The launcher must refuse the command, which shows as an exit code other than 0.
  EXPECT_NE(Run(P + "\\ARJ A " + Dos(archive) + " \"ONE.TXT\n-d\n-y\" -gsesame", {"-B"}, work_, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(ReadFile(work_ / "ONE.TXT"), before) << "no file is deleted";
  EXPECT_NE(Log().find("line break"), std::string::npos) << Log();
}

TEST_F(LauncherRuns, ExtractionKeepsArjPathSafety) {
  // A member stored with its full path: -jf would write it there on extraction.
  fs::path victim = root_ / "victim" / "abs.txt";
  fs::create_directories(victim.parent_path());
  WriteFile(victim, "abs\n");
  RunTool({"arj", "a", "-jf", (work_ / "Full.arj").string(), victim.string()}, work_);
  ASSERT_TRUE(fs::exists(work_ / "Full.arj"));
  // The file is removed once it is packed, so if it exists again later, an extraction must have
  // written it.
  fs::remove(victim);
  fs::path target = root_ / "Target";
  fs::create_directories(target);
  // The switches come in both cases and with a digit behind. Each is left out and the run goes on
  // without it, so the exit code is still 0. `-y` answers arj's questions, as the later rounds
  // meet the file that the first one extracted.
  for (const char* sw : {"-jf", "-JF1", "-jw" }) {
    SCOPED_TRACE(sw);
    EXPECT_EQ(Run(P + "\\ARJ X " + Dos(work_ / "Full.arj") + " " + Dos(target) + "\\ " + sw + " -y", {"-B"}, work_,
                  kNoDisplay),
              0)
        << Log();
    EXPECT_FALSE(fs::exists(victim)) << "nothing is written at the stored absolute path";
    EXPECT_NE(Log().find(std::string("The switch ") + sw + " was left out"), std::string::npos) << Log();
  }
  // Without this check the loop would also pass if arj had extracted nothing at all.
  EXPECT_FALSE(FilesUnder(target).empty()) << "the member lands inside the target";
}

// The link stands at the log's name before the launcher starts. The archive named does not exist,
// but the outcome of the run does not matter here, only that the attempt to log leaves both the
// link and its target alone.
TEST_F(LauncherRuns, TheLogIsNeverWrittenThroughALink) {
  fs::path victim = root_ / "victim.txt";
  WriteFile(victim, "keep me\n");
  fs::create_symlink(victim, temp_ / "kxkbdtrp.log");
  Run(P + "\\ARJ L " + Dos(work_ / "Missing.arj"), {"-B"}, work_, kNoDisplay);
  EXPECT_EQ(ReadFile(victim), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(temp_ / "kxkbdtrp.log")) << "the link is neither followed nor replaced";
}

// A name is tried as an exact member first, then in another case if just one member fits, and as a
// pattern only when no member has it in any case. This matters on a host where `*` may be part of
// a file name and where two names may differ in case alone.
TEST_F(LauncherRuns, ArjMemberNamesAddressTheirMembersExactly) {
  fs::path src = root_ / "exact";
  fs::create_directories(src / "sub");
  // As a pattern, `a*b.txt` would also match `axxb.txt`, so extracting one file shows that the
  // star was taken literally. `Readme.txt` and `README.TXT` side by side make `readme.txt`
  // ambiguous.
  for (const char* name : {"a*b.txt", "axxb.txt", "sub/axxb.txt", "Readme.txt", "README.TXT", "sub/Readme.txt"})
    WriteFile(src / name, name);
  fs::path archive = work_ / "Exact.arj";
  RunTool({"arj", "a", "-r", archive.string(), "*"}, src);
  // All six must be stored, including the pair that differs only in case, or the cases below would
  // prove nothing.
  ASSERT_EQ(ArjMembers(archive).size(), 6u);
  struct Case {
    const char* name;  // as the program writes it
    std::set<std::string> extracted;
  };
  const Case cases[] = {
      {"a*b.txt", {"a*b.txt"}},                // the literal member, not a pattern
      {"axxb.txt", {"axxb.txt"}},              // not sub/axxb.txt as well
      {"Readme.txt", {"Readme.txt"}},          // exact case first
      {"README.TXT", {"README.TXT"}},
      {"sub\\readme.txt", {"sub/Readme.txt"}}, // another case when only one member has the name
      {"readme.txt", {}},                      // two members in other cases: neither is taken
      {"a?x*.txt", {"axxb.txt", "sub/axxb.txt"}},  // no member of that name: a pattern
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path out = root_ / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    // The exit code is left unchecked because one case is meant to extract nothing; the files in
    // the emptied directory are the whole result.
    Run(P + "\\ARJ X " + Dos(archive) + " " + c.name + " " + Dos(out) + "\\ -y", {"-B"}, work_, kNoDisplay);
    EXPECT_EQ(FilesUnder(out), c.extracted) << Log();
  }
}

TEST_F(LauncherRuns, TheLogWindowShowsNoControlCharacters) {
  // What arj printed about a member named with an escape code reaches the failure window harmless.
  WriteFile(temp_ / "shown.log", "Extracting red\x1b[2J.txt\r\nsecond line\n");
  std::string out;
  // Starts the launcher's program in its message mode, without a window, so that what the window
  // would show can be captured.
  RunTool({std::string(KX_BIN_DIR) + "/kxkbdtrp.exe", "--show-message", (temp_ / "shown.log").string()}, work_, &out);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  // `rfind` from position 0 asks whether the output begins with this text; what follows it is not
  // compared. The escape character has become `_` and CR LF a plain LF, while the rest of the
  // sequence stays as harmless text.
  EXPECT_EQ(out.rfind("Extracting red_[2J.txt\nsecond line\n", 0), 0u) << out;
}

TEST_F(LauncherRuns, AStoppedLauncherLeavesNoExtractionHalfDone) {
  // A member inflated in pieces, and the file it would replace.
  WriteFile(work_ / "big.py", "import zipfile\nz=zipfile.ZipFile('Big.zip','w',zipfile.ZIP_DEFLATED)\n"
                              "z.writestr('big.txt', b'kestrel archive window ' * (7 << 20))\nz.close()\n");
  // The text is 23 bytes repeated 7 × 2^20 times, 161 MiB unpacked, so the extraction lasts long
  // enough to be interrupted midway.
  ASSERT_EQ(RunTool({"python3", "big.py"}, work_), 0);
  fs::path target = root_ / "Target";
  fs::create_directories(target);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    // Written again for each signal, so every round starts with a whole old file that the
    // extraction would replace.
    WriteFile(target / "big.txt", "the old file\n");
    WriteCommand(P + "\\pkunzip -o " + Dos(work_ / "Big.zip") + " " + Dos(target) + "\\");
    pid_t launcher = StartLauncher({"-B"}, work_, kNoDisplay);
    pid_t engine = ChildOf(launcher);
    ASSERT_GT(engine, 0);
    // Until the engine holds the unnamed file it extracts into.
    auto writing = [&] {
      // With an error code, a process or descriptor that has just gone gives an empty result
      // instead of an exception.
      std::error_code ec;
      // Linux shows a file opened without a name as its directory, `/#` and a number, so a link
      // that starts with the target and `/#` means that the extraction has begun.
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(engine) + "/fd", ec))
        if (fs::read_symlink(fd.path(), ec).string().rfind(target.string() + "/#", 0) == 0) return true;
      return false;
    };
    // Looks up to 20000 times with half a millisecond between, at least ten seconds in all, and
    // gives up early if the engine has already ended.
    for (int i = 0; i < 20000 && !writing() && kill(engine, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    kill(launcher, sig);
    WaitLauncher(launcher);
    // The files may only be judged once the engine is gone, since until then it could still be
    // writing.
    for (int i = 0; i < 250 && kill(engine, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The old text must be there in full: the new file takes the name only when it is complete.
    EXPECT_EQ(ReadFile(target / "big.txt"), "the old file\n") << Log();
    EXPECT_EQ(FilesUnder(target), (std::set<std::string>{"big.txt"})) << "no temporary file is left";
  }
}

namespace {

const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// A scan in a terminal window: the window always waits for a key and says what clamscan's exit
// code means. The terminal here records what the window shows and answers the key itself.
TEST_F(LauncherRuns, AScansWindowAlwaysWaitsForAKeyAndReadsTheScannersExit) {
  fs::create_directories(work_ / "dirty" / "sub");
  fs::create_directories(work_ / "clean");
  WriteFile(work_ / "dirty" / "sub" / "eicar.com", kEicar);
  WriteFile(work_ / "clean" / "readme.txt", "nothing here\n");
  std::string out;
  // The signature file is made here from the sample itself and is the only one the scan loads, so
  // no installed virus database is needed. The signature is named after the file, and clamscan
  // adds `.UNOFFICIAL` to signatures that are not its publisher's own.
  ASSERT_EQ(RunTool({"sh", "-c", "sigtool --md5 dirty/sub/eicar.com > test.hdb"}, work_, &out), 0) << out;
  fs::path terminal = root_ / "terminal", transcript = root_ / "transcript";
  // -T TITLE -e PROGRAM ARGS...
  WriteFile(terminal, "#!/bin/sh\nshift 3\nprintf k | \"$@\" > '" + transcript.string() + "' 2>&1\n");
  // The script drops the three words up to `-e` and runs the rest with one `k` as its input, so a
  // wait for a key ends at once and all that was shown lands in the transcript.
  fs::permissions(terminal, fs::perms::owner_all);
  // DISPLAY only has to be set for the launcher to choose a window. The script named by
  // KX_TERMINAL never connects to it.
  const std::map<std::string, std::string> env{{"DISPLAY", ":99"}, {"KX_TERMINAL", terminal.string()}};
  const std::string scanner = "clamscan -r -d " + (work_ / "test.hdb").string() + " ";
  // The exit codes are clamscan's own, passed on by the launcher: 1 for infected files, 0 for
  // none. The last case runs the same scanner without `-V`, so it gets neither the explanation nor
  // the wait for a key.
  struct Case {
    const char* name;
    std::string target;
    bool scan;
    int exit;
    std::vector<std::string> shown, notShown;
  } cases[] = {
      {"infected", Dos(work_ / "dirty") + "\\*.*", true, 1,
       {(work_ / "dirty/sub/eicar.com").string() + ": eicar.com.UNOFFICIAL FOUND", "clamscan: infected files found.",
        "Press a key"},
       {}},
      {"clean", Dos(work_ / "clean") + "\\*.*", true, 0, {"clamscan: no infected files found.", "Press a key"}, {}},
      {"clean, not as a scanner", Dos(work_ / "clean"), false, 0, {"Infected files: 0"}, {"Press a key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed before each run, so a launcher that opened no terminal cannot pass on the transcript
    // of the case before.
    fs::remove(transcript);
    EXPECT_EQ(Run(scanner + c.target, c.scan ? std::vector<std::string>{"-V"} : std::vector<std::string>{}, work_,
                  env),
              c.exit)
        << Log();
    std::string shown = ReadFile(transcript);
    for (const std::string& text : c.shown) EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    for (const std::string& text : c.notShown) EXPECT_EQ(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
}

}  // namespace
