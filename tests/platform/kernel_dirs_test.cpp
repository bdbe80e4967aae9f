/*
 * Checks where the platform finds its settings and its own program. Paths come back in DOS form
 * and are turned into host paths before they are compared.
 */
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace {

class KernelDirs : public KxScratch {};

TEST_F(KernelDirs, WindowsDirectoryIsTheSettingsDirectory) {
  char buf[MAX_PATH];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  ASSERT_GT(n, 0u);
  std::string host;
  ASSERT_TRUE(DosPathToHost(buf, host));
  EXPECT_EQ(host, windir_.string());
  char tiny[4];
  // On success the count leaves out the terminating null, but the size needed includes it: a path
  // of 12 characters asks for 13.
  EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1);  // the size needed
}

TEST_F(KernelDirs, SettingsDirectoryFallsBackToXdgConfigHome) {
  // KX_WINDIR takes precedence, so it must go before the fallback can show.
  unsetenv("KX_WINDIR");
  setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
  EXPECT_EQ(KxSettingsDirectory(), (root_ / "cfg" / "kestrix").string());
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "cfg" / "kestrix"));
}

TEST_F(KernelDirs, ModuleFileNameOfTheProgramNamesTheRunningFile) {
  char buf[MAX_PATH];
  int n = GetModuleFileName(0, buf, sizeof buf);
  ASSERT_GT(n, 0);
  std::string host;
  ASSERT_TRUE(DosPathToHost(buf, host));
  char self[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
  EXPECT_EQ(host, self);
  // The program directory has no trailing slash.
  EXPECT_EQ(KxProgramDirectory(), host.substr(0, host.rfind('/')));
}

}  // namespace
