#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/backend/sdl/sdl.h"

namespace kx {

std::unique_ptr<Backend> createSdlBackend() {
  // Only the module beside this library is loaded: never one found on a search path.
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&createSdlBackend), &self) || !self.dli_fname) return nullptr;
  std::string path = self.dli_fname;
  path = path.substr(0, path.rfind('/') + 1) + "libkxsdl.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "kxplatform: the display back end cannot be loaded: %s\n", dlerror());
    return nullptr;
  }
  // The module stays loaded for the life of the process: its back end is never unloaded.
  auto create = reinterpret_cast<Backend* (*)()>(dlsym(module, "kxCreateSdlBackend"));
  if (!create) {
    std::fprintf(stderr, "kxplatform: %s has no back end\n", path.c_str());
    return nullptr;
  }
  return std::unique_ptr<Backend>(create());
}

}  // namespace kx
