// Libraries loaded at run time, each known by a 16-bit module handle.
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/dos.h"
#include "platform/dos/lookup.h"
#include "platform/kernel.h"
#include "platform/kernel/text_out.h"

namespace {

struct Module {
  void* library = nullptr;
  std::string hostPath;
  int uses = 0;
};

constexpr HINSTANCE kFirstLibrary = 0x100;

class Modules {
 public:
  static Modules& Get() {
    static Modules m;
    return m;
  }
  std::mutex lock;
  std::map<HINSTANCE, Module> byHandle;

  HINSTANCE Find(const std::string& hostPath) const {
    for (const auto& [h, m] : byHandle)
      if (m.hostPath == hostPath) return h;
    return 0;
  }
  HINSTANCE Add(void* library, const std::string& hostPath) {
    HINSTANCE h = kFirstLibrary;
    while (byHandle.count(h)) ++h;
    byHandle[h] = Module{library, hostPath, 1};
    return h;
  }
};

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// A bare library name is looked for in the current directory, the program directory, the Windows
// directory and then along PATH, each without regard to case.
bool FindLibrary(std::string name, std::string& host) {
  if (name.find_first_of("\\/:") != std::string::npos) return DosPathToHost(name, host) && IsFile(host);
  if (name.find('.') == std::string::npos) name += ".DLL";
  std::string dirs;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) dirs = std::string(cwd) + ":";
  dirs += KxProgramDirectory() + ":" + KxSettingsDirectory();
  if (const char* path = std::getenv("PATH")) dirs += std::string(":") + path;
  size_t i = 0;
  while (i <= dirs.size()) {
    size_t colon = dirs.find(':', i);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(i, colon - i);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + KxMatchName(dir, name);
      if (IsFile(candidate)) {
        host = candidate;
        return true;
      }
    }
    i = colon + 1;
  }
  return false;
}

}  // namespace

HINSTANCE LoadLibrary(LPCSTR name) {
  std::string host;
  if (!name || !FindLibrary(name, host)) return 2;  // file not found
  host = RealPath(host);
  Modules& m = Modules::Get();
  std::lock_guard<std::mutex> guard(m.lock);
  if (HINSTANCE h = m.Find(host)) {
    ++m.byHandle[h].uses;
    return h;
  }
  void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 11;  // not a loadable library
  return m.Add(library, host);
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  // Names only: an ordinal (a pointer value below 64K) names nothing in an ELF library.
  if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
  Modules& m = Modules::Get();
  std::lock_guard<std::mutex> guard(m.lock);
  auto it = m.byHandle.find(module);
  if (it == m.byHandle.end()) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(it->second.library, name));
}

void FreeLibrary(HINSTANCE module) {
  Modules& m = Modules::Get();
  std::lock_guard<std::mutex> guard(m.lock);
  auto it = m.byHandle.find(module);
  if (it == m.byHandle.end() || --it->second.uses > 0) return;
  dlclose(it->second.library);
  m.byHandle.erase(it);
}

HINSTANCE KxModuleOfAddress(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return 0;
  std::string host = RealPath(info.dli_fname);
  if (host == RealPath("/proc/self/exe")) return 0;
  Modules& m = Modules::Get();
  std::lock_guard<std::mutex> guard(m.lock);
  if (HINSTANCE h = m.Find(host)) return h;
  // Hold a reference of our own so the handle stays valid as long as the table names it.
  void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return 0;
  return m.Add(library, host);
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
  std::string host;
  {
    Modules& m = Modules::Get();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.byHandle.find(module);
    host = it != m.byHandle.end() ? it->second.hostPath : KxProgramPath();
  }
  return KxCopyOut(HostPathToDos(host), buffer, size);
}
