#include "platform/gdi/host_drawing.h"

#include "platform/kernel/platform_module.h"

namespace kx {

HostDrawing* hostDrawing() {
  // Made once and kept: faces and documents the module made may live until the process ends.
  static HostDrawing* const drawing = [] {
    auto create = reinterpret_cast<HostDrawing* (*)()>(platformModuleEntry("libkxdraw.so", "kxCreateHostDrawing"));
    return create ? create() : nullptr;
  }();
  return drawing;
}

}  // namespace kx
