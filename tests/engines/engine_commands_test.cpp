// The command lines the program composes, run through the engine libraries' entries exactly as
// the program calls them: two blanks between items, DOS paths, list files with CR LF lines.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engines/engine.h"
#include "engines/zip/reader.h"
#include "platform/dos.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

// Runs composed command texts through the zip and unzip entries of two loaded libraries and checks
// the result code, the files, the archive members and the message boxes. SetUp loads the libraries
// and fills src with sample files; a test then moves with Cd, writes names with List, and calls
// Zip or Unzip with a text that refers to that list through L(). The current directory and the
// record of message boxes belong to the whole process, so the fixture restores the one and clears
// the other.
class Engines : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KX_HEADLESS", "1", 1);
    // Boxes recorded by an earlier test would upset the checks on their number and on the text of
    // box 0.
    KxTestClearMessageBoxes();
    for (int i = 0; i < 2; i++) {
      std::string path = std::string(KX_BIN_DIR) + (i ? "/KXDLL2.DLL" : "/KXDLL1.DLL");
      // RTLD_NOW resolves every symbol at load, so a missing one fails here with a dlerror text
      // and not in the middle of a test. RTLD_LOCAL keeps the symbols of one library from serving
      // the other.
      lib_[i] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      ASSERT_NE(lib_[i], nullptr) << dlerror();
    }
    zip_ = reinterpret_cast<KX_ENGINE_ENTRY>(dlsym(lib_[0], "zip"));
    unzip_ = reinterpret_cast<KX_ENGINE_ENTRY>(dlsym(lib_[1], "unzip"));
    ASSERT_TRUE(zip_ && unzip_);
    char buf[4096];
    // Cd moves the whole process, so the starting directory is kept for TearDown to return to.
    saved_ = getcwd(buf, sizeof buf);
    WriteFile(dir_ / "src/readme.txt", SampleText(20000));
    WriteFile(dir_ / "src/prog.exe", SampleNoise(5000));
    WriteFile(dir_ / "src/help.dll", SampleText(3000, 9));
    WriteFile(dir_ / "src/sub/deep.txt", SampleText(7000, 2));
    fs::create_directories(dir_ / "temp");
  }
  void TearDown() override {
    if (_chdir(HostPathToDos(saved_).c_str()) != 0) ADD_FAILURE();
    for (void* l : lib_)
      if (l) dlclose(l);
  }
  // The DOS spelling of a path in the test directory, as the program would give it.
  std::string Dos(const std::string& name) { return HostPathToDos(dir_ / name); }
  // Every call overwrites the same temp/kx5files. The list must therefore be written before the
  // engine call that reads it, and the latest call wins.
  void List(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteFile(dir_ / "temp/kx5files", text);
  }
  std::string L() { return '@' + Dos("temp") + "\\kx5files"; }
  // The closing backslash marks a directory, both after -b and where the text gives it as the
  // extraction target.
  std::string T() { return Dos("temp") + "\\"; }
  // As the program does: through the DOS services, which move the host's directory too.
  void Cd(const std::string& name) { ASSERT_EQ(_chdir(Dos(name).c_str()), 0); }
  // Passes no owner window and the accepted caller value. Tests that need another owner or caller
  // use zip_ and unzip_ directly.
  int Zip(const std::string& text) { return zip_(0, text.c_str(), KX_ENGINE_CALLER); }
  int Unzip(const std::string& text) { return unzip_(0, text.c_str(), KX_ENGINE_CALLER); }
  std::vector<std::string> Names(const std::string& archive) {
    std::vector<std::string> names;
    kxzip::ZipReader r(dir_ / archive);
    for (const auto& m : r.members()) names.push_back(m.name);
    // Sorted by bytes, so expected lists must be in that order too, whatever order the archive
    // holds: "sub/" comes before "sub/deep.txt".
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  void* lib_[2] = {};
  KX_ENGINE_ENTRY zip_ = nullptr, unzip_ = nullptr;
  std::string saved_;
};

using NameList = std::vector<std::string>;

}  // namespace

