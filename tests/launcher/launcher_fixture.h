// A private temp directory, DOS spellings of host paths, and runs of the launcher the way the
// program starts it: `cmndargs` written, the launcher started, its disappearance awaited.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

class LauncherTest : public ::testing::Test {
 public:
  // The DOS spelling of a host path, as the program writes it.
  static std::string Dos(const fs::path& host);
  static void WriteFile(const fs::path& path, const std::string& text);
  static std::string ReadFile(const fs::path& path);
  // Runs a program to its end; its output (stdout and stderr) and exit code.
  static int RunTool(const std::vector<std::string>& argv, const fs::path& cwd, std::string* output = nullptr);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `cmndargs` (no line end) and the list file when `list` is given (CR LF lines).
  void WriteCommand(const std::string& command);
  void WriteList(const std::vector<std::string>& entries);
  // Starts the launcher with TEMPDIR and `flags` in `cwd`; `env` entries override (an empty value
  // removes the variable).
  pid_t StartLauncher(const std::vector<std::string>& flags, const fs::path& cwd,
                      const std::map<std::string, std::string>& env = {});
  // Waits (at most a minute) until `cmndargs` is gone.
  bool WaitForCommandFileGone();
  // Waits for the launcher to end; its exit status as waitpid gives it.
  int WaitLauncher(pid_t pid);
  // The whole run: start, wait for `cmndargs` to go, wait for the launcher; answers the exit code.
  int Run(const std::string& command, const std::vector<std::string>& flags, const fs::path& cwd,
          const std::map<std::string, std::string>& env = {});
  std::string Log() { return ReadFile(temp_ / "kxkbdtrp.log"); }
  // An X server of this test's own, made DISPLAY: typing into a window needs the focus, which
  // tests sharing one display would take from each other.
  bool StartPrivateDisplay();

  fs::path root_;   // everything of one test
  fs::path temp_;   // the program's KX5TEMP
  fs::path work_;   // files and archives
  fs::path list_;   // kx5files
  std::vector<pid_t> launchers_;  // ended at tear-down if a failed check left one running
  pid_t display_ = 0;
};
