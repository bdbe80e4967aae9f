// A private directory for one fuzzing process, removed when the process ends, so runs leave
// nothing behind in the temporary directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kxfuzzXXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    // Made before the exit handler is registered, so it outlives the handler's run.
    static std::string made = pattern;
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern;
  }();
  return dir;
}
