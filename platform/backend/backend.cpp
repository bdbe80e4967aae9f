// Chooses the back end once: headless when KX_HEADLESS=1 or when there is no display.
#include "platform/backend/backend.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/automation/server.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/sdl/sdl.h"

namespace kx {
namespace {

// Owned by the pointer in backend(); stays null when the SDL back end was chosen.
HeadlessBackend* headlessInstance = nullptr;

std::unique_ptr<Backend> choose() {
  const char* h = std::getenv("KX_HEADLESS");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool headless = (h && std::strcmp(h, "1") == 0) || ((!display || !*display) && (!wayland || !*wayland));
  // If SDL yields no back end, control falls through to the headless one.
  if (!headless)
    if (auto sdl = createSdlBackend()) return sdl;
  auto b = std::make_unique<HeadlessBackend>();
  headlessInstance = b.get();
  return b;
}

}  // namespace

// The flag is set before the interface starts because startIfRequested comes back here through
// enableRealTimeWaits; by then b is built and the nested call just returns it.
Backend& backend() {
  static std::unique_ptr<Backend> b = choose();
  static bool automationChecked = false;
  if (!automationChecked) {
    automationChecked = true;
    automation::startIfRequested();
  }
  return *b;
}

// Calls backend() first so that the choice has been made before the pointer is read.
HeadlessBackend* headlessBackend() {
  backend();
  return headlessInstance;
}

void enableRealTimeWaits() {
  if (HeadlessBackend* h = headlessBackend()) h->setRealTimeWaits(true);
}

}  // namespace kx