TEST_F(Engines, AddFreshenUpdateDeleteAsComposed) {
  std::string A = Dos("new.zip");
  Cd("src");
  // Upper case and backslashes must still find the lower-case files on disk. help.dll is not
  // listed, so it must be missing from the archive until the update below.
  List({"README.TXT", "PROG.EXE", "SUB\\*.*"});
  // Drag of files and a directory row, Relative path storage, recursion, maximum compression.
  EXPECT_EQ(Zip("-a  -ex  -)  -=  -~  -3  -+  --  -(  -w  -rp  -P  -k  -b" + T() + "  " + A +
                "  " + L() + "  -q"),
            KX_ENGINE_OK);
  EXPECT_EQ(Names("new.zip"), (NameList{"prog.exe", "readme.txt", "sub/deep.txt"}));
  std::string out;
  EXPECT_EQ(Shell("unzip -tq " + Quote(dir_ / "new.zip"), &out), 0) << out;

  // Freshen from the archive's directory: only the changed file is replaced.
  WriteFile(dir_ / "src/readme.txt", "changed\n");
  // Zip entries keep DOS times in steps of two seconds, so a file rewritten moments after
  // archiving could look no newer. An hour ahead leaves no doubt.
  fs::last_write_time(dir_ / "src/readme.txt", fs::file_time_type::clock::now() + std::chrono::hours(1));
  // With the copy inside src, the archive lies among the files that the later update scans.
  fs::copy_file(dir_ / "new.zip", dir_ / "src/new.zip");
  std::string A2 = Dos("src/new.zip");
  EXPECT_EQ(Zip("  -f   " + A2 + "  -ex  -)  -=  -e0  -w  -rp  -P  -k  -b" + T() + "  -q"), KX_ENGINE_OK);
  Shell("unzip -p " + Quote(dir_ / "src/new.zip") + " readme.txt", &out);
  EXPECT_EQ(out, "changed\n");

  // Update adds what is new; the archive itself is never added to itself.
  WriteFile(dir_ / "src/extra.txt", "extra\n");
  // With no names given, the update takes in everything below src that is missing: extra.txt,
  // written just now, and help.dll, left out of the first list.
  EXPECT_EQ(Zip("  -u   " + A2 + "  -ex  -e0  -)  -=  -~  -w  -rp  -P  -o  -b" + T() + "  -q"), KX_ENGINE_OK);
  EXPECT_EQ(Names("src/new.zip"), (NameList{"extra.txt", "help.dll", "prog.exe", "readme.txt", "sub/deep.txt"}));

  // Delete (Manager route; the quiet switch follows after one blank).
  List({"prog.exe", "SUB\\DEEP.TXT"});
  // SUB\DEEP.TXT has to match the stored name sub/deep.txt, so neither case nor the kind of slash
  // may count in the comparison.
  EXPECT_EQ(Zip("-d  " + A2 + "  " + L() + "  -b" + T() + " -q"), KX_ENGINE_OK);
  EXPECT_EQ(Names("src/new.zip"), (NameList{"extra.txt", "help.dll", "readme.txt"}));
  // Express delete with its own order of items.
  List({"extra.txt"});
  EXPECT_EQ(Zip("  -d  " + A2 + "  -k  -b" + T() + "  " + L() + "  -q"), KX_ENGINE_OK);
  EXPECT_EQ(Names("src/new.zip"), (NameList{"help.dll", "readme.txt"}));
}

