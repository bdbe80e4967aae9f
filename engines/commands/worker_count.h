// How many worker threads a job gets: one per core this process may run on (its affinity mask,
// which taskset, cgroups and container limits narrow), never more than there are tasks.
#pragma once

#include <cstddef>

namespace kxengine {

unsigned UsableCores();
unsigned WorkerCount(size_t tasks);

}  // namespace kxengine
