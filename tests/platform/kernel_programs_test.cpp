/*
 * Starts shell scripts and a host command through WinExec, loads shared libraries through
 * LoadLibrary, and checks what reaches them and which codes come back. Started programs run on
 * their own while the test goes on, so a script reports through an output file that it renames
 * into place when finished, and the test polls for that file. The programs and libraries mostly
 * sit in the fixture's mixed-case tree on drive T:, and the tests name them in DOS form with other
 * capitals. The last tests ask for the module behind an address and for the system flags.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace fs = std::filesystem;

namespace {

// Waits for a started program's output file to be complete (its last line ends the file).
std::string WaitFor(const fs::path& p) {
  // 400 tries 25 ms apart allow about ten seconds. A file that does not exist yet reads as an
  // empty string, so it simply counts as not ready.
  for (int i = 0; i < 400; ++i) {
    std::ifstream in(p);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return "<nothing>";
}

class Programs : public KxDosTree {
 protected:
  // A program that writes its arguments and show state to `out`.
  void Script(const fs::path& at, const fs::path& out) {
    // Each argument is printed with a bar after it and the show state ends the line, so one
    // argument "last" shown normally gives "last|1". The final mv makes the file appear whole
    // under the name WaitFor polls.
    Write(at, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + out.string() +
                  ".part'\necho \"$KX_SHOWSTATE\" >> '" + out.string() + ".part'\nmv '" + out.string() +
                  ".part' '" + out.string() + "'\n");
    chmod(at.c_str(), 0755);
  }
};

TEST_F(Programs, HostProgramsGetHostPaths) {
  fs::path out = root_ / "out1";
  Script(tree_ / "Mixed" / "With Space" / "Run.Sh", out);
  UINT r = WinExec("\"T:\\MIXED\\WITH SPACE\\RUN.SH\" \"two words\" T:\\MIXED\\DATA.ZIP C:\\ plain", SW_SHOWMINIMIZED);
  EXPECT_GE(r, 32u);
  EXPECT_EQ(WaitFor(out), "two words|" + (tree_ / "Mixed" / "Data.ZIP").string() + "|/|plain|2\n");
}

TEST_F(Programs, AnUnquotedProgramPathWithBlanksRuns) {
  fs::path out = root_ / "out3";
  Script(tree_ / "Mixed" / "With Space" / "Run.Sh", out);
  // Cutting at the first blank would look for T:\MIXED\WITH. The leading blank and the doubled one
  // must not turn into empty arguments.
  EXPECT_GE(WinExec(" T:\\MIXED\\WITH SPACE\\RUN.SH  last", SW_SHOWNORMAL), 32u);
  EXPECT_EQ(WaitFor(out), "last|1\n");
}

TEST_F(Programs, ChildrenDoNotInheritTheAutomationSocket) {
  fs::path out = root_ / "out4";
  Write(tree_ / "Mixed" / "Env.Sh", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"${KX_AUTOMATION-unset}\" \"$KX_SHOWSTATE\" "
                                    "\"$KX_KEPT\" > '" + out.string() + ".part'\nmv '" + out.string() + ".part' '" +
                                    out.string() + "'\n");
  chmod((tree_ / "Mixed" / "Env.Sh").c_str(), 0755);
  // Both variables are set in the test's own environment: KX_KEPT shows that the rest is still
  // passed on, and ${KX_AUTOMATION-unset} prints "unset" just when the variable is absent, not
  // when it is empty.
  setenv("KX_AUTOMATION", (root_ / "automation.sock").c_str(), 1);
  setenv("KX_KEPT", "kept", 1);
  UINT r = WinExec("T:\\MIXED\\ENV.SH", SW_SHOWMINIMIZED);
  unsetenv("KX_AUTOMATION");
  unsetenv("KX_KEPT");
  EXPECT_GE(r, 32u);
  EXPECT_EQ(WaitFor(out), "unset|2|kept\n");
}

TEST_F(Programs, DosNamesWithoutAFileRunTheHostCommand) {
  for (const char* command : {"touch T:\\MIXED\\One.Txt", "TOUCH.EXE T:\\MIXED\\Two.Txt", "Touch.Com T:\\MIXED\\Three.Txt"})
    EXPECT_GE(WinExec(command, SW_HIDE), 32u) << command;
  for (const char* name : {"One.Txt", "Two.Txt", "Three.Txt"}) {
    bool made = false;
    // touch leaves an empty file, which WaitFor would never accept, so this loop polls for
    // existence instead.
    for (int i = 0; i < 400 && !made; ++i) {
      made = fs::exists(tree_ / "Mixed" / name);
      if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(made) << name;
  }
}

TEST_F(Programs, ProgramsOfTheProgramDirectoryGetDosArguments) {
  // This directory lies outside the scratch tree, so the process id keeps parallel runs apart and
  // the test removes the script itself, after the output has arrived.
  fs::path script = fs::path(KxProgramDirectory()) / ("kxtest-" + std::to_string(getpid()) + ".exe");
  fs::path out = root_ / "out2";
  Script(script, out);
  UINT r = WinExec((script.filename().string() + " T:\\MIXED\\DATA.ZIP").c_str(), SW_SHOWNORMAL);
  std::string got = WaitFor(out);
  fs::remove(script);
  EXPECT_GE(r, 32u);
  EXPECT_EQ(got, "T:\\MIXED\\DATA.ZIP|1\n");
}

TEST_F(Programs, FailuresGiveWin16Codes) {
  Write(tree_ / "Mixed" / "NotAProgram.Exe", "MZ");
  // 2 means file not found, 3 path not found and 11 a bad program format. The two-byte file exists
  // but cannot run, hence 11, while climbing above the root of T: counts as a bad path.
  struct Case {
    const char* command;
    UINT code;
  } cases[] = {{"", 2},
               {"NOSUCHPROGRAMKX.EXE /x", 2},
               {"T:\\MIXED\\NOSUCHPROGRAMKX.EXE", 2},
               {"T:\\NOWHERE\\tool.sh", 3},
               {"T:\\..\\x.sh", 3},
               {"T:\\MIXED\\NOTAPROGRAM.EXE", 11}};
  for (const Case& c : cases) EXPECT_EQ(WinExec(c.command, SW_SHOWNORMAL), c.code) << c.command;
}

std::string SystemZlib() {
  for (const char* dir : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib/aarch64-linux-gnu",
                          "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib", "/lib"})
    if (fs::exists(fs::path(dir) / "libz.so.1")) return (fs::path(dir) / "libz.so.1").string();
  return {};
}

TEST_F(Programs, LibrariesLoadByDosNameWithoutRegardToCase) {
  std::string zlib = SystemZlib();
  ASSERT_FALSE(zlib.empty()) << "zlib is a build dependency";
  fs::copy_file(zlib, tree_ / "Mixed" / "ZLib1.Dll");
  HINSTANCE h = LoadLibrary("t:\\mixed\\zlib1.dll");
  ASSERT_GE(h, 32);
  // Drives count from 1 for A:, so 20 is T:.
  ASSERT_EQ(_chdrive(20), 0);
  ASSERT_EQ(_chdir("T:\\MIXED"), 0);
  // Loading the same file again returns the same handle and adds a use, which the two FreeLibrary
  // calls below give back one at a time.
  EXPECT_EQ(LoadLibrary("ZLIB1"), h);  // the current directory, ".DLL" added
  using Version = const char* (*)();
  auto version = reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(h, "zlibVersion")));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
  EXPECT_EQ(GetProcAddress(h, "noSuchFunction"), nullptr);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileName(h, name, sizeof name), 0);
  EXPECT_STREQ(name, "T:\\Mixed\\ZLib1.Dll");
  FreeLibrary(h);
  EXPECT_NE(GetProcAddress(h, "zlibVersion"), nullptr);  // one use is left
  FreeLibrary(h);
  EXPECT_EQ(GetProcAddress(h, "zlibVersion"), nullptr);
  EXPECT_EQ(LoadLibrary("NOSUCH.DLL"), 2);
  EXPECT_EQ(LoadLibrary("T:\\MIXED\\DATA.ZIP"), 11);
}

TEST_F(Programs, ALibraryFindsItsOwnFile) {
  HINSTANCE self = KxModuleOfAddress(reinterpret_cast<const void*>(&LoadLibrary));
  ASSERT_NE(self, 0);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileName(self, name, sizeof name), 0);
  std::string host;
  ASSERT_TRUE(DosPathToHost(name, host));
  EXPECT_EQ(fs::path(host).filename(), "libkxplatform.so");
  EXPECT_EQ(KxModuleOfAddress(reinterpret_cast<const void*>(&LoadLibrary)), self);
}

TEST(System, FlagsAndErrorMode) {
  EXPECT_EQ(GetWinFlags() & WF_WINNT, 0u);
  EXPECT_NE(GetWinFlags() & WF_ENHANCED, 0u);
  // The low byte holds the major version and the high byte the minor one: 3 and 0x0A, or 3.10.
  EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
  UINT before = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(before), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

}  // namespace
