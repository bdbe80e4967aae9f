// The headless back end: windows live in memory, time is a virtual clock.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/testing.h"

namespace kx {

class HeadlessBackend : public Backend {
 public:
  const char* name() const override { return "headless"; }
  bool headless() const override { return true; }
  uint64_t now() override;
  void wait(int64_t timeoutMs) override;
  void wake() override;
  // The virtual clock moves on at once; with real-time waits the time really passes.
  void sleep(uint32_t ms) override;
  void poll() override {}
  void windowShown(HWND, bool) override {}
  void windowMoved(HWND) override {}
  void windowDestroyed(HWND) override {}
  void windowTextChanged(HWND) override {}
  void windowRaised(HWND) override {}
  void present(HWND) override {}
  void setCursor(HCURSOR) override {}
  void cursorImageChanged(HCURSOR) override {}
  SIZE screenSize() override { return SIZE{1024, 768}; }
  void beep(UINT) override { ++beeps; }
  int messageBox(HWND owner, const char* text, const char* caption, UINT flags) override;
  HWND foreignWindowAt(POINT screen) override;
  void dropOnForeignWindow(HWND standIn, const std::vector<std::string>& dosPaths, POINT) override;

  void advance(uint64_t ms);
  // With the automation interface on, waits take real time so that a client can be served.
  void setRealTimeWaits(bool on) { realTime_ = on; }

  // Other programs' windows that take files, topmost first, with what was dropped on each.
  struct ForeignWindow {
    HWND standIn;
    RECT rect;
    std::vector<std::string> drops;
  };
  std::vector<ForeignWindow> foreign;

  std::vector<KxMessageBoxRecord> boxes;
  std::deque<int> answers;
  int beeps = 0;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
  bool realTime_ = false;
  uint64_t clock_ = 10000;
};

HeadlessBackend* headlessBackend();  // null when another back end is in use
void enableRealTimeWaits();

}  // namespace kx
