// Worker threads follow the cores this process may use, not the machine's count.
#include <gtest/gtest.h>
#include <sched.h>

#include "engines/commands/worker_count.h"

namespace {

TEST(WorkerCount, FollowsTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; c++)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  // Narrows the process to one, two and then all of its cores; a count the machine cannot offer is
  // skipped. With 1000 jobs the cores set the limit, while zero jobs still give one worker.
  for (size_t want : {size_t(1), size_t(2), cpus.size()}) {
    if (want > cpus.size()) continue;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < want; i++) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(kxengine::UsableCores(), want);
    EXPECT_EQ(kxengine::WorkerCount(1000), want);
    EXPECT_EQ(kxengine::WorkerCount(1), 1u);
    EXPECT_EQ(kxengine::WorkerCount(0), 1u);
  }
  // Restores the first mask, so later tests in this process keep their cores.
  sched_setaffinity(0, sizeof all, &all);
}

}  // namespace
