// An engine library that records each call (entry, owner, caller value, command, working directory) in the file that
// KX_ENGINE_RECORD names and answers KX_ENGINE_RESULT (0 when unset).
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "engines/engine.h"

namespace {

int16_t Record(const char* entry, HWND owner, const char* command, DWORD caller) {
  if (const char* path = getenv("KX_ENGINE_RECORD"))
    if (FILE* f = fopen(path, "a")) {
      char cwd[4096] = "";
      if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
      fprintf(f, "%s\x1f%u\x1f%08X\x1f%s\x1f%s\x1e", entry, unsigned(owner), unsigned(caller), command, cwd);
      fclose(f);
    }
  const char* result = getenv("KX_ENGINE_RESULT");
  return static_cast<int16_t>(result ? atoi(result) : 0);
}

}  // namespace

extern "C" {
KX_ENGINE_EXPORT int16_t WINAPI zip(HWND owner, const char* command, DWORD caller) {
  return Record("zip", owner, command, caller);
}
KX_ENGINE_EXPORT int16_t WINAPI unzip(HWND owner, const char* command, DWORD caller) {
  return Record("unzip", owner, command, caller);
}
}
