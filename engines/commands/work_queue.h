// Tasks taken in order by worker threads while their cost in memory fits a budget. A worker
// that takes a task hands on to one idle worker when the next fits too, and freeing budget wakes
// one worker only when the next task then fits: no thread is woken for nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kxengine {

class WorkQueue {
 public:
  // `cost(k)` is what task k holds from when it is taken until it is released.
  WorkQueue(size_t tasks, uint64_t budget, std::function<uint64_t(size_t)> cost)
      : tasks_(tasks), budget_(budget), cost_(std::move(cost)) {}

  // The next task for a worker; false once every task is taken or the queue is stopped.
  bool Take(size_t& task) {
    std::unique_lock<std::mutex> lock(mu_);
    while (!stopped_ && next_ < tasks_) {
      if (NextFits()) {
        task = next_++;
        inFlight_ += cost_(task);
        if (idle_ > 0 && NextFits()) cv_.notify_one();
        return true;
      }
      idle_++;
      cv_.wait(lock);
      idle_--;
    }
    return false;
  }

  void Release(size_t task) {
    std::lock_guard<std::mutex> lock(mu_);
    inFlight_ -= cost_(task);
    if (idle_ > 0 && NextFits()) cv_.notify_one();
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(mu_);
    stopped_ = true;
    cv_.notify_all();
  }

  // Tasks taken so far.
  size_t taken() {
    std::lock_guard<std::mutex> lock(mu_);
    return next_;
  }

 private:
  bool NextFits() const { return inFlight_ == 0 || inFlight_ + cost_(next_) <= budget_; }

  const size_t tasks_;
  const uint64_t budget_;
  const std::function<uint64_t(size_t)> cost_;
  std::mutex mu_;
  std::condition_variable cv_;
  size_t next_ = 0;
  uint64_t inFlight_ = 0;
  unsigned idle_ = 0;
  bool stopped_ = false;
};

}  // namespace kxengine
