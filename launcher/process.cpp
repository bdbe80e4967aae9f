/*
 * Starts a child with fork and execve and turns its end into an Outcome. Spawn puts the pid in
 * g_child and WaitFor clears it; in between, the signal handlers use it to pass a stop on to the
 * child. There is one such slot, so children must run one after another. g_stop is never reset:
 * after a stop, each later WaitFor that reaps its child reports Stopped as well.
 */
#include "launcher/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "launcher/texts.h"
#include "platform/kernel.h"

namespace {

volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_stop = 0;

void OnStop(int sig) {
  // The first signal is the one reported; later ones still repeat the SIGTERM and restart the
  // alarm.
  if (!g_stop) g_stop = sig;
  if (g_child > 0) {
    kill(-pid_t(g_child), SIGTERM);
    // The group kill misses a child that shares the launcher's group or has not reached setpgid
    // yet, so the child is signalled directly too.
    kill(pid_t(g_child), SIGTERM);
  }
  // Gives the child three seconds before OnAlarm kills it; WaitFor cancels the alarm if it ends
  // sooner.
  alarm(3);
}

void OnAlarm(int) {
  if (g_child > 0) {
    kill(-pid_t(g_child), SIGKILL);
    kill(pid_t(g_child), SIGKILL);
  }
}

[[noreturn]] void FailChild(int pipeFd) {
  int err = errno;
  ssize_t ignored = write(pipeFd, &err, sizeof err);
  (void)ignored;
  // _exit skips the exit handlers and stdio buffers that the child inherited from the launcher.
  _exit(127);
}

}  // namespace

bool Succeeded(const Outcome& o) { return o.kind == Outcome::Exited && o.code == 0; }

int ExitCodeOf(const Outcome& o) {
  switch (o.kind) {
    case Outcome::Exited: return o.code;
    // The shell's convention: SIGTERM (15) gives 143.
    case Outcome::Signalled: return 128 + o.code;
    case Outcome::NotStarted: return 127;
    case Outcome::Stopped: return 128 + o.code;
    case Outcome::WindowClosed: return 129;
  }
  return 1;
}

std::string DescribeOutcome(const Outcome& o, const std::string& name) {
  switch (o.kind) {
    case Outcome::Exited:
      return o.code == 0 ? Text(LauncherText::Finished, {name})
                         : Text(LauncherText::ExitCode, {name, std::to_string(o.code)});
    case Outcome::Signalled:
      return Text(LauncherText::Signalled, {name, std::to_string(o.code), strsignal(o.code)});
    case Outcome::NotStarted: return Text(LauncherText::NotStarted, {name, strerror(o.code)});
    case Outcome::Stopped: return Text(LauncherText::LauncherStopped, {std::to_string(o.code), name});
    case Outcome::WindowClosed: return Text(LauncherText::WindowClosed, {name});
  }
  return {};
}

std::string EncodeOutcome(const Outcome& o) { return std::to_string(int(o.kind)) + " " + std::to_string(o.code); }

bool DecodeOutcome(const std::string& text, Outcome& o) {
  int kind = 0, code = 0;
  // WindowClosed must stay the last kind, as it is the upper bound here. `o` is unchanged when the
  // text is refused.
  if (sscanf(text.c_str(), "%d %d", &kind, &code) != 2 || kind < 0 || kind > Outcome::WindowClosed) return false;
  o.kind = Outcome::Kind(kind);
  o.code = code;
  return true;
}

pid_t Spawn(const SpawnSpec& spec, Outcome& failure) {
  int report[2];
  // A successful execve closes the write end, so the parent reads end of file; a failed start
  // sends its errno through the pipe instead.
  if (pipe2(report, O_CLOEXEC) != 0) {
    failure = {Outcome::NotStarted, errno};
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Made before the fork, as the child may not allocate before its exec.
  std::vector<std::string> env = KxChildEnvironment(spec.environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (spec.ownGroup) setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after the prctl call; a changed parent pid
    // shows that it died before.
    if (getppid() != parent) _exit(127);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) FailChild(report[1]);
    if (spec.in >= 0 && dup2(spec.in, 0) < 0) FailChild(report[1]);
    if (spec.out >= 0 && dup2(spec.out, 1) < 0) FailChild(report[1]);
    if (spec.err >= 0 && dup2(spec.err, 2) < 0) FailChild(report[1]);
    execve(spec.file.c_str(), argv.data(), envp.data());
    FailChild(report[1]);
  }
  // The parent's own write end must be closed, or the read below would never see end of file.
  close(report[1]);
  if (pid < 0) {
    failure = {Outcome::NotStarted, errno};
    close(report[0]);
    return -1;
  }
  g_child = pid;
  int err = 0;
  ssize_t n;
  do n = read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == ssize_t(sizeof err)) {
    // Reaps the child that failed to start, so that no zombie is left.
    waitpid(pid, nullptr, 0);
    g_child = 0;
    failure = {Outcome::NotStarted, err};
    return -1;
  }
  // OnStop found g_child still 0 then and could signal nobody.
  if (g_stop) kill(pid, SIGTERM);  // a stop that came while the child was starting
  return pid;
}

void InstallStopHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART is not set, so a signal interrupts blocking calls: Spawn and WaitFor retry on
  // EINTR, while WaitForKey gives up waiting.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnAlarm;
  sigaction(SIGALRM, &sa, nullptr);
}

int StopSignal() { return g_stop; }

Outcome WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {Outcome::NotStarted, errno};
  }
  // Cleared so that a late signal cannot hit an unrelated process that was given the same pid.
  g_child = 0;
  alarm(0);
  // A stop takes precedence over how the child ended, even if it exited with 0.
  if (g_stop) return {Outcome::Stopped, int(g_stop)};
  if (WIFSIGNALED(status)) return {Outcome::Signalled, WTERMSIG(status)};
  return {Outcome::Exited, WEXITSTATUS(status)};
}

void WaitForKey() {
  termios saved{};
  bool tty = tcgetattr(0, &saved) == 0;
  if (tty) {
    termios raw = saved;
    // Without ICANON a key arrives without Enter. ISIG is left alone, so Ctrl-C still raises its
    // signal.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  char ch;
  ssize_t ignored = read(0, &ch, 1);
  (void)ignored;
  if (tty) tcsetattr(0, TCSANOW, &saved);
}
