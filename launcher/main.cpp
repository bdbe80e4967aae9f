// kxkbdtrp.exe TEMPDIR [-T] [-B] [-V]: runs the command in TEMPDIR's `cmndargs` and removes
// `cmndargs` when the command has ended, whatever its outcome.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "launcher/command_line.h"
#include "kx52/drivers/dos_run_files.h"
#include "launcher/process.h"
#include "launcher/programs.h"
#include "launcher/run_plan.h"
#include "launcher/texts.h"
#include "platform/dos.h"

namespace {

std::string SelfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : "kxkbdtrp.exe";
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The terminal command: KX_TERMINAL (a terminal taking -T TITLE and -e PROGRAM ARGS, as Debian's
// x-terminal-emulator does) or xterm. Empty, with `why` set, when no window can be opened.
std::vector<std::string> TerminalCommand(std::string& why) {
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    why = "no display";
    return {};
  }
  const char* chosen = getenv("KX_TERMINAL");
  std::vector<std::string> words = SplitCommandLine(chosen && *chosen ? chosen : "xterm");
  if (words.empty()) words.push_back("xterm");
  if (words[0].find('/') == std::string::npos) words[0] = FindOnPath(words[0]);
  if (words[0].empty()) {
    why = std::string(chosen && *chosen ? chosen : "xterm") + " is not installed";
    return {};
  }
  return words;
}

Outcome RunInBackground(const RunPlan& plan, int logFd) {
  int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  SpawnSpec spec{plan.program, {plan.program}, plan.environment, plan.cwd, devNull, logFd, logFd};
  spec.argv.insert(spec.argv.end(), plan.args.begin(), plan.args.end());
  Outcome outcome;
  pid_t pid = Spawn(spec, outcome);
  if (devNull >= 0) close(devNull);
  return pid < 0 ? outcome : WaitFor(pid);
}

// What became of a run, in words; a scanner that tells infected files by its exit code is read.
std::string Report(const Outcome& outcome, const std::string& name, bool scan) {
  const ProgramInfo* info = scan ? FindProgramInfo(name) : nullptr;
  if (info && info->infectedExit && outcome.kind == Outcome::Exited) {
    if (outcome.code == info->infectedExit) return Text(LauncherText::InfectedFound, {name});
    if (outcome.code == 0) return Text(LauncherText::NoInfection, {name});
  }
  return DescribeOutcome(outcome, name);
}

// Runs the command in a terminal window through this program's --in-terminal mode (--scan for a
// scanner, whose window always waits for a key so that its report can be read). Answers false
// when the terminal never started it (so the caller may run it without a window).
bool RunInTerminal(const std::vector<std::string>& terminal, const RunPlan& plan, const std::string& hostTemp,
                   const std::string& commandFile, const std::string& identity, bool scan, int logFd,
                   Outcome& outcome) {
  std::string status = hostTemp + "/kxkbdtrp.statusXXXXXX";
  int fd = mkostemp(status.data(), O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  SpawnSpec spec{terminal[0], terminal, plan.environment, plan.cwd, -1, logFd, logFd};
  for (const char* word : {"-T", plan.title.c_str(), "-e"}) spec.argv.emplace_back(word);
  for (const std::string& word : {SelfPath(), std::string("--in-terminal"), status, commandFile, identity})
    spec.argv.push_back(word);
  if (scan) spec.argv.emplace_back("--scan");
  for (const std::string& word : {std::string("--"), plan.program}) spec.argv.push_back(word);
  spec.argv.insert(spec.argv.end(), plan.args.begin(), plan.args.end());
  pid_t pid = Spawn(spec, outcome);
  if (pid >= 0) outcome = WaitFor(pid);
  std::string report = ReadFile(status);
  unlink(status.c_str());
  if (pid < 0 || report.empty()) return outcome.kind == Outcome::Stopped;
  if (outcome.kind != Outcome::Stopped) {
    size_t line = report.find('\n');
    if (line == std::string::npos || !DecodeOutcome(report.substr(line + 1), outcome))
      outcome = {Outcome::WindowClosed, 0};
  }
  return true;
}

// Shows `file` in a terminal window until a key is pressed.
void ShowInWindow(const std::vector<std::string>& terminal, const std::string& title, const std::string& file,
                  int logFd) {
  SpawnSpec spec{terminal[0], terminal, {}, {}, -1, logFd, logFd};
  for (const std::string& word : {std::string("-T"), title, std::string("-e"), SelfPath(),
                                  std::string("--show-message"), file})
    spec.argv.push_back(word);
  Outcome ignored;
  pid_t pid = Spawn(spec, ignored);
  if (pid >= 0) WaitFor(pid);
}

// Appends to a file this launcher made (mkostemp), never through a link put in its place.
void AppendToOwnFile(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  WriteAll(fd, text);
  close(fd);
}

// The run's log, made anew: created exclusively and never through a link, since the temporary
// directory may be writable by others. The last run's log (a plain file of this user) is replaced;
// anything else there is left alone and the run goes without a log.
int CreateLog(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || unlink(path.c_str()) != 0)
      break;
  }
  fprintf(stderr, "%s\n", Text(LauncherText::LogNotWritten, {HostPathToDos(path)}).c_str());
  return -1;
}

// Which file an open descriptor is, so that a `cmndargs` written anew is never taken for it.
std::string FileIdentity(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {};
  return RunFileIdentity(st);
}

// Reports the run's exit status to the program and removes `cmndargs`, unless the program has
// meanwhile written a new one (the run was already reported).
void EndRun(const std::string& path, const std::string& identity, int status) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  bool same = FileIdentity(fd) == identity;
  close(fd);
  if (!same) return;
  std::string dir = path.substr(0, path.rfind('/'));
  RemoveRunOwner(dir);
  WriteRunStatus(dir, status);
  unlink(path.c_str());
}

