// The SDL2 back end: each top-level window is a host window showing its surface.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace kx {

// Null when SDL cannot open the display.
std::unique_ptr<Backend> createSdlBackend();

}  // namespace kx
