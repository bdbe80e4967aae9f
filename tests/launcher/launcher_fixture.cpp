/*
 * Runs the real launcher program in a scratch directory and waits for it as its caller would. A
 * test puts a command in the cmndargs file, starts the launcher on the DOS form of the temp
 * directory, waits for that file to vanish and then collects the exit status; Run does these steps
 * in that order. Started processes are remembered, so TearDown can end those still running before
 * it deletes the directory. A private X display can be started for tests that need a terminal
 * window.
 */
#include "launcher_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dos.h"

extern char** environ;

namespace {

// Copies this process's environment with changes. An override with an empty value removes the
// variable instead of setting it to nothing.
std::vector<std::string> Environment(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    // Splits at the first equals sign, so A=b=c gives the key A and the value b=c.
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : overrides) {
    if (value.empty()) env.erase(key);
    else env[key] = value;
  }
  std::vector<std::string> out;
  for (const auto& [key, value] : env) out.push_back(key + "=" + value);
  return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            int outFd) {
  // These pointers refer to the caller's strings, which must outlive the spawn call. Both arrays
  // need a closing null.
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes directory in the child only; the test process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // With -1 the child keeps the test's own output and error streams.
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

void LauncherTest::SetUp() {
  char tmpl[] = "/tmp/kxlaunchXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root_ = tmpl;
  temp_ = root_ / "KX5TEMP";
  work_ = root_ / "Work";
  list_ = temp_ / "kx5files";
  fs::create_directories(temp_);
  fs::create_directories(work_);
  fs::create_directories(root_ / "windir");
  // Set in the test process itself, so later children inherit it through Environment.
  setenv("KX_WINDIR", (root_ / "windir").c_str(), 1);
}

void LauncherTest::TearDown() {
  for (pid_t pid : launchers_) {
    // Zero means still running. A launcher already collected by WaitLauncher gives -1 here and is
    // not signalled.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  // A failed fork leaves -1, and kill with -1 would signal every process it may reach.
  if (display_ > 0) {
    kill(display_, SIGTERM);
    waitpid(display_, nullptr, 0);
  }
  fs::remove_all(root_);
}

// Xvfb picks a free display itself and writes its number to descriptor 3, the pipe. Reading that
// line also waits until the server is ready.
bool LauncherTest::StartPrivateDisplay() {
  int ready[2];
  if (pipe(ready) != 0) return false;
  display_ = fork();
  if (display_ == 0) {
    dup2(ready[1], 3);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  // With this end closed, the read below ends if Xvfb exits without writing a number.
  close(ready[1]);
  std::string number;
  char ch;
  while (read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(ready[0]);
  if (display_ < 0 || number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

std::string LauncherTest::Dos(const fs::path& host) { return HostPathToDos(host.string()); }

void LauncherTest::WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string LauncherTest::ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int LauncherTest::RunTool(const std::vector<std::string>& argv, const fs::path& cwd, std::string* output) {
  char tmpl[] = "/tmp/kxtooloutXXXXXX";
  int fd = mkstemp(tmpl);
  pid_t pid = Spawn(argv, Environment({}), cwd, fd);
  // A status of -1 does not count as a normal exit, so a failed spawn also returns -1.
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  if (output) *output = ReadFile(tmpl);
  close(fd);
  unlink(tmpl);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LauncherTest::WriteCommand(const std::string& command) { WriteFile(temp_ / "cmndargs", command); }

void LauncherTest::WriteList(const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& e : entries) text += e + "\r\n";
  WriteFile(list_, text);
}

pid_t LauncherTest::StartLauncher(const std::vector<std::string>& flags, const fs::path& cwd,
                                  const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv{std::string(KX_BIN_DIR) + "/kxkbdtrp.exe", Dos(temp_)};
  argv.insert(argv.end(), flags.begin(), flags.end());
  pid_t pid = Spawn(argv, Environment(env), cwd, -1);
  // Recorded for TearDown, in case the test ends before waiting for it.
  if (pid > 0) launchers_.push_back(pid);
  return pid;
}

// The launcher removes the command file, so its absence is the signal; gives up after a minute.
bool LauncherTest::WaitForCommandFileGone() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (fs::exists(temp_ / "cmndargs")) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Returns the raw wait status, which callers decode with WIFEXITED and WEXITSTATUS.
int LauncherTest::WaitLauncher(pid_t pid) {
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

int LauncherTest::Run(const std::string& command, const std::vector<std::string>& flags, const fs::path& cwd,
                      const std::map<std::string, std::string>& env) {
  // The command file must exist before the launcher starts, or the wait below would succeed at
  // once.
  WriteCommand(command);
  pid_t pid = StartLauncher(flags, cwd, env);
  EXPECT_GT(pid, 0);
  EXPECT_TRUE(WaitForCommandFileGone());
  int status = WaitLauncher(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