TEST_F(Engines, ExtractTestAndOpenAsComposed) {
  // The cd happens in the shell's own process and leaves the test's directory alone. The archive
  // is written beside src, so it cannot pack itself.
  ASSERT_EQ(Shell("cd " + Quote(dir_ / "src") + " && zip -qr ../a.zip ."), 0);
  std::string A = Dos("a.zip");
  struct Case {
    const char* label;
    std::string cwd, text, expect;  // expect: a file that must exist afterwards
  } cases[] = {
      {"extract command", "x1", A + "  -d  -o  -en  -)  -3  -+  --    " + L() + " -q", "x1/sub/deep.txt"},
      {"drag extract", "x2", "  -o  -d  -en  -er  " + A + "  " + L() + "  -q", "x2/sub/deep.txt"},
      {"open member", "temp", "  " + A + "   sub/deep.txt   -o   " + T() + " -q", "temp/deep.txt"},
      {"express extract", "x3", "  -o  -d  " + A + "  " + Dos("x3") + "\\  " + L() + "  -q", "x3/readme.txt"},
      {"whole archive", "x4", A + "  -d  -o  -)  -3  -+  --  -er  *.*  -q", "x4/prog.exe"},
      {"run member", "temp", A + "  prog.exe  *.DLL  *.OVL    -o  -)  -er  -q", "temp/help.dll"},
      {"convert", "x5", A + "  " + Dos("x5") + "\\  -o  -)  -3  -+  --  -q", "x5/readme.txt"},
  };
  for (const Case& c : cases) {
    fs::create_directories(dir_ / c.cwd);
    // The directory must exist before Cd enters it, and extraction without a target lands there.
    // Only the texts built with L() read the list written next.
    Cd(c.cwd);
    List({"README.TXT", "sub\\deep.txt"});
    // The run member text also asks for *.OVL, which no member matches; OK is still expected
    // because the other names are found.
    EXPECT_EQ(Unzip(c.text), KX_ENGINE_OK) << c.label;
    EXPECT_TRUE(fs::exists(dir_ / c.expect)) << c.label;
  }
  EXPECT_EQ(ReadFile(dir_ / "x1/readme.txt"), ReadFile(dir_ / "src/readme.txt"));
  // Two cases extract into temp, and neither names readme.txt. Without -d, sub/deep.txt lands
  // there as plain deep.txt.
  EXPECT_FALSE(fs::exists(dir_ / "temp/readme.txt")) << "open extracts the one member";
  EXPECT_EQ(Unzip("-t  " + A + "  -q"), KX_ENGINE_OK);
  EXPECT_EQ(Unzip("  -t   " + A), KX_ENGINE_OK);
}

