#include "engines/commands/worker_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace kxengine {

unsigned UsableCores() {
  // Masks of machines with more CPUs than cpu_set_t holds need a larger set.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    size_t bytes = CPU_ALLOC_SIZE(cpus);
    int rc = sched_getaffinity(0, bytes, set);
    int n = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (rc == 0) return unsigned(std::max(n, 1));
    if (errno != EINVAL) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned WorkerCount(size_t tasks) {
  return unsigned(std::max<size_t>(1, std::min<size_t>(UsableCores(), tasks)));
}

}  // namespace kxengine
