// A private directory for one fuzzing process, removed when the process ends however it ends
// (libFuzzer leaves with _Exit, so exit handlers never run), so runs leave nothing behind.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kxfuzzXXXXXX";
    int alive[2];
    if (!mkdtemp(pattern.data()) || pipe2(alive, O_CLOEXEC) != 0) abort();
    // A watcher that removes the directory once the pipe's writing end closes with this process.
    if (fork() == 0) {
      close(alive[1]);
      char byte;
      while (read(alive[0], &byte, 1) > 0) {
      }
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
      _exit(0);
    }
    close(alive[0]);
    return pattern;
  }();
  return dir;
}
