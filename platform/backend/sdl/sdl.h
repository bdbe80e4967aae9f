// The SDL2 back end: each top-level window is a host window showing its surface. It lives in a
// module of its own (libkxsdl.so, beside the platform library), loaded only when a display is
// wanted, so that programs without windows start without the display and sound libraries.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace kx {

// Null when the module cannot be loaded or SDL cannot open the display.
std::unique_ptr<Backend> createSdlBackend();

}  // namespace kx
