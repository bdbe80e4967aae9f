/*
 * A back end without a display, whose clock is a counter under a mutex. Normally waiting and
 * sleeping just advance it, so timers come due without real delay; with real-time waits on, they
 * block and add the time that passed. Message boxes and drops on foreign windows are recorded
 * instead of shown.
 */
#include "platform/backend/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/user/foreign_windows.h"

namespace kx {

uint64_t HeadlessBackend::now() {
  std::lock_guard<std::mutex> lock(m_);
  return clock_;
}

void HeadlessBackend::advance(uint64_t ms) {
  std::lock_guard<std::mutex> lock(m_);
  clock_ += ms;
}

void HeadlessBackend::wait(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  if (!realTime_) {
    // Nothing can arrive from outside: the clock jumps to the next timer.
    if (timeoutMs < 0) {
      // With no time limit there is nothing to jump to, so the program would hang; it aborts
      // instead.
      std::fprintf(stderr, "headless: the message loop waits, but no timer or input can come\n");
      std::abort();
    }
    clock_ += uint64_t(timeoutMs);
    return;
  }
  auto start = std::chrono::steady_clock::now();
  auto ready = [this] { return woken_; };
  if (timeoutMs < 0) cv_.wait(lock, ready);
  else cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  // Cleared under the lock once consumed. A wake() that came before the wait leaves it set, so
  // that wait returns at once.
  woken_ = false;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  clock_ += uint64_t(spent.count());
}

void HeadlessBackend::sleep(uint32_t ms) {
  // Sleeps without holding m_, and wake() does not cut it short.
  if (realTime_) {
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    advance(uint64_t(spent.count()));
    return;
  }
  advance(ms);
}

void HeadlessBackend::wake() {
  {
    std::lock_guard<std::mutex> lock(m_);
    woken_ = true;
  }
  cv_.notify_all();
}

int HeadlessBackend::messageBox(HWND owner, const char* text, const char* caption, UINT flags) {
  int answer = defaultMessageBoxAnswer(flags);
  // Prepared answers are used up in order; when none are left, the default button answers.
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  boxes.push_back(KxMessageBoxRecord{owner, caption, text, flags, answer});
  return answer;
}

HWND HeadlessBackend::foreignWindowAt(POINT screen) {
  for (const ForeignWindow& f : foreign)
    if (isForeignWindow(f.standIn) && PtInRect(&f.rect, screen)) return f.standIn;
  return 0;
}

void HeadlessBackend::dropOnForeignWindow(HWND standIn, const std::vector<std::string>& dosPaths, POINT) {
  for (ForeignWindow& f : foreign)
    if (f.standIn == standIn) f.drops.insert(f.drops.end(), dosPaths.begin(), dosPaths.end());
}

}  // namespace kx
