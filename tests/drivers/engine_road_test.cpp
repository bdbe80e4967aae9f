// The road to the engines: the texts each route receives, the launcher's command line, the files
// of a DOS run and every way a run can fail to start or end.
#include "kx52/drivers/engine_invocation.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engines/commands/command_line.h"
#include "kx52/core/frame.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/command_words.h"
#include "kx52/drivers/dos_run_files.h"
#include "kx52/drivers/engine_host.h"
#include "kx52/windows/command_history.h"
#include "platform/testing.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

// Each of these three paths holds a blank, so an item that lost its quotes on the way would split
// in two and the comparisons of whole items would fail. kTempSlash also ends in a backslash, which
// puts a backslash right before the closing quote in the expected texts.
constexpr char kArchive[] = "C:\\MY FILES\\OLD ONE.ZIP";
constexpr char kTempSlash[] = "C:\\KX 52\\KX5TEMP\\";
constexpr char kList[] = "C:\\KX 52\\KX5TEMP\\kx5files";

// Replaces the first "%s" only. The format must contain one: without it find gives npos and
// replace throws std::out_of_range.
std::string Format(const char* format, const std::string& argument) {
  std::string text(format);
  text.replace(text.find("%s"), 2, argument);
  return text;
}

// The permission bits in octal without a leading zero, such as "600". lstat does not follow links,
// so a link would show its own mode and not that of its target.
std::string Mode(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  char text[8];
  snprintf(text, sizeof text, "%o", st.st_mode & 0777);
  return text;
}

// A piece of a template: a switch ('s'), an operand after its lead ('o') or a password ('p').
struct Piece {
  char kind;
  const char* lead;
  // Stays empty for a switch, where Compose passes on the lead alone.
  std::string value;
};

// Builds a command on `route` by appending the pieces in the order given. A refused piece records
// a failure but does not stop the loop, so the caller still gets the text made of the others.
EngineCommand Compose(EngineRoute route, const char* program, const std::vector<Piece>& pieces) {
  EngineCommand command = StartEngineCommand(route, program);
  for (const Piece& p : pieces) {
    bool carried = true;
    // AppendSwitch gives no answer to check, so `carried` stays true for a switch. A kind other
    // than 's' and 'o' is taken for a password.
    if (p.kind == 's') AppendSwitch(command, p.lead);
    else if (p.kind == 'o') carried = AppendOperand(command, p.lead, p.value);
    else carried = AppendPassword(command, p.lead, p.value);
    EXPECT_TRUE(carried) << p.lead << p.value;
  }
  return command;
}

class Road : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    window = Open("");
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on an
    // open window.
    ASSERT_NE(window, 0);
  }
  HWND window = 0;
};