TEST_F(Engines, ConvertMovesTheExtractedFiles) {
  // A separate tree is used because -m deletes its sources once they are stored. With -rp, *.*
  // also reaches two/three.txt.
  fs::create_directories(dir_ / "conv");
  WriteFile(dir_ / "conv/one.txt", "1\n");
  WriteFile(dir_ / "conv/two/three.txt", "3\n");
  Cd("conv");
  EXPECT_EQ(Zip("  -m   " + Dos("out.zip") + "   *.*  -ex  -)  -=  -w  -rp  -o  -b" + T() + "  -q"), KX_ENGINE_OK);
  EXPECT_EQ(Names("out.zip"), (NameList{"one.txt", "two/three.txt"}));
  EXPECT_FALSE(fs::exists(dir_ / "conv/one.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "conv/two/three.txt"));
}

TEST_F(Engines, BadCommandsChangeNothing) {
  ASSERT_EQ(Shell("cd " + Quote(dir_ / "src") + " && zip -qr ../a.zip ."), 0);
  // The exact bytes are kept, so a rewrite that leaves the same members would be noticed as well.
  std::string before = ReadFile(dir_ / "a.zip");
  Cd("src");
  List({"readme.txt"});
  struct Case {
    bool zip;
    std::string text;
    int result;
  } cases[] = {
      {true, "-a  -zz  " + Dos("a.zip") + "  " + L(), KX_ENGINE_BAD_COMMAND},
      {true, "-a  -ex", KX_ENGINE_BAD_COMMAND},
      {true, "-d  " + Dos("a.zip") + "  nosuch.txt", KX_ENGINE_NOTHING},
      {true, "-a  " + Dos("a.zip") + "  @" + Dos("temp") + "\\missing", KX_ENGINE_BAD_COMMAND},
      {false, Dos("a.zip") + "  -q  -y", KX_ENGINE_BAD_COMMAND},
      {false, Dos("nosuch.zip") + "  -q", KX_ENGINE_BAD_ARCHIVE},
  };
  // Each text is run once and in table order, which ties box 0 to the -zz case. A delete that
  // matches nothing has its own result, apart from a malformed command.
  for (const Case& c : cases) EXPECT_EQ(c.zip ? Zip(c.text) : Unzip(c.text), c.result) << c.text;
  EXPECT_EQ(ReadFile(dir_ / "a.zip"), before);
  // Each failure was shown in a box; the first names the unknown switch.
  ASSERT_EQ(KxTestMessageBoxes().size(), std::size(cases));
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("-zz"), std::string::npos);
  // The command itself is valid, so the refusal can come only from the caller value 1234, and
  // b.zip must not appear.
  EXPECT_EQ(zip_(0, ("-a  " + Dos("b.zip") + "  readme.txt").c_str(), 1234), KX_ENGINE_BAD_CALLER);
  EXPECT_FALSE(fs::exists(dir_ / "b.zip"));
}

TEST_F(Engines, QuestionsProgressAndTypedTextUseWindows) {
  ASSERT_EQ(Shell("cd " + Quote(dir_ / "src") + " && zip -qr ../a.zip readme.txt help.dll"), 0);
  fs::create_directories(dir_ / "x");
  // Both files differ from their members in a.zip, so the contents show afterwards which one was
  // kept and which replaced.
  WriteFile(dir_ / "x/readme.txt", "mine\n");
  WriteFile(dir_ / "x/help.dll", "mine too\n");
  Cd("x");
  // Without -o each existing file is asked about: keep readme.txt, replace help.dll.
  KxTestQueueMessageBoxAnswer(IDNO);
  // Answers are queued before the call, which does not return until its questions are settled.
  // They are used in order: No for readme.txt, the first member stored, then Yes for help.dll.
  KxTestQueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(Unzip(Dos("a.zip") + "  -q"), KX_ENGINE_OK);
  EXPECT_EQ(ReadFile(dir_ / "x/readme.txt"), "mine\n");
  EXPECT_EQ(ReadFile(dir_ / "x/help.dll"), ReadFile(dir_ / "src/help.dll"));
  ASSERT_EQ(KxTestMessageBoxes().size(), 2u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("readme.txt"), std::string::npos);
  // The comment is typed into the engine's own entry window; Escape there changes nothing.
  static std::vector<std::string> typing;
  WNDCLASS typist{};
  typist.lpszClassName = "kxtesttypist";
  // A lambda used as a window procedure cannot capture, so the keys reach it through the static
  // vector typing. Messages other than WM_USER + 8 go to the default handling.
  typist.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_USER + 8) return DefWindowProc(h, m, w, l);
    if (HWND e = FindWindow("KXEngineEntry", nullptr)) KxTestKeys(e, typing);
    return 0;
  };
  RegisterClass(&typist);
  HWND typer = CreateWindow("kxtesttypist", "t", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 0, nullptr);
  std::string before = ReadFile(dir_ / "a.zip");
  typing = {"Escape"};
  // Posted, not sent: the message waits in the queue until the engine's own message loop delivers
  // it, when the entry window is open. After the call it would be too late, as Zip returns only
  // once that window is closed.
  PostMessage(typer, WM_USER + 8, 0, 0);
  EXPECT_EQ(Zip("  -z   " + Dos("a.zip") + "  -k  -b" + T() + " -q"), KX_ENGINE_CANCELLED);
  EXPECT_EQ(ReadFile(dir_ / "a.zip"), before);
  // The vector is refilled before each post, since the procedure reads it only when the message
  // arrives.
  typing = {"Typed title", "Enter"};
  PostMessage(typer, WM_USER + 8, 0, 0);
  EXPECT_EQ(Zip("  -z   " + Dos("a.zip") + "  -k  -b" + T() + " -q"), KX_ENGINE_OK);
  std::string out;
  Shell("zipinfo -z " + Quote(dir_ / "a.zip"), &out);
  EXPECT_NE(out.find("Typed title"), std::string::npos) << out;
  // A wrong password is asked again in the same window.
  ASSERT_TRUE(MakeEncrypted("cd " + Quote(dir_ / "src") + " && zip -q -P good ../p.zip readme.txt",
                            dir_ / "p.zip", "bad"));
  fs::create_directories(dir_ / "y");
  Cd("y");
  typing = {"good", "Enter"};
  PostMessage(typer, WM_USER + 8, 0, 0);
  // -sbad supplies the first try. When it fails, the entry window opens, the waiting message types
  // "good", and OK shows that the second try was accepted.
  EXPECT_EQ(Unzip(Dos("p.zip") + "  -o  -sbad  -q"), KX_ENGINE_OK);
  EXPECT_EQ(ReadFile(dir_ / "y/readme.txt"), ReadFile(dir_ / "src/readme.txt"));
  // The window goes first, because Windows does not unregister a class that still has windows.
  DestroyWindow(typer);
  UnregisterClass("kxtesttypist", 0);
  // Without -q a progress window shows while the engine works, with its owner disabled; closing
  // it cancels, and the archive is not made.
  static bool ownerDisabled = false;
  WNDCLASS wc{};
  wc.lpszClassName = "kxtestowner";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_USER + 7) return DefWindowProc(h, m, w, l);
    // The state is read while the engine is running, because the owner is enabled again by the
    // time the call returns.
    ownerDisabled = !IsWindowEnabled(h);
    if (HWND progress = FindWindow("KXEngineProgress", nullptr)) SendMessage(progress, WM_CLOSE, 0, 0);
    return 0;
  };
  RegisterClass(&wc);
  HWND owner = CreateWindow("kxtestowner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
  ASSERT_NE(owner, 0);
  // As with the typist, the message must be queued before the engine starts, so that it is handled
  // while the progress window exists.
  PostMessage(owner, WM_USER + 7, 0, 0);
  Cd("src");
  std::string text = "-a  " + Dos("src/q.zip") + "  readme.txt";
  EXPECT_EQ(zip_(owner, text.c_str(), KX_ENGINE_CALLER), KX_ENGINE_CANCELLED);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again afterwards";
  EXPECT_FALSE(fs::exists(dir_ / "src/q.zip"));
  EXPECT_EQ(FindWindow("KXEngineProgress", nullptr), 0);
  // The same for an extraction: nothing is left behind.
  fs::create_directories(dir_ / "z");
  Cd("z");
  // The first message was used up by the zip call, so the extraction needs one of its own.
  PostMessage(owner, WM_USER + 7, 0, 0);
  text = Dos("a.zip") + "  -o";
  EXPECT_EQ(unzip_(owner, text.c_str(), KX_ENGINE_CALLER), KX_ENGINE_CANCELLED);
  EXPECT_TRUE(fs::is_empty(dir_ / "z"));
  DestroyWindow(owner);
  UnregisterClass("kxtestowner", 0);
}

