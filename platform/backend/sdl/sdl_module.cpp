#include "platform/backend/sdl/sdl.h"
#include "platform/kernel/platform_module.h"

namespace kx {

std::unique_ptr<Backend> createSdlBackend() {
  // The back end is never unloaded: neither is its module.
  auto create = reinterpret_cast<Backend* (*)()>(platformModuleEntry("libkxsdl.so", "kxCreateSdlBackend"));
  return std::unique_ptr<Backend>(create ? create() : nullptr);
}

}  // namespace kx