// Each template is checked twice: as the text Compose builds, and as the text the recording engine
// says it received, which is then split back into items. The second check shows that quoting and
// splitting are each other's inverse for these values.
TEST_F(Road, EveryTemplateReachesTheInternalEngineWithTwoBlanksAndWholeItems) {
  const std::string A = kArchive, T = kTempSlash, L = kList;
  struct Case {
    const char* name;
    const char* entry;
    std::vector<Piece> pieces;
    std::string text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"add or move", "zip",
       {{'s', " -a", ""}, {'s', " -ex", ""}, {'s', " -rp", ""}, {'s', " -P", ""}, {'o', " -b", T}, {'o', " ", A},
        {'o', " @", L}, {'s', " -q", ""}},
       R"(  -a  -ex  -rp  -P  -b"C:\KX 52\KX5TEMP\"  "C:\MY FILES\OLD ONE.ZIP"  @"C:\KX 52\KX5TEMP\kx5files"  -q)",
       {"-a", "-ex", "-rp", "-P", "-b" + T, A, "@" + L, "-q"}},
      {"freshen", "zip",
       {{'s', " -f", ""}, {'o', " ", A}, {'s', " -ex", ""}, {'s', " -w", ""}, {'s', " -k", ""}, {'o', " -b", T},
        {'s', " -q", ""}},
       R"(  -f  "C:\MY FILES\OLD ONE.ZIP"  -ex  -w  -k  -b"C:\KX 52\KX5TEMP\"  -q)",
       {"-f", A, "-ex", "-w", "-k", "-b" + T, "-q"}},
      {"extract", "unzip",
       {{'o', " ", A}, {'s', " -d", ""}, {'s', " -o", ""}, {'s', " -en", ""}, {'s', " -er", ""}, {'s', " -$", ""},
        {'o', " @", L}, {'s', " -q", ""}},
       R"(  "C:\MY FILES\OLD ONE.ZIP"  -d  -o  -en  -er  -$  @"C:\KX 52\KX5TEMP\kx5files"  -q)",
       {A, "-d", "-o", "-en", "-er", "-$", "@" + L, "-q"}},
      {"open a member", "unzip",
       {{'o', " ", A}, {'o', " ", "SUB\\READ ME.TXT"}, {'s', " -o", ""}, {'o', " ", T}, {'s', " -q", ""}},
       R"(  "C:\MY FILES\OLD ONE.ZIP"  "SUB\READ ME.TXT"  -o  "C:\KX 52\KX5TEMP\"  -q)",
       {A, "SUB\\READ ME.TXT", "-o", T, "-q"}},
      {"run a member", "unzip",
       {{'o', " ", A}, {'o', " ", "SETUP.EXE"}, {'o', " ", "*.DLL"}, {'o', " ", "*.OVL"}, {'s', " -o", ""},
        {'s', " -)", ""}},
       R"(  "C:\MY FILES\OLD ONE.ZIP"  SETUP.EXE  *.DLL  *.OVL  -o  -))",
       {A, "SETUP.EXE", "*.DLL", "*.OVL", "-o", "-)"}},
      {"delete", "zip",
       {{'s', " -d", ""}, {'o', " ", A}, {'o', " @", L}, {'o', " -b", T}, {'s', " -q", ""}},
       R"(  -d  "C:\MY FILES\OLD ONE.ZIP"  @"C:\KX 52\KX5TEMP\kx5files"  -b"C:\KX 52\KX5TEMP\"  -q)",
       {"-d", A, "@" + L, "-b" + T, "-q"}},
      {"test", "unzip", {{'s', " -t", ""}, {'o', " ", A}, {'s', " -q", ""}},
       R"(  -t  "C:\MY FILES\OLD ONE.ZIP"  -q)", {"-t", A, "-q"}},
      {"member comments", "zip",
       {{'s', " -c", ""}, {'o', " ", A}, {'s', " -k", ""}, {'o', " -b", T}, {'o', " @", L}},
       R"(  -c  "C:\MY FILES\OLD ONE.ZIP"  -k  -b"C:\KX 52\KX5TEMP\"  @"C:\KX 52\KX5TEMP\kx5files")",
       {"-c", A, "-k", "-b" + T, "@" + L}},
      {"conversion, archiving again", "zip",
       {{'s', " -m", ""}, {'o', " ", A}, {'o', " ", "*.*"}, {'s', " -ex", ""}, {'s', " -w", ""}, {'s', " -rp", ""},
        {'o', " -b", T}, {'s', " -q", ""}},
       R"(  -m  "C:\MY FILES\OLD ONE.ZIP"  *.*  -ex  -w  -rp  -b"C:\KX 52\KX5TEMP\"  -q)",
       {"-m", A, "*.*", "-ex", "-w", "-rp", "-b" + T, "-q"}},
      {"express extract", "unzip",
       {{'s', " -o", ""}, {'s', " -d", ""}, {'o', " ", A}, {'o', " ", "C:\\MY FILES\\OUT\\"}, {'o', " @", L}},
       R"(  -o  -d  "C:\MY FILES\OLD ONE.ZIP"  "C:\MY FILES\OUT\"  @"C:\KX 52\KX5TEMP\kx5files")",
       {"-o", "-d", A, "C:\\MY FILES\\OUT\\", "@" + L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record of the case before is removed, so that the single call counted below belongs to
    // this case.
    std::filesystem::remove(root / "engine.rec");
    // "pkzip" is passed for the unzip cases too: on the internal route the program's name does not
    // show up in the text.
    EngineCommand command = Compose(EngineRoute::Internal, "pkzip", c.pieces);
    EXPECT_EQ(command.text, c.text);
    // The entry chooses the library: "zip" is looked up in KXDLL1.DLL and "unzip" in KXDLL2.DLL.
    EngineResult result = RunInternalEngine(std::string(c.entry) == "zip" ? "KXDLL1.DLL" : "KXDLL2.DLL", c.entry,
                                            command.text);
    EXPECT_TRUE(result.ran);
    std::vector<fixtures::EngineCall> calls = EngineCalls();
    // Fatal, because calls[0] is read right after it.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, c.entry);
    EXPECT_EQ(calls[0].owner, activeChild);
    EXPECT_EQ(calls[0].caller, "4B583532");
    EXPECT_EQ(calls[0].command, c.text);
    EXPECT_EQ(kxengine::SplitCommandText(calls[0].command), c.items);
  }
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

// On the DOS route the text starts with the quoted program path and has one blank between items.
// The command file exists only during the run, so its content and mode are taken from what the
// launcher recorded, and the last check looks for the file itself. The two blanks inside the
// password must survive both the file and the split.
TEST_F(Road, TheDosCommandFileHoldsTheCommandWholeAndPrivately) {
  Switches.zipDpmi = true;
  EngineCommand command =
      Compose(EngineRoute::Dos, "pkunzip", {{'s', " -t", ""}, {'o', " ", kArchive}, {'p', " -s", "pass  word"}});
  const std::string text = R"("C:\KX 52\pkunzip" -t "C:\MY FILES\OLD ONE.ZIP" -s"pass  word")";
  EXPECT_EQ(command.text, text);
  EngineResult result = RunDosCommand(command.text, DosRunOptions{});
  EXPECT_TRUE(result.ran && result.succeeded);
  EXPECT_EQ(Launcher("cmndargs"), text) << "no line end, no terminator";
  EXPECT_EQ(SplitCommandLine(Launcher("cmndargs")),
            (std::vector<std::string>{"C:\\KX 52\\pkunzip", "-t", kArchive, "-spass  word"}));
  EXPECT_EQ(Launcher("mode"), "600\n");
  EXPECT_FALSE(std::filesystem::exists(temp / "cmndargs"));
}

TEST_F(Road, TheTempDirectoryIsPrivateAndOneCopysOwn) {
  EXPECT_EQ(Mode(temp), "700");
  // This copy holds KX5TEMP, another copy (a process of its own) KX5TEMP.2; KX5TEMP.3 is a link.
  std::filesystem::create_directory(program / "KX5TEMP.2");
  // The child writes one byte to this pipe once it holds the lock. The parent's read waits for
  // that byte, so PrepareTempDirectory cannot look at KX5TEMP.2 before it is locked.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  if (other == 0) {
    int fd = open((program / "KX5TEMP.2" / "kx5lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
    // Keeps the process, and with it the lock, alive until the parent kills it. The child leaves
    // through _exit so that it does not run the rest of the test program a second time.
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  std::filesystem::create_directory(root / "elsewhere");
  std::filesystem::create_directory_symlink(root / "elsewhere", program / "KX5TEMP.3");
  // KX5TEMP is held by this copy, KX5TEMP.2 is locked by the child and KX5TEMP.3 is a link, so the
  // search has to go on to KX5TEMP.4. That one does not exist yet and must be made with mode 700.
  ASSERT_TRUE(PrepareTempDirectory("C:\\KX 52"));
  EXPECT_EQ(FieldText(Paths.tempDirectory), "C:\\KX 52\\KX5TEMP.4");
  EXPECT_EQ(Mode(program / "KX5TEMP.4"), "700");
  // A directory prepared through the link would have left its lock file here.
  EXPECT_TRUE(std::filesystem::is_empty(root / "elsewhere"));
  kill(other, SIGKILL);
  // Waiting for the killed child makes sure that it is gone, and its lock with it, before the next
  // search.
  waitpid(other, nullptr, 0);
  // A temp directory that is free again is taken, and made private when it was left open.
  chmod(temp.c_str(), 0777);
  // This copy moved on to KX5TEMP.4 in the first call, so KX5TEMP is no longer held and is again
  // the first candidate.
  ASSERT_TRUE(PrepareTempDirectory("C:\\KX 52"));
  EXPECT_EQ(FieldText(Paths.tempDirectory), "C:\\KX 52\\KX5TEMP");
  EXPECT_EQ(Mode(temp), "700");
}

// The launcher gets one argument a line, the temp directory first. A minimised run adds -B and is
// shown with 2 instead of 5; a temporary one adds -T and leaves the show value alone. With both,
// -T comes before -B.
TEST_F(Road, TheLaunchersCommandLineFollowsTheShowRule) {
  struct Case {
    bool minimised, temporary;
    std::string args, show;
  };
  const std::string dir = temp.string() + "\n";
  const Case cases[] = {
      {false, false, dir, "5"},
      {true, false, dir + "-B\n", "2"},
      {false, true, dir + "-T\n", "5"},
      {true, true, dir + "-T\n-B\n", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EngineResult result = RunDosCommand("\"C:\\KX 52\\ARJ\" T X.ARJ", {c.minimised, c.temporary, false});
    EXPECT_TRUE(result.ran && result.succeeded);
    EXPECT_EQ(Launcher("args"), c.args);
    EXPECT_EQ(Launcher("show"), c.show);
  }
}

TEST_F(Road, TheEnginesResultComesBackOnBothRoutes) {
  // One good and one bad result: `succeeded` means status 0, while 3 must come back unchanged.
  // `ran` is true for both, since it only says that the program was started.
  for (int status : {0, 3}) {
    SCOPED_TRACE(status);
    setenv("KX_LAUNCHER_STATUS", std::to_string(status).c_str(), 1);
    setenv("KX_ENGINE_RESULT", std::to_string(status).c_str(), 1);
    // A braced list is evaluated from left to right, so the DOS run has ended before the engine
    // library is called.
    for (EngineResult result : {RunDosCommand("\"C:\\KX 52\\pkunzip\" -t A.ZIP", {false, false, false}),
                                RunInternalEngine("KXDLL2.DLL", "unzip", "  -t  A.ZIP")}) {
      EXPECT_TRUE(result.ran);
      EXPECT_EQ(result.succeeded, status == 0);
      EXPECT_EQ(result.status, status);
    }
  }
  // A bad status alone brings up no message on either route; telling the user is left to the
  // caller.
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(Road, AnEngineLibraryMissingOrWithoutItsEntryRunsNothing) {
  struct Case {
    const char* setup;  // "missing" or "no entry"
    int message;
  };
  for (const Case& c : {Case{"missing", 3057}, Case{"no entry", 3058}}) {
    SCOPED_TRACE(c.setup);
    // Removed in both cases: the first needs the library to be absent, and in the second copy_file
    // without options would throw if the file were still there.
    std::filesystem::remove(program / "KXDLL2.DLL");
    if (std::string(c.setup) == "no entry")
      std::filesystem::copy_file(KX_RECORDING_ENGINE, program / "KXDLL2.DLL");
    KxTestClearMessageBoxes();
    // In the second case the library loads but has no entry called "nosuch", so the failure moves
    // from 3057 to 3058.
    EngineResult result = RunInternalEngine("KXDLL2.DLL", std::string(c.setup) == "no entry" ? "nosuch" : "unzip",
                                            "  -t  A.ZIP");
    EXPECT_FALSE(result.ran);
    EXPECT_TRUE(EngineCalls().empty());
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(KxTestMessageBoxes()[0].text, StringMessage(c.message, "KXDLL2.DLL"));
    EXPECT_EQ(KxTestMessageBoxes()[0].caption, "Kestrix");
    EXPECT_TRUE(KxTestMessageBoxes()[0].flags & MB_ICONEXCLAMATION);
  }
}

TEST_F(Road, ATempDirectoryThatCannotBeWrittenGives3006AndNothingRuns) {
  std::filesystem::remove_all(temp);
  // With a plain file at the directory's path, nothing can be opened below it. This holds for root
  // as well, whom a directory without write permission would not stop.
  WriteFile(temp, "not a directory");
  EXPECT_FALSE(WriteListFile({"A.TXT"}));
  EngineResult result = RunDosCommand("\"C:\\KX 52\\ARJ\" T X.ARJ", DosRunOptions{});
  EXPECT_FALSE(result.ran);
  EXPECT_FALSE(LauncherRan());
  // Two boxes, one for each file that could not be written and in the order of the attempts: the
  // list file first, then the command file.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{StringMessage(3006, "C:\\KX 52\\KX5TEMP\\kx5files"),
                                                   StringMessage(3006, "C:\\KX 52\\KX5TEMP\\cmndargs")}));
}

TEST_F(Road, CmndargsIsNeverWrittenThroughALink) {
  WriteFile(root / "outside", "keep");
  std::filesystem::create_symlink(root / "outside", temp / "cmndargs");
  EngineResult result = RunDosCommand("\"C:\\KX 52\\pkunzip\" -t A.ZIP -ssecret", DosRunOptions{});
  EXPECT_FALSE(result.ran);
  EXPECT_FALSE(LauncherRan());
  // Unchanged content shows that the link's target was neither truncated nor written to.
  EXPECT_EQ(Read(root / "outside"), "keep");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{StringMessage(3006, "C:\\KX 52\\KX5TEMP\\cmndargs")});
  // One left readable by others is made private before the command is written into it.
  std::filesystem::remove(temp / "cmndargs");
  WriteFile(temp / "cmndargs", "old");
  chmod((temp / "cmndargs").c_str(), 0644);
  EXPECT_TRUE(RunDosCommand("\"C:\\KX 52\\pkunzip\" -t A.ZIP -ssecret", {false, false, false}).ran);
  EXPECT_EQ(Launcher("mode"), "600\n");
}

TEST_F(Road, TheListFileHasOneEntryALineEndedByCrLf) {
  ASSERT_TRUE(WriteListFile({"READ ME.TXT", "SUB\\*.*", "C:\\WORK\\A.ZIP"}));
  EXPECT_EQ(Read(temp / "kx5files"), "READ ME.TXT\r\nSUB\\*.*\r\nC:\\WORK\\A.ZIP\r\n");
  EXPECT_EQ(Mode(temp / "kx5files"), "600");
  EXPECT_EQ(ListFilePath(), kList);
}

// A value is refused when its quoting could not be undone: a quote in the value, a line break, or
// a leading dash that would turn a bare operand into a switch. A dash further in, as in C:\-LIST,
// does no harm. The message for a name includes the name, while the one for a password is a fixed
// text, so the password is not shown.
TEST_F(Road, WhatTheQuotingRuleCannotCarryIsRefusedNeverSplit) {
  struct Case {
    char kind;
    const char* lead;
    std::string value;
    std::string message;  // empty: carried
  };
  const std::string bad = Format(kTextCannotPassName, "A\"B.ZIP");
  const Case cases[] = {
      {'o', " ", "A\"B.ZIP", bad},
      {'o', " ", "-X.ZIP", Format(kTextCannotPassName, "-X.ZIP")},
      {'o', " ", "LINE\nBREAK", Format(kTextCannotPassName, "LINE\nBREAK")},
      {'o', " @", "C:\\-LIST", ""},
      {'p', " -s", "my \"secret\"", kTextCannotPassPassword},
      {'p', " -s", "my secret", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    KxTestClearMessageBoxes();
    EngineCommand command = StartEngineCommand(EngineRoute::Dos, "pkzip");
    bool carried = c.kind == 'o' ? AppendOperand(command, c.lead, c.value) : AppendPassword(command, c.lead, c.value);
    EXPECT_EQ(carried, c.message.empty());
    EXPECT_EQ(BoxTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    if (carried) {
      // substr(1) drops the blank that starts the lead: " @" with C:\-LIST must come back as the
      // one item @C:\-LIST.
      EXPECT_EQ(SplitCommandLine(command.text).back(), std::string(c.lead).substr(1) + c.value);
    }
  }
  // A line break inside an entry would make two entries of it in the list file, so the entry is
  // refused before the file is created.
  EXPECT_FALSE(WriteListFile({"TWO\r\nLINES"}));
  EXPECT_FALSE(std::filesystem::exists(temp / "kx5files"));
}

TEST_F(Road, ALauncherThatDiesEndsTheWait) {
  setenv("KX_LAUNCHER_MODE", "dead", 1);
  EngineResult result = RunDosCommand("\"C:\\KX 52\\pkunzip\" -t A.ZIP", {false, false, false});
  // The launcher did start, so `ran` is true even though no result came back; only `succeeded`
  // tells the caller that the run was no good.
  EXPECT_TRUE(result.ran);
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTextLauncherEnded});
  EXPECT_FALSE(std::filesystem::exists(temp / "cmndargs"));
}

TEST_F(Road, ALauncherThatCannotStartIsReportedAndLeavesNoCommandFile) {
  SetField(Paths.keyboardProgram, "C:\\KX 52\\NOSUCH.EXE");
  EngineResult result = RunDosCommand("\"C:\\KX 52\\pkunzip\" -t A.ZIP -ssecret", DosRunOptions{});
  EXPECT_FALSE(result.ran);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Format(kTextLauncherNotStarted, "C:\\KX 52\\NOSUCH.EXE")});
  // No launcher is there to take the command file, and it holds the password, so the failed start
  // has to remove it.
  EXPECT_FALSE(std::filesystem::exists(temp / "cmndargs"));
}

