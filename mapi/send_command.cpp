#include "mapi/send_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kx52/drivers/command_words.h"

extern char** environ;

namespace mailcommand {

namespace {

constexpr int kPipeBytes = 1 << 20;

std::vector<char*> Argv(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

// A pipe whose reader went away reports EPIPE here instead of ending the program.
class PipeSignalBlocked {
 public:
  PipeSignalBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalBlocked() {
    timespec none{};
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
};

// The first line a file holds, without its line break; empty for none.
std::string FirstLine(FILE* file) {
  char line[256] = {};
  if (!file || std::fseek(file, 0, SEEK_SET) != 0 || !std::fgets(line, sizeof line, file)) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

bool RunWithInput(const std::vector<std::string>& words, const std::function<bool(const mailtext::Sink&)>& write,
                  std::string& error) {
  if (words.empty()) {
    error = "no send command is set up";
    return false;
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // A wide pipe: a large attachment goes over in fewer, larger writes (left as it is when refused).
  fcntl(pipeEnds[1], F_SETPIPE_SZ, kPipeBytes);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  // What the command says on its error output, for the message when it fails.
  std::unique_ptr<FILE, int (*)(FILE*)> said(std::tmpfile(), std::fclose);
  if (said) posix_spawn_file_actions_adddup2(&actions, fileno(said.get()), 2);
  std::vector<char*> argv = Argv(words);
  pid_t child = 0;
  int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (started != 0) {
    close(pipeEnds[1]);
    error = words[0] + ": " + std::strerror(started);
    return false;
  }
  bool written;
  {
    PipeSignalBlocked blocked;
    written = write([fd = pipeEnds[1]](std::string_view bytes) { return WriteAll(fd, bytes); });
    // A message cut short must never go out: the command ends before it sees the end of its input.
    if (!written) kill(child, SIGKILL);
    close(pipeEnds[1]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && written) return true;
  if (error.empty()) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      error = words[0] + " ended with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      error = words[0] + " was stopped by signal " + std::to_string(WTERMSIG(status));
    else
      error = words[0] + " did not take the whole message";
    if (std::string line = FirstLine(said.get()); !line.empty()) error += ": " + line;
  }
  return false;
}

bool Available(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    struct stat info {};
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace mailcommand

namespace mailcommand {

bool SendMail(const mailtext::Outgoing& mail, const std::string& sendCommand, std::string& error) {
  std::string writeError;
  bool sent = RunWithInput(
      SplitCommandLine(sendCommand),
      [&](const mailtext::Sink& sink) { return mailtext::WriteMessage(mail, sink, writeError); }, error);
  // A file that could not be read says more than the send command's status.
  if (!writeError.empty()) error = writeError;
  return sent && writeError.empty();
}

}  // namespace mailcommand
