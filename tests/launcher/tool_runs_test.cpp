// zip2exe, pkzipfix and the ZIP stand-ins, run by the launcher from the program's command lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "kx52/catalogue/zip_reader.h"
#include "launcher_fixture.h"

namespace {

// Runs the archive tools through the launcher from DOS command lines and checks what they made
// with host tools such as unzip and 7z. The fixture builds a small source tree and Data.zip from
// it before each test. The tests then turn that archive into a self-extracting program, rebuild it
// after damage, or pack the tree again under a password. One test starts the launcher without
// waiting for it and looks at its live process tree through /proc. The log is searched after runs
// for things that must not be there, such as host paths and the password.
const std::string P = "C:\\KESTRIX";
const std::map<std::string, std::string> kNoDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// Reads to the end of the stream, because files in /proc report no useful size. The string keeps
// the NUL bytes that separate entries in cmdline and environ. A process that has ended gives an
// empty string, not an error.
std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every process below `parent`, children before their own children.
std::vector<pid_t> Descendants(pid_t parent) {
  std::vector<pid_t> found;
  // The kernel keeps this list per thread, so this reads the children of the main thread, whose id
  // equals the pid. A child that ends before its own list is read simply adds nothing below it.
  std::istringstream children(ProcFile(parent, ("task/" + std::to_string(parent) + "/children").c_str()));
  for (pid_t child; children >> child;) {
    found.push_back(child);
    for (pid_t below : Descendants(child)) found.push_back(below);
  }
  return found;
}

std::string ExeName(pid_t pid) {
  // With an error code, read_symlink returns an empty path instead of throwing when the process
  // has ended, so the name then matches nothing.
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

}  // namespace

class ToolRuns : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    fs::create_directories(work_ / "src" / "Docs");
    WriteFile(work_ / "src" / "Read Me.txt", "read me\n");
    WriteFile(work_ / "src" / "Docs" / "guide.txt", std::string(20000, 'g'));
    // Zipping "." from inside src stores names relative to it and adds an entry for the folder,
    // giving three members: Read Me.txt, Docs/ and Docs/guide.txt. The repair test counts on that
    // number.
    ASSERT_EQ(RunTool({"zip", "-qr", (work_ / "Data.zip").string(), "."}, work_ / "src"), 0);
  }
  std::string Listing(const fs::path& archive) {
    std::string out;
    RunTool({"unzip", "-l", archive.string()}, work_, &out);
    return out;
  }
};

TEST_F(ToolRuns, Zip2exeMakesAProgramThatExtractsItself) {
  // The program upper-cases the name; the stand-in finds the file in any case.
  EXPECT_EQ(Run(P + "\\zip2exe " + Dos(work_) + "\\DATA.ZIP", {}, work_), 0) << Log();
  fs::path program = work_ / "Data.exe";
  ASSERT_TRUE(fs::exists(program)) << Log();
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

  std::string listing = Listing(program);
  for (const char* name : {"Read Me.txt", "Docs/guide.txt"}) EXPECT_NE(listing.find(name), std::string::npos) << listing;
  std::string test;
  EXPECT_EQ(RunTool({"unzip", "-t", program.string()}, work_, &test), 0) << test;

  // The program's own reader finds the catalogue behind the stub, at the offsets it states.
  int fd = open(program.c_str(), O_RDONLY);
  ZipLayout layout;
  ASSERT_EQ(LocateZipCatalogue(FileSource(fd), layout), ZipLayoutStatus::Found);
  EXPECT_EQ(layout.prefix, 0) << "offsets are adjusted to the stub";
  // The 20000 equal letters compress to almost nothing, so an offset counted from the start of the
  // ZIP data would be small. One larger than the whole stub shows that it counts from the start of
  // the program file.
  EXPECT_GT(layout.centralOffset, int64_t(fs::file_size(std::string(KX_BIN_DIR) + "/zip2exe.sfx")));
  std::vector<std::string> rows;
  CatalogueSink sink;
  sink.kind = SinkKind::ArchivePane;
  sink.addRow = [&](std::string_view row) { rows.emplace_back(row); };
  EXPECT_EQ(ReadZipCatalogueFrom(FileSource(fd), Dos(program), sink, "*.*"), 1);
  close(fd);
  std::set<std::string> shown;
  // The name is the text before the first tab, or the whole row if there is none. The pane shows
  // names in lower case with backslashes, and the expected set has no row for the Docs folder
  // itself.
  for (const std::string& row : rows) shown.insert(row.substr(0, row.find('\t')));
  EXPECT_EQ(shown, (std::set<std::string>{"read me.txt", "docs\\guide.txt"}));

  // Run where the archive is not: it brings everything with it.
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(program, elsewhere / "Data.exe");
  std::string out;
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string()}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "read me\n");
  EXPECT_EQ(ReadFile(elsewhere / "Docs" / "guide.txt"), std::string(20000, 'g'));
  // A second run keeps what is there; -o replaces it.
  WriteFile(elsewhere / "Read Me.txt", "changed\n");
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string()}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "changed\n");
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string(), "-o"}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "read me\n");
}