TEST_F(Road, ThePauseSleepsAndMovesTheHeadlessClock) {
  DWORD before = GetTickCount();
  auto start = std::chrono::steady_clock::now();
  PauseMilliseconds(1000);
  // The headless clock must move by exactly the pause, while real time may run over it. The
  // unsigned difference stays right even if the tick count wraps to zero in between.
  EXPECT_EQ(GetTickCount() - before, 1000u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  // A DOS run that ends at once still waits out its pause.
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunDosCommand("\"C:\\KX 52\\ARJ\" T X.ARJ", DosRunOptions{}).ran);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace

namespace {

// The real launcher and PKUNZIP in the program directory.
TEST_F(Road, AnOperationInALongDirectoryGoesBackThereWholeAndItsTerminalCommandStartsThere) {
  std::string dos = "C:\\WORK";
  std::filesystem::path host = root / "c" / "WORK";
  // Each name is 6 + 100 characters and a backslash, 107 in all. Three of them after the 7 of
  // C:\WORK make 328, beyond both the 300 asked for below and the classic Windows path limit of
  // 260.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Long " + std::to_string(i) + std::string(100, 'l');
    dos += "\\" + name;
    host /= name;
  }
  std::filesystem::create_directories(host);
  ASSERT_GT(dos.size(), 300u);
  ASSERT_EQ(ChangeToDirectory(dos), 0);
  {
    ArchiveOperation operation;
    ASSERT_TRUE(operation.granted);
    EXPECT_EQ(operation.savedDirectory, dos);
    const std::string terminal = TerminalCommand(StartEngineCommand(EngineRoute::Internal, ""), "zip");
    // rfind from position 0 giving 0 means that the text starts with this prefix: the terminal
    // changes to the quoted host directory before it runs the command.
    EXPECT_EQ(terminal.rfind("cd " + ShellQuote(host.string()) + " && ", 0), 0u) << terminal;
    ASSERT_EQ(ChangeToDirectory("C:\\"), 0);
  }
  EXPECT_EQ(CurrentDosDirectory(), dos) << "the operation puts the directory it started in back";
}

class RealRoad : public Road {
 protected:
  void SetUp() override {
    Road::SetUp();
    InstallRealPrograms({"kxkbdtrp.exe", "pkunzip", "libkxplatform.so", "libkxdraw.so"});
  }
  // The files under the temp directory whose bytes hold `secret`.
  std::vector<std::string> TempFilesHolding(const std::string& secret) const {
    std::vector<std::string> found;
    // Directories and other entries that are not regular files are skipped. Paths are returned
    // instead of a yes or no, so that a failed check names the file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
      if (entry.is_regular_file() && Read(entry.path()).find(secret) != std::string::npos)
        found.push_back(entry.path().string());
    return found;
  }
};

TEST_F(RealRoad, APasswordWithBlanksArrivesWholeAndStaysInNoFile) {
  const std::string password = "open  sesame now";
  std::filesystem::create_directories(root / "c" / "MY FILES");
  Shell("cd '" + (root / "c" / "MY FILES").string() + "' && seq 1 500 > n.txt && zip -q -P '" + password +
        "' 'SECRET ONE.ZIP' n.txt");
  struct Case {
    std::string given;
    bool passes;
  };
  // The second password differs from the right one only by one blank. A route that ran blanks
  // together would turn the first into the second, and the first case would fail.
  for (const Case& c : {Case{password, true}, Case{"open sesame now", false}}) {
    SCOPED_TRACE(c.given);
    KxTestClearMessageBoxes();
    EngineCommand command = Compose(EngineRoute::Dos, "pkunzip",
                                    {{'s', " -t", ""}, {'o', " ", "C:\\MY FILES\\SECRET ONE.ZIP"}, {'p', " -s", c.given}});
    EngineResult result = RunDosCommand(command.text, {true, false, false});
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.succeeded, c.passes) << Read(temp / "kxkbdtrp.log");
    EXPECT_EQ(result.status != 0, !c.passes);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(TempFilesHolding(c.given), std::vector<std::string>{});
    // The single word also finds a password that was written in pieces or with other quoting,
    // which the search for the whole text would miss.
    EXPECT_EQ(TempFilesHolding("sesame"), std::vector<std::string>{});
  }
}

}  // namespace