TEST_F(Engines, APlainNamePicksTheMemberOfThatFullName) {
  WriteFile(dir_ / "src/sub/readme.txt", "inner\n");
  ASSERT_EQ(Shell("cd " + Quote(dir_ / "src") + " && zip -qr ../a.zip readme.txt sub"), 0);
  List({"README.TXT"});
  EXPECT_EQ(Zip("-d  " + Dos("a.zip") + "  " + L() + "  -b" + T() + " -q"), KX_ENGINE_OK);
  // Only the readme.txt at the top is gone; sub/readme.txt shares just its last part with the list
  // line and stays. "sub/" is the directory entry that zip -r stores.
  EXPECT_EQ(Names("a.zip"), (NameList{"sub/", "sub/deep.txt", "sub/readme.txt"}));
  // A wildcard without a directory still reaches into every directory.
  List({"*.TXT"});
  EXPECT_EQ(Zip("-d  " + Dos("a.zip") + "  " + L() + "  -b" + T() + " -q"), KX_ENGINE_OK);
  // The directory entry does not match *.TXT, so it outlives the files that were in it.
  EXPECT_EQ(Names("a.zip"), (NameList{"sub/"}));
}

TEST_F(Engines, FullPathsFromTheDriveRoot) {
  // Full path storage: every list line is a full DOS path and the engine runs in the drive's root.
  std::string src = Dos("src");
  // The first three characters are the drive's root: C:\work\src gives C:\.
  std::string root = src.substr(0, 3);
  ASSERT_EQ(_chdir(root.c_str()), 0);
  List({src + "\\README.TXT", src + "\\SUB\\*.*"});
  EXPECT_EQ(Zip("-a  -P  -b" + T() + "  " + Dos("full.zip") + "  " + L() + "  -q"), KX_ENGINE_OK);
  // Stored names drop the root and use forward slashes, so C:\work\src becomes work/src before the
  // expected names are built on it.
  std::string prefix = src.substr(3);
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  EXPECT_EQ(Names("full.zip"), (NameList{prefix + "/readme.txt", prefix + "/sub/deep.txt"}));
}

