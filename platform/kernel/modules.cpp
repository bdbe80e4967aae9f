// Libraries loaded at run time, each known by a 16-bit module handle.
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/search_path.h"
#include "platform/kernel/text_out.h"

namespace {

struct Module {
  void* library = nullptr;
  std::string hostPath;
  // Starts at 1 and counts further LoadLibrary calls; the entry holds a single dlopen reference
  // however high this goes.
  int uses = 0;
};

using Modules = KxHandleTable<HINSTANCE, Module>;

Modules& TheModules() {
  // Starting at 0x100 keeps real handles clear of the small error codes LoadLibrary returns, 2 and
  // 11.
  static Modules m(0x100, 0xFFFF);
  return m;
}

// The caller holds m.lock and passes a path that has been through RealPath, since the comparison
// is by text.
HINSTANCE FindLoaded(Modules& m, const std::string& hostPath) {
  for (const auto& [h, module] : m.items)
    if (module.hostPath == hostPath) return h;
  return 0;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool FindLibrary(std::string name, std::string& host) {
  if (name.find_first_of("\\/:") != std::string::npos) return DosPathToHost(name, host) && IsFile(host);
  // SOUND becomes SOUND.DLL, while SOUND.DRV is searched for as it stands.
  if (name.find('.') == std::string::npos) name += ".DLL";
  return KxSearchFile(name, host);
}

}  // namespace

HINSTANCE LoadLibrary(LPCSTR name) {
  std::string host;
  if (!name || !FindLibrary(name, host)) return 2;  // file not found
  // With links resolved, two names for one library find the same entry and share its count.
  host = RealPath(host);
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  if (HINSTANCE h = FindLoaded(m, host)) {
    ++m.Find(h)->uses;
    return h;
  }
  // RTLD_NOW makes an unresolved function symbol fail here instead of at some later call into the
  // library.
  void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 11;  // not a loadable library
  return m.Add(Module{library, host, 1});
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  // Names only: an ordinal (a pointer value below 64K) names nothing in an ELF library.
  if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  Module* found = m.Find(module);
  return found ? reinterpret_cast<FARPROC>(dlsym(found->library, name)) : nullptr;
}

void FreeLibrary(HINSTANCE module) {
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  Module* found = m.Find(module);
  // Only the last use unloads the library; an unknown handle is ignored.
  if (!found || --found->uses > 0) return;
  dlclose(found->library);
  m.items.erase(module);
}

HINSTANCE KxModuleOfAddress(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return 0;
  std::string host = RealPath(info.dli_fname);
  // The program itself has no entry in the table; 0 stands for it here, and GetModuleFileName
  // turns 0 back into its path.
  if (host == RealPath("/proc/self/exe")) return 0;
  Modules& m = TheModules();
  std::lock_guard<std::mutex> guard(m.lock);
  // An existing entry is returned without raising its count, so the caller owes no FreeLibrary for
  // it.
  if (HINSTANCE h = FindLoaded(m, host)) return h;
  // Hold a reference of our own so the handle stays valid as long as the table names it.
  void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return 0;
  return m.Add(Module{library, host, 1});
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
  std::string host;
  {
    Modules& m = TheModules();
    std::lock_guard<std::mutex> guard(m.lock);
    Module* found = m.Find(module);
    // A handle not in the table, 0 included, names the program.
    host = found ? found->hostPath : KxProgramPath();
  }
  return KxCopyOut(HostPathToDos(host), buffer, size);
}