namespace {

// The program directory's ARJ as a stand-in that starts arj's scratch file in its work directory
// and then hangs for half a minute, deaf to SIGTERM, its process id noted.
constexpr char kHangingArj[] = R"(#!/bin/sh
trap '' TERM
for a; do case "$a" in -w*) work="${a#-w}";; esac; done
echo $$ > "$KX_LAUNCHER_RECORD.arjpid"
echo partial > "${work%/}/ARJTEMP.\$00"
i=0; while [ $i -lt 30 ]; do sleep 1; i=$((i + 1)); done
)";

// Once the stand-in hangs, the progress window is cancelled as `how` says: "Esc" or a click.
std::filesystem::path hungMarker;
// A timer callback gets no argument of the caller's own, so the test hands over the marker path
// and the way to cancel through these variables.
std::string cancelHow;
void CALLBACK CancelWhenHung(HWND, UINT, UINT, DWORD) {
  HWND progress = FindWindow("KXEngineProgress", nullptr);
  if (!progress || !std::filesystem::exists(hungMarker)) return;
  RECT c;
  GetClientRect(progress, &c);
  if (cancelHow == "Esc") KxTestKeys(progress, {"Esc"});
  else KxTestClick(progress, c.right / 2, c.bottom - 20);
}

}  // namespace