TEST_F(Engines, AFileNamedTwiceIsAddedOnce) {
  Cd("src");
  struct Case {
    const char* switches;
    NameList given;
    bool listed;  // in the list file, else as operands
    NameList stored;
  };
  const Case cases[] = {
      {"", {"readme.txt", ".\\readme.txt"}, true, {"readme.txt"}},
      {"", {"prog.exe", "prog.exe"}, false, {"prog.exe"}},
      {"", {"README.TXT", "readme.txt"}, true, {"readme.txt"}},
      {"-rp", {"SUB", "SUB\\DEEP.TXT"}, true, {"sub/deep.txt"}},
      {"-rp", {"*.*", "sub\\deep.txt", ".\\HELP.DLL"}, false,
       {"help.dll", "prog.exe", "readme.txt", "sub/deep.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given[0] + " " + c.given[1]);
    KxTestClearMessageBoxes();
    // -a would add to the archive left by the previous row and blur the result. Removing a file
    // that is not there is no error.
    fs::remove(dir_ / "twice.zip");
    std::string names;
    for (const std::string& n : c.given) names += "  " + n;
    if (c.listed) {
      List(c.given);
      names = "  " + L();
    }
    // An empty switch adds no blanks at all, while "-rp" gives "-a  -rp  " and then the archive.
    std::string sw = *c.switches ? std::string("  ") + c.switches : std::string();
    EXPECT_EQ(Zip("-a" + sw + "  " + Dos("twice.zip") + names + "  -q"), KX_ENGINE_OK);
    std::string out;
    // unzip -Z1 prints one name per line, so a member stored twice would show as two lines.
    // Because of the sort, stored must list its names in order.
    ASSERT_EQ(Shell("unzip -Z1 " + Quote(dir_ / "twice.zip") + " | sort", &out), 0) << out;
    std::string expected;
    for (const std::string& n : c.stored) expected += n + "\n";
    EXPECT_EQ(out, expected);
    // The box text is read only when the check fails, so an empty record is never indexed.
    EXPECT_TRUE(KxTestMessageBoxes().empty()) << KxTestMessageBoxes()[0].text;
  }
  // Two files under one member name (paths not stored): the first is added, the second named.
  WriteFile(dir_ / "src/other/readme.txt", "other\n");
  fs::remove(dir_ / "twice.zip");
  KxTestClearMessageBoxes();
  // Without -rp both files would be stored as readme.txt. The clash gives a warning, not a
  // failure, and the archive is still made.
  EXPECT_EQ(Zip("-a  " + Dos("twice.zip") + "  readme.txt  other\\readme.txt  -q"), KX_ENGINE_WARNING);
  EXPECT_EQ(Names("twice.zip"), NameList{"readme.txt"});
  std::string out;
  Shell("unzip -p " + Quote(dir_ / "twice.zip") + " readme.txt", &out);
  // These are the 20000 bytes SetUp wrote to src/readme.txt, so the first file was stored and not
  // the one holding "other".
  EXPECT_EQ(out, SampleText(20000));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("other/readme.txt was not added"), std::string::npos)
      << KxTestMessageBoxes()[0].text;
}