// Inside the terminal: run the command, report it, let the program go on, and keep the window
// open on a failure until a key is pressed.
int InTerminalMain(const std::vector<std::string>& args) {
  const bool scan = args.size() > 4 && args[4] == "--scan";
  const size_t program = scan ? 6 : 5;
  if (args.size() <= program || args[program - 1] != "--") return 2;
  const std::string& status = args[1];
  const std::string& commandFile = args[2];
  const std::string& identity = args[3];
  InstallStopHandlers();
  AppendToOwnFile(status, "running\n");
  SpawnSpec spec{args[program], {args.begin() + long(program), args.end()}, {}, {}, -1, -1, -1};
  spec.ownGroup = false;
  Outcome outcome;
  pid_t pid = Spawn(spec, outcome);
  if (pid >= 0) outcome = WaitFor(pid);
  if (outcome.kind == Outcome::Stopped) return ExitCodeOf(outcome);
  AppendToOwnFile(status, EncodeOutcome(outcome) + "\n");
  EndRun(commandFile, identity, ExitCodeOf(outcome));
  if (Succeeded(outcome) && !scan) return 0;
  std::string name(DosBaseName(args[program]));
  printf("\n%s\n%s\n", Report(outcome, name, scan).c_str(), Text(LauncherText::PressAKey).c_str());
  fflush(stdout);
  WaitForKey();
  return ExitCodeOf(outcome);
}

int ShowMessageMain(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  // The log holds what the program printed, member names included: line by line, with no other
  // control character reaching the terminal.
  std::istringstream log(ReadFile(args[1]));
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    printf("%s\n", KxPrintable(line).c_str());
  }
  printf("%s\n", Text(LauncherText::PressAKey).c_str());
  fflush(stdout);
  WaitForKey();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--in-terminal") return InTerminalMain(args);
  if (!args.empty() && args[0] == "--show-message") return ShowMessageMain(args);

  std::optional<LaunchOptions> options = ParseLaunchOptions(args);
  if (!options) {
    fprintf(stderr, "%s\n", Text(LauncherText::Usage).c_str());
    return 2;
  }
  // The program's start of a host program may have given the directory as a host path already.
  std::string hostTemp = options->tempDir;
  if (hostTemp.empty() || hostTemp[0] != '/') DosPathToHost(options->tempDir, hostTemp);
  std::string commandFile = CommandFilePath(options->tempDir);
  std::string logPath = hostTemp + "/kxkbdtrp.log";
  int logFd = CreateLog(logPath);

  int commandFd = open(commandFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (commandFd < 0) {
    std::string message = Text(LauncherText::NoCommandFile, {HostPathToDos(commandFile), strerror(errno)});
    WriteAll(logFd, message + "\n");
    fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  flock(commandFd, LOCK_EX);
  struct stat st;
  if (fstat(commandFd, &st) == 0 && st.st_nlink == 0) return 0;  // the program stopped waiting for it
  fchmod(commandFd, 0600);  // it may hold a password
  std::string identity = FileIdentity(commandFd);
  std::string commandText;
  char buffer[4096];
  for (ssize_t n; (n = read(commandFd, buffer, sizeof buffer)) > 0;) commandText.append(buffer, size_t(n));
  InstallStopHandlers();
  WriteRunOwner(options->tempDir, identity);

  RunPlan plan;
  std::string message;
  bool planned = BuildRunPlan(commandText, *options, ProgramDirectory(), hostTemp, plan, message);
  std::string why;
  std::vector<std::string> terminal = TerminalCommand(why);
  Outcome outcome;
  bool shownInTerminal = false;
  if (planned) {
    WriteAll(logFd, "> " + plan.title + "\n");
    for (const std::string& note : plan.notes) WriteAll(logFd, note + "\n");
    struct stat copy;
    if (!plan.openedCopy.empty() && lstat(plan.openedCopy.c_str(), &copy) == 0 && S_ISREG(copy.st_mode))
      unlink(plan.openedCopy.c_str());
    std::vector<std::string> scratch = ScratchFiles(plan);
    if (!options->background && !terminal.empty())
      shownInTerminal =
          RunInTerminal(terminal, plan, hostTemp, commandFile, identity, options->scanner, logFd, outcome);
    if (!options->background && !shownInTerminal)
      WriteAll(logFd, Text(LauncherText::NoTerminal, {why.empty() ? "the terminal did not start" : why,
                                                      plan.displayName}) + "\n");
    if (!shownInTerminal) outcome = RunInBackground(plan, logFd);
    if (outcome.kind == Outcome::Stopped || outcome.kind == Outcome::Signalled) RemoveNewScratchFiles(plan, scratch);
    message = Report(outcome, plan.displayName, options->scanner);
  }
  EndRun(commandFile, identity, planned ? ExitCodeOf(outcome) : 127);
  for (const std::string& file : plan.tempFiles) unlink(file.c_str());
  WriteAll(logFd, message + "\n");

  bool failed = !planned || !Succeeded(outcome);
  if (failed && !shownInTerminal && outcome.kind != Outcome::Stopped) {
    fprintf(stderr, "%s\n", message.c_str());
    if (!terminal.empty() && logFd >= 0)
      ShowInWindow(terminal, planned ? plan.title : "kxkbdtrp.exe", logPath, logFd);
  }
  if (logFd >= 0) close(logFd);
  close(commandFd);
  return planned ? ExitCodeOf(outcome) : 127;
}
