// The stand-ins pkzip and pkunzip: a console engine each.
#include "engines/commands/console_ui.h"

#include <malloc.h>

#include <vector>

#include "engines/commands/run.h"

namespace kxengine {

int RunConsoleEngine(int argc, char** argv, bool zip) {
  // Buffers of a few MiB come and go on every thread: served by mmap, they go back to the system
  // when freed instead of piling up in per-thread heaps.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  std::vector<std::string> items(argv + 1, argv + argc);
  ConsoleUi ui;
  return zip ? RunZipItems(items, ui, PasswordSource::EnvironmentThenAsk)
             : RunUnzipItems(items, ui, PasswordSource::EnvironmentThenAsk);
}

}  // namespace kxengine
