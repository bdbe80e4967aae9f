/*
 * Checks the launcher's building blocks separately, from the text of a DOS command to a running
 * child. The order follows a run: a command line is split and its options read, paths and argument
 * order are turned into the host's, a program is found and a run plan built, and the `cmndargs`
 * and `kx5status` files tell the program how the run stands. Most tests walk a table of inputs and
 * expected results in one loop. Tests that need files work in the directories LauncherTest makes
 * for them. A few change the environment of the whole test process and must put it back before
 * they end, or later tests would see the change.
 */
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "launcher/command_line.h"
#include "launcher/host_paths.h"
#include "launcher/host_syntax.h"
#include "launcher/process.h"
#include "kx52/drivers/dos_run_files.h"
#include "launcher/programs.h"
#include "launcher/run_plan.h"
#include "launcher_fixture.h"

using Words = std::vector<std::string>;

// Runs of blanks and tabs count as one separator, and quotes keep a blank inside a word. An empty
// pair of quotes still yields a word, so `""` gives an empty argument, while an empty line gives
// no words.
TEST(CommandLine, SplitsLikeADosPrompt) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"C:\\KX\\ARJ A C:\\W\\A.ARJ !C:\\T\\kx5files", {"C:\\KX\\ARJ", "A", "C:\\W\\A.ARJ", "!C:\\T\\kx5files"}},
      {"  pkzip  -a  \t x.zip  ", {"pkzip", "-a", "x.zip"}},
      {"arj e \"C:\\My Docs\\a.arj\" \"\"", {"arj", "e", "C:\\My Docs\\a.arj", ""}},
      {"scan C:\r\n", {"scan", "C:"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
  // The length is given because a view built from the literal alone would stop at the NUL. The
  // text is 11 characters plus CR, LF and NUL, 14 in all, and the three at the end must go.
  EXPECT_EQ(TrimCommandText(std::string_view("arj l x.arj\r\n\0", 14)), "arj l x.arj");
}

// Switches are read in either case, as `-T` beside `-b` shows.
TEST(CommandLine, LauncherOptions) {
  auto o = ParseLaunchOptions({"C:\\KX\\KX5TEMP", "-T", "-b"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->tempDir, "C:\\KX\\KX5TEMP");
  EXPECT_TRUE(o->temporary);
  EXPECT_TRUE(o->background);
  EXPECT_FALSE(o->scanner);
  // An unquoted directory with a blank arrives as two words. The words before the first switch are
  // joined again with one blank.
  auto split = ParseLaunchOptions({"C:\\My", "Programs\\KX5TEMP", "-V"});
  ASSERT_TRUE(split);
  EXPECT_EQ(split->tempDir, "C:\\My Programs\\KX5TEMP");
  EXPECT_TRUE(split->scanner);
  // Without a directory, or with an unknown switch, there is no result at all rather than a partly
  // filled one.
  EXPECT_FALSE(ParseLaunchOptions({"-B"}));
  EXPECT_FALSE(ParseLaunchOptions({"C:\\T", "-X"}));
}

class HostPaths : public LauncherTest {};

// A path is recognised as a whole word or behind switch letters (`-w`, `-ht`), and each part takes
// the spelling found on disk: `SUB\README.TXT` becomes `Sub/ReadMe.Txt`. A relative word only has
// its separators turned and keeps its case. Words that hold no DOS path come back unchanged.
TEST_F(HostPaths, ArgumentsBecomeHostPaths) {
  fs::create_directories(work_ / "Sub");
  WriteFile(work_ / "Sub" / "ReadMe.Txt", "x");
  std::string w = Dos(work_);
  std::string h = work_.string();
  PathRewriter rewriter{temp_.string(), false, {}, {}, {}};
  struct Case {
    std::string arg, want;
  } cases[] = {
      {w + "\\SUB\\README.TXT", h + "/Sub/ReadMe.Txt"},
      {w + "\\SUB\\", h + "/Sub/"},
      {"-w" + w + "\\SUB\\", "-w" + h + "/Sub/"},
      {"-ht" + w, "-ht" + h},
      {"SUB\\README.TXT", "SUB/README.TXT"},
      {"*.*", "*.*"},
      {"-jyo", "-jyo"},
      {"-m1", "-m1"},
      {"X", "X"},
      {"/already/host", "/already/host"},
  };
  for (const Case& c : cases) EXPECT_EQ(RewriteArgument(c.arg, rewriter), c.want) << c.arg;
  // None of these arguments names a list file, so no private copy may have been made.
  EXPECT_TRUE(rewriter.listCopies.empty());
}

// With the scanner flag set, a bare drive becomes the root directory, and a trailing `\*.*` is
// dropped so that the operand names the directory itself.
TEST_F(HostPaths, ScannerOperandsNameDrivesAndDirectories) {
  PathRewriter rewriter{temp_.string(), true, {}, {}, {}};
  EXPECT_EQ(RewriteArgument("C:", rewriter), "/");
  EXPECT_EQ(RewriteArgument(Dos(work_) + "\\*.*", rewriter), work_.string());
}

TEST_F(HostPaths, ListFilesAreRewrittenIntoPrivateCopies) {
  WriteFile(work_ / "Data.Bin", "x");
  WriteList({Dos(work_) + "\\DATA.BIN", "SUB\\*.*", "plain.txt"});
  PathRewriter rewriter{temp_.string(), false, {}, {}, {}};
  // The mark in front stays and the path behind it is exchanged for that of the copy.
  std::string arg = RewriteArgument('!' + Dos(list_), rewriter);
  ASSERT_EQ(rewriter.listCopies.size(), 1u);
  EXPECT_EQ(arg, "!" + rewriter.listCopies[0]);
  // The full path takes its spelling from disk, the relative entries only get host separators, and
  // CR LF becomes LF.
  EXPECT_EQ(ReadFile(rewriter.listCopies[0]), (work_ / "Data.Bin").string() + "\nSUB/*.*\nplain.txt\n");
  struct stat st;
  ASSERT_EQ(stat(rewriter.listCopies[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(ReadFile(list_).find("\r\n") != std::string::npos) << "the program's own list stays as it was";

  // A list that cannot be read leaves its name in `error`, which is the only thing checked here.
  // The `@` mark is taken for a list file just as `!` is.
  PathRewriter missing{temp_.string(), false, {}, {}, {}};
  RewriteArgument('@' + Dos(temp_) + "\\NOLIST", missing);
  EXPECT_NE(missing.error.find("NOLIST"), std::string::npos);
}

// Each host program takes the output directory in its own way. For arc it leaves the arguments and
// becomes the working directory, with the command letter `x` put in. For lha it is joined to the
// command as `ew=/out/`. For arj it moves in front of the member names. A listing has no output
// directory and passes unchanged.
TEST(HostSyntax, HostProgramsGetTheirOwnCommandLines) {
  char tmpl[] = "/tmp/kxsyntaxXXXXXX";
  fs::path dir = mkdtemp(tmpl);
  fs::path archive = dir / "OLD.ARC";
  LauncherTest::WriteFile(archive, "x");
  struct Case {
    std::string host;
    Words args, want;
    std::string cwd;
  } cases[] = {
      {"arc", {archive.string(), "/out/"}, {"x", archive.string()}, "/out/"},
      {"arc", {"l", archive.string()}, {"l", archive.string()}, ""},
      {"lha", {"e", "/a/OLD.LZH", "/out/"}, {"ew=/out/", "/a/OLD.LZH"}, ""},
      {"lha", {"E", "/a/OLD.LZH", "/out/", "*.TXT"}, {"ew=/out/", "/a/OLD.LZH", "*.TXT"}, ""},
      {"lha", {"l", "/a/OLD.LZH"}, {"l", "/a/OLD.LZH"}, ""},
      {"arj", {"e", "/a/A.ARJ", "/out/"}, {"e", "/a/A.ARJ", "/out/"}, ""},
      {"arj", {"E", "/a/A.ARJ", "Sub/x.txt", "/out/", "-jyo", "-p"}, {"E", "/a/A.ARJ", "/out/", "Sub/x.txt", "-jyo", "-p"}, ""},
  };
  for (const Case& c : cases) {
    // AdaptHostSyntax changes its arguments in place, so it works on a copy and the failure
    // message can still show the original command.
    Words args = c.args;
    std::string cwd;
    AdaptHostSyntax(c.host, args, cwd);
    EXPECT_EQ(args, c.want) << c.host << " " << c.args[0];
    EXPECT_EQ(cwd, c.cwd) << c.host << " " << c.args[0];
  }
  fs::remove_all(dir);
}

class Programs : public LauncherTest {
 protected:
  // Writes a script that does nothing and succeeds. `fs::permissions` replaces the mode here, so
  // the file ends as 0700.
  void Executable(const fs::path& path) {
    WriteFile(path, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
  }
};

TEST_F(Programs, ProgramDirectoryFirstThenNamedPathThenPath) {
  fs::path dir = root_ / "bin";
  fs::create_directories(dir);
  Executable(dir / "pkzip");
  Executable(dir / "Tool.EXE");
  Executable(work_ / "myscan");
  struct Case {
    std::string dos, host;
    bool standIn;
  } cases[] = {
      {"C:\\KX\\PKZIP", (dir / "pkzip").string(), true},
      {"C:\\KX\\tool", (dir / "Tool.EXE").string(), false},
      {Dos(work_) + "\\MYSCAN", (work_ / "myscan").string(), false},
      {"C:\\KX\\ARJ", FindOnPath("arj"), false},
      {"C:\\LHA\\LHARC.EXE", FindOnPath("lha"), false},
  };
  for (const Case& c : cases) {
    ResolvedProgram p;
    std::string message;
    ASSERT_TRUE(ResolveProgram(c.dos, dir.string(), p, message)) << c.dos << ": " << message;
    EXPECT_EQ(p.hostPath, c.host) << c.dos;
    EXPECT_EQ(p.standIn, c.standIn) << c.dos;
  }
}

TEST_F(Programs, AMissingProgramSaysHowToGetIt) {
  // Copied into a string, since the pointer from `getenv` may not survive the `setenv` below.
  std::string saved = getenv("PATH");
  // No program lies directly in this directory, so even an installed arj cannot be found.
  setenv("PATH", root_.c_str(), 1);
  struct Case {
    std::string dos, hint;
  } cases[] = {
      {"C:\\KX\\ARJ", "apt-get install arj"},
      {"C:\\LZH\\LHA.EXE", "apt-get install lhasa"},
      {"C:\\KX\\zip2exe", "build Kestrix again"},
      {"C:\\SCAN\\NOSCAN.EXE", "name an installed program"},
  };
  for (const Case& c : cases) {
    ResolvedProgram p;
    std::string message;
    EXPECT_FALSE(ResolveProgram(c.dos, root_.string(), p, message)) << c.dos;
    EXPECT_NE(message.find(std::string(DosBaseName(c.dos))), std::string::npos) << message;
    EXPECT_NE(message.find(c.hint), std::string::npos) << message;
  }
  // The loop uses only EXPECT checks, so a failing case still reaches this line and later tests
  // get their PATH back.
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(Programs, PasswordsNeverReachTheArgumentList) {
  fs::path dir = root_ / "bin";
  fs::create_directories(dir);
  Executable(dir / "pkunzip");
  LaunchOptions options{Dos(temp_), false, true, false};

  std::string message;
  // The stand-ins take the switch in either case and a quoted password with blanks.
  for (const char* sw : {"-ssecret", "-Ssecret", "-s\"sec ret\""}) {
    SCOPED_TRACE(sw);
    RunPlan zip;
    ASSERT_TRUE(BuildRunPlan(std::string("C:\\KX\\pkunzip -t C:\\W\\A.ZIP ") + sw, options, dir.string(),
                             temp_.string(), zip, message));
    EXPECT_EQ(zip.args, (Words{"-t", "C:\\W\\A.ZIP", "-s"}));
    // Looking for `ret` catches both spellings, `secret` and `sec ret`.
    EXPECT_EQ(zip.title.find("ret"), std::string::npos) << zip.title;
    ASSERT_EQ(zip.environment.size(), 1u);
    // The third character of the switch is a quote only in the case with a blank, which selects
    // the password expected.
    EXPECT_EQ(zip.environment[0],
              std::make_pair(std::string("KX_ZIP_PASSWORD"), std::string(sw[2] == '"' ? "sec ret" : "secret")));
  }

  RunPlan arj;
  ASSERT_TRUE(BuildRunPlan("C:\\KX\\ARJ T " + Dos(work_) + "\\A.ARJ -gsecret -w" + Dos(temp_) + "\\", options,
                           dir.string(), temp_.string(), arj, message));
  ASSERT_EQ(arj.args.size(), 1u);
  ASSERT_EQ(arj.args[0][0], '@');
  std::string response = ReadFile(arj.args[0].substr(1));
  // One argument to a line, with paths already converted. The order matters to this comparison:
  // command, archive, then the switches, with the password last.
  EXPECT_EQ(response, "-@\nT\n" + (work_ / "A.ARJ").string() + "\n-w" + temp_.string() + "/\n-jyc\n-jyk\n-gsecret\n");
  struct stat st;
  ASSERT_EQ(stat(arj.args[0].c_str() + 1, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The response file is entered in the plan under its bare path, without the `@`.
  EXPECT_EQ(arj.tempFiles, Words{arj.args[0].substr(1)});
  EXPECT_EQ(arj.title.find("secret"), std::string::npos) << arj.title;
}

// Arj writes its scratch file in the `-w` directory, or beside the archive when there is no `-w`.
TEST_F(Programs, AStoppedArjsScratchFileIsFoundWhereArjWritesIt) {
  LaunchOptions options{Dos(temp_), false, true, false};
  struct Case {
    std::string command;
    fs::path scratch;
  } cases[] = {
      {"C:\\KX\\ARJ a " + Dos(work_) + "\\A.ARJ -w" + Dos(temp_) + "\\ " + Dos(work_) + "\\N.TXT", temp_},
      {"C:\\KX\\ARJ a " + Dos(work_) + "\\A.ARJ " + Dos(work_) + "\\N.TXT", work_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RunPlan plan;
    std::string message;
    ASSERT_TRUE(BuildRunPlan(c.command, options, root_.string(), temp_.string(), plan, message)) << message;
    WriteFile(c.scratch / "ARJTEMP.$00", "an earlier run's");
    // Taken before the run, this list is what tells an earlier run's leftovers from those of this
    // one.
    std::vector<std::string> before = ScratchFiles(plan);
    EXPECT_EQ(before, Words{(c.scratch / "ARJTEMP.$00").string()});
    WriteFile(c.scratch / "ARJTEMP.$01", "this run's");
    WriteFile(c.scratch / "ARJTEMP.TXT", "the user's");
    fs::create_symlink(c.scratch / "ARJTEMP.TXT", c.scratch / "ARJTEMP.$02");
    // Only `ARJTEMP.$01` is both new and a regular file of the scratch pattern. `$00` was there
    // before, `.TXT` does not match, and `$02` is a link.
    RemoveNewScratchFiles(plan, before);
    EXPECT_FALSE(fs::exists(c.scratch / "ARJTEMP.$01"));
    for (const char* kept : {"ARJTEMP.$00", "ARJTEMP.TXT", "ARJTEMP.$02"}) EXPECT_TRUE(fs::exists(c.scratch / kept)) << kept;
    for (const char* name : {"ARJTEMP.$00", "ARJTEMP.TXT", "ARJTEMP.$02"}) fs::remove(c.scratch / name);
  }
  // Other programs keep no scratch file of this kind.
  RunPlan lha;
  std::string message;
  ASSERT_TRUE(BuildRunPlan("C:\\KX\\LHA x " + Dos(work_) + "\\A.LZH", options, root_.string(), temp_.string(), lha,
                           message)) << message;
  WriteFile(work_ / "ARJTEMP.$01", "not lha's");
  // With an empty earlier list every match would count as new, so the file survives only because
  // an lha plan has no scratch place.
  RemoveNewScratchFiles(lha, {});
  EXPECT_TRUE(fs::exists(work_ / "ARJTEMP.$01"));
}

class Pending : public LauncherTest {};

// A run is pending while `cmndargs` exists and is either locked or younger than the time passed
// in. Without the file nothing is pending.
TEST_F(Pending, ARunIsPendingWhileItsLauncherHoldsCmndargs) {
  using std::chrono::milliseconds;
  fs::path cmndargs = temp_ / "cmndargs";
  EXPECT_FALSE(DosRunPending(Dos(temp_), milliseconds(0)));

  WriteCommand("C:\\KX\\ARJ l A.ARJ");
  EXPECT_TRUE(DosRunPending(Dos(temp_), std::chrono::seconds(60))) << "a launcher may still be starting";

  // A `flock` lock belongs to the open file, not to the process, so a lock held here also stands
  // against another open of the file in this same process.
  int held = open(cmndargs.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_TRUE(DosRunPending(Dos(temp_), milliseconds(0)));
  // Closing the only descriptor drops the lock, just as the end of a launcher would.
  close(held);  // the launcher is gone
  EXPECT_FALSE(DosRunPending(Dos(temp_), milliseconds(0)));
  EXPECT_FALSE(fs::exists(cmndargs)) << "what a dead launcher left is removed";
}

// The status goes in whole under a fresh name, so files of the user's beside it are never touched,
// and a link at its name is replaced rather than written through.
TEST_F(Pending, TheRunStatusLeavesEveryOtherFileAlone) {
  std::vector<fs::path> users{temp_ / "kx5status.part", temp_ / "kx5status.tmp"};
  for (const fs::path& f : users) WriteFile(f, "the user's own");
  fs::path elsewhere = work_ / "elsewhere";
  WriteFile(elsewhere, "not ours");
  // A link to another file stands where the status goes, so writing through it would change
  // `elsewhere`.
  fs::create_symlink(elsewhere, temp_ / "kx5status");

  WriteRunStatus(Dos(temp_), 42);
  for (const fs::path& f : users) EXPECT_EQ(ReadFile(f), "the user's own") << f;
  EXPECT_EQ(ReadFile(elsewhere), "not ours");
  EXPECT_FALSE(fs::is_symlink(temp_ / "kx5status"));
  struct stat st;
  ASSERT_EQ(stat((temp_ / "kx5status").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(TakeRunStatus(Dos(temp_)), 42);
  // TakeRunStatus removes the status it reads, so only the two user files are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()), 2) << "nothing left beside";
}

namespace {

// Scanning C: (or its root directory) with a scanner that can leave directories out skips /proc,
// /sys and /dev; any other scan, or a scanner we do not know, gets its command as it is.
TEST_F(Programs, AWholeFileSystemScanLeavesOutTheKernelsTrees) {
  Executable(root_ / "otherscan");
  // The patterns are anchored at both ends: `/proc` and `/proc/1` match, `/process` and
  // `/home/proc` do not.
  const Words skip = {"--exclude-dir=^/proc(/|$)", "--exclude-dir=^/sys(/|$)", "--exclude-dir=^/dev(/|$)"};
  // The exclusions come before the command's own arguments.
  auto with = [&](Words rest) {
    Words all = skip;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const std::pair<std::string, Words> cases[] = {
      {"clamscan -r C:", with({"-r", "/"})},
      {"clamscan -r C:\\*.*", with({"-r", "/"})},
      {"clamscan -r " + Dos(work_) + "\\*.*", {"-r", work_.string()}},
      {Dos(root_ / "otherscan") + " C:", {"/"}},
  };
  // The last flag makes the run a scan; without it the root directory would get no exclusions.
  LaunchOptions scan{Dos(temp_), false, false, true};
  for (const auto& [command, args] : cases) {
    RunPlan plan;
    std::string message;
    ASSERT_TRUE(BuildRunPlan(command, scan, root_.string(), temp_.string(), plan, message)) << message;
    EXPECT_EQ(plan.args, args) << command;
  }
}

}  // namespace

// The launcher's programs get its environment with the plan's variables over it, but never its
// automation socket: a child serving automation there would take the socket from its parent.
TEST(Spawn, ChildrenGetThePlansVariablesButNotTheAutomationSocket) {
  // One variable to be withheld, one to be passed on and one to be replaced by the plan's value.
  setenv("KX_AUTOMATION", "/nonexistent/automation.sock", 1);
  setenv("KX_KEPT", "kept", 1);
  setenv("KX_ZIP_PASSWORD", "old", 1);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // `${KX_AUTOMATION-unset}` prints `unset` only when the variable is absent; an empty one would
  // print nothing, so the two cannot be confused.
  SpawnSpec spec{"/bin/sh",
                 {"sh", "-c", "printf '%s|%s|%s' \"${KX_AUTOMATION-unset}\" \"$KX_KEPT\" \"$KX_ZIP_PASSWORD\""},
                 {{"KX_ZIP_PASSWORD", "new"}},
                 ""};
  spec.out = out[1];
  Outcome failure;
  pid_t pid = Spawn(spec, failure);
  // Cleared before the first check that can end the test, so a failure leaves nothing behind for
  // later tests.
  unsetenv("KX_AUTOMATION");
  unsetenv("KX_KEPT");
  unsetenv("KX_ZIP_PASSWORD");
  // While this copy of the write end is open, the read loop below would never see the end of the
  // output.
  close(out[1]);
  ASSERT_GT(pid, 0) << failure.code;
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(out[0]);
  EXPECT_TRUE(Succeeded(WaitFor(pid)));
  EXPECT_EQ(got, "unset|kept|new");
}