TEST_F(RealRoad, ACancelledBackgroundRunEndsItsProgramAndLeavesTheArchive) {
  std::filesystem::path files = root / "c" / "MY FILES", archive = files / "OLD ONE.ARJ";
  std::filesystem::create_directories(files);
  ASSERT_EQ(std::system(("cd '" + files.string() + "' && seq 1 500 > n.txt && arj a -y 'OLD ONE.ARJ' n.txt >/dev/null").c_str()), 0);
  // Taken while the archive is whole, and compared byte for byte after each cancelled run.
  const std::string before = Read(archive);
  WriteFile(program / "arj", kHangingArj);
  ASSERT_EQ(chmod((program / "arj").c_str(), 0755), 0);
  hungMarker = temp / "ARJTEMP.$00";
  for (const char* how : {"Esc", "click"}) {
    SCOPED_TRACE(how);
    cancelHow = how;
    KxTestClearMessageBoxes();
    std::filesystem::remove(root / "launcher.arjpid");
    EngineCommand command = Compose(EngineRoute::Dos, "ARJ",
                                    {{'s', " a", ""}, {'o', " -w", kTempSlash}, {'o', " ", "C:\\MY FILES\\OLD ONE.ARJ"},
                                     {'o', " ", "C:\\MY FILES\\n.txt"}});
    // RunDosCommand does not return before the run is over, so the cancel has to come from this
    // timer, which fires every 100 milliseconds while the wait handles messages.
    UINT timer = SetTimer(0, 0, 100, CancelWhenHung);
    EngineResult result = RunDosCommand(command.text, {true, false, false});
    KillTimer(0, timer);
    EXPECT_TRUE(result.ran);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTextDosRunCancelled}) << Read(temp / "kxkbdtrp.log");
    EXPECT_EQ(Read(archive), before);
    for (const char* left : {"ARJTEMP.$00", "cmndargs", "kx5owner", "kx5status"})
      EXPECT_FALSE(std::filesystem::exists(temp / left)) << left;
    EXPECT_EQ(FindWindow("KXEngineProgress", nullptr), HWND(0));
    std::string pid = Launcher("arjpid");
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(kill(std::stoi(pid), 0), 0) << "the hanging program was ended";
  }
}