TEST_F(ToolRuns, PkzipfixRebuildsALostCentralDirectory) {
  std::string whole = ReadFile(work_ / "Data.zip");
  size_t central = whole.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  // Cutting at the first central header leaves just the local headers and their data. The seven
  // zero bytes keep the file from ending neatly at the last member, so the repair must cope with a
  // tail that is no member.
  std::string damaged = whole.substr(0, central) + std::string(7, '\0');
  WriteFile(work_ / "Broken.zip", damaged);
  std::string test;
  ASSERT_NE(RunTool({"unzip", "-t", (work_ / "Broken.zip").string()}, work_, &test), 0) << "it is damaged";

  // The name is typed in upper case although the file is Broken.zip. The log line checked below
  // expects the name as it stands on disk.
  EXPECT_EQ(Run(P + "\\pkzipfix BROKEN.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0) << Log();
  fs::path fixed = work_ / "PKFIXED.ZIP";
  EXPECT_EQ(RunTool({"unzip", "-t", fixed.string()}, work_, &test), 0) << test;
  EXPECT_NE(Listing(fixed).find("Docs/guide.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(work_ / "Broken.zip"), damaged) << "the damaged archive is left as it was";

  // Paths in one style: the DOS path of each file, never the host's.
  EXPECT_NE(Log().find(Dos(work_ / "PKFIXED.ZIP") + " made: 3 members recovered from " + Dos(work_ / "Broken.zip")),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find(work_.string()), std::string::npos) << Log();

  EXPECT_NE(Run(P + "\\pkzipfix NOTHERE.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0);
  EXPECT_NE(Log().find(Dos(work_ / "NOTHERE.ZIP") + ": "), std::string::npos) << Log();
  EXPECT_EQ(Log().find(work_.string()), std::string::npos) << Log();
  // PKFIXED.ZIP is also the output name in this folder, so input and output would be one file. The
  // bytes are kept beforehand to compare after the refused run.
  std::string fixedBytes = ReadFile(fixed);
  EXPECT_NE(Run(P + "\\pkzipfix PKFIXED.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0);
  EXPECT_EQ(ReadFile(fixed), fixedBytes) << "an archive is never rebuilt over itself";
}

TEST_F(ToolRuns, ZipPasswordGoesThroughTheEnvironment) {
  WriteFile(list_, "Read Me.txt\r\n");
  fs::path locked = work_ / "Locked.zip";
  EXPECT_EQ(Run(P + "\\pkzip -a " + Dos(locked) + " -b" + Dos(temp_) + "\\ -ssesame @" + Dos(list_), {"-B"},
                work_ / "src", kNoDisplay),
            0)
      << Log();
  std::string out;
  EXPECT_EQ(RunTool({"unzip", "-t", "-P", "sesame", locked.string()}, work_, &out), 0) << out;
  EXPECT_NE(RunTool({"unzip", "-t", "-P", "wrong", locked.string()}, work_, &out), 0) << "it is encrypted";

  fs::path target = root_ / "target";
  fs::create_directories(target);
  // The same list file now selects members to unpack instead of files to pack.
  WriteFile(list_, "*.*\r\n");
  EXPECT_EQ(Run(P + "\\pkunzip " + Dos(locked) + " -o -ssesame @" + Dos(list_), {"-B"}, target, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(ReadFile(target / "Read Me.txt"), "read me\n");
  EXPECT_EQ(Log().find("sesame"), std::string::npos) << Log();
}

// The list file is a pipe, so the stand-in waits at its open while every process of the run is
// looked at: the password is in none of their argument lists, and reaches the stand-in only in its
// environment (which only its own user can read).
TEST_F(ToolRuns, NoProcessOfARunShowsThePasswordInItsArguments) {
  const std::string password = "s3same pass";
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "in a terminal" : "in the background");
    if (shown) {
      ASSERT_TRUE(StartPrivateDisplay()) << "Xvfb is needed (package xvfb)";
    }
    fs::path locked = work_ / (shown ? "Shown.zip" : "Background.zip");
    // mkfifo fails on a path that exists, so anything left there, such as the pipe of the first
    // pass, has to go first.
    fs::remove(list_);
    ASSERT_EQ(mkfifo(list_.c_str(), 0600), 0);
    WriteCommand(P + "\\pkzip -a " + Dos(locked) + " -b" + Dos(temp_) + "\\ -ya -s\"" + password + "\" @" + Dos(list_));
    pid_t launcher = StartLauncher(shown ? std::vector<std::string>{} : std::vector<std::string>{"-B"}, work_ / "src",
                                   shown ? std::map<std::string, std::string>{} : kNoDisplay);
    ASSERT_GT(launcher, 0);
    pid_t zip = 0;
    std::vector<pid_t> run;
    for (int i = 0; i < 1500 && !zip; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      run = Descendants(launcher);
      for (pid_t p : run)
        if (ExeName(p) == "pkzip") zip = p;
    }
    ASSERT_GT(zip, 0) << "the stand-in never started: " << Log();
    // Its arguments and environment are readable once its exec has set them up.
    std::string zipArgs, environment;
    for (int i = 0; i < 500 && (zipArgs.empty() || environment.empty()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      zipArgs = ProcFile(zip, "cmdline");
      environment = ProcFile(zip, "environ");
    }
    // Arguments in cmdline are separated by NUL, so "-s" between two NULs carries no value. The
    // length 9 is given because the literal would otherwise end at its first NUL.
    EXPECT_NE(zipArgs.find(std::string("\0-ya\0-s\0@", 9)), std::string::npos) << "a bare -s: " << zipArgs;
    // Descendants leaves out the process it starts from, so the launcher is added by hand.
    run.push_back(launcher);
    EXPECT_GE(run.size(), shown ? 4u : 2u) << "launcher, terminal, launcher inside it, stand-in";
    for (pid_t p : run) {
      std::string argv = ProcFile(p, "cmdline");
      EXPECT_EQ(argv.find("s3same"), std::string::npos) << ExeName(p) << ": " << argv;
    }
    // The closing NUL makes the match cover the whole value, including the part after the space.
    EXPECT_NE(environment.find(std::string("KX_ZIP_PASSWORD=") + password + '\0'), std::string::npos);
    {
      std::ofstream names(list_);
      names << "Read Me.txt\r\n";
    }
    EXPECT_TRUE(WaitForCommandFileGone());
    int status = WaitLauncher(launcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    std::string out;
    EXPECT_EQ(RunTool({"7z", "t", "-p" + password, locked.string()}, work_, &out), 0) << out;
    RunTool({"7z", "l", "-slt", "-p" + password, locked.string()}, work_, &out);
    EXPECT_NE(out.find("Method = AES-256"), std::string::npos) << out;
    EXPECT_NE(RunTool({"7z", "t", "-pwrong", locked.string()}, work_, &out), 0) << "it is encrypted";
    EXPECT_EQ(Log().find("s3same"), std::string::npos) << Log();
  }
}
