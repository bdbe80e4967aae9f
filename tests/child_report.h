// Work done in a forked child (for a private mount namespace, say): what it reports comes back as
// text, and the child ends without running the parent's exit handlers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kxtest {

// Runs `work` in a child and returns its report; `exitedCleanly` tells whether the child ended
// by itself with status 0 (false also when it could not be started).
inline std::string ReportFromChild(const std::function<std::string()>& work, bool& exitedCleanly) {
  exitedCleanly = false;
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t child = fork();
  if (child < 0) return "";
  if (child == 0) {
    close(out[0]);
    std::string report = work();
    (void)!write(out[1], report.data(), report.size());
    _exit(0);
  }
  close(out[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  exitedCleanly = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return report;
}

}  // namespace kxtest