// Takes one command file through three states: free, locked with an owner entry for another file,
// and locked with an entry that fits. StopDosRun answers true when the run is withdrawn or
// signalled, and false when the caller has to try again.
TEST_F(Road, AStopReachesOnlyTheLauncherHoldingTheRun) {
  std::filesystem::path cmndargs = temp / "cmndargs";
  // Not taken by a launcher yet: withdrawn.
  WriteFile(cmndargs, "\"C:\\KX 52\\ARJ\" T X.ARJ");
  EXPECT_TRUE(StopDosRun(kTempSlash));
  EXPECT_FALSE(std::filesystem::exists(cmndargs));
  // Held, but the owner file names another run's `cmndargs`: no signal, ask again.
  WriteFile(cmndargs, "\"C:\\KX 52\\ARJ\" T X.ARJ");
  pid_t bystander = fork();
  if (bystander == 0) {
    pause();
    _exit(0);
  }
  int held = open(cmndargs.c_str(), O_RDONLY);
  // flock locks belong to the open file and not to the process, so a lock taken here also counts
  // as held for StopDosRun, which opens the file anew in the same process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The owner file holds a process id, a blank and the identity of the command file that the owner
  // took. The identity keeps an old entry, whose process id may by now belong to some other
  // program, from getting a signal.
  WriteFile(temp / "kx5owner", std::to_string(bystander) + " 0:1");
  EXPECT_FALSE(StopDosRun(kTempSlash));
  EXPECT_TRUE(std::filesystem::exists(cmndargs));
  int status = 0;
  // With WNOHANG, waitpid gives 0 as long as the child has not ended, so 0 shows that no signal
  // has ended it.
  EXPECT_EQ(waitpid(bystander, &status, WNOHANG), 0) << "the bystander still runs";
  // Named as the owner of this very file: signalled.
  struct stat st;
  // The identity is taken from the locked descriptor, so it is that of the very file that
  // StopDosRun finds.
  ASSERT_EQ(fstat(held, &st), 0);
  WriteFile(temp / "kx5owner", std::to_string(bystander) + " " + RunFileIdentity(st));
  EXPECT_TRUE(StopDosRun(kTempSlash));
  ASSERT_EQ(waitpid(bystander, &status, 0), bystander);
  // The child has no handler, so SIGTERM ends it inside pause, and the wait status tells which
  // signal it was.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  close(held);
  std::filesystem::remove(cmndargs);
  std::filesystem::remove(temp / "kx5owner");
}
