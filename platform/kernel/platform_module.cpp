#include "platform/kernel/platform_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace kx {

void* platformModuleEntry(const char* file, const char* entry) {
  // Only the module beside this library is loaded: never one found on a search path.
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&platformModuleEntry), &self) || !self.dli_fname) return nullptr;
  std::string path = self.dli_fname;
  path = path.substr(0, path.rfind('/') + 1) + file;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "kxplatform: %s cannot be loaded: %s\n", file, dlerror());
    return nullptr;
  }
  void* found = dlsym(module, entry);
  if (!found) std::fprintf(stderr, "kxplatform: %s has no %s\n", path.c_str(), entry);
  return found;
}

}  // namespace kx
