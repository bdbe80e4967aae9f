// The kernel's sleep on the headless back end: the virtual clock steps on instead of waiting.
#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "tests/platform/headless.h"

namespace {

class KernelSleep : public kxtest::Headless {};

TEST_F(KernelSleep, SleepingStepsTheVirtualClockAndTimersFallDue) {
  HWND w = track(CreateWindow("static", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr));
  ASSERT_NE(w, 0);
  ASSERT_NE(SetTimer(w, 7, 500, nullptr), 0u);
  DWORD start = GetTickCount();
  KxSleep(1000);
  EXPECT_EQ(GetTickCount() - start, 1000u);
  EXPECT_EQ(GetCurrentTime() - start, 1000u);
  // The timer that fell due meanwhile comes with the next messages, not during the sleep.
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  KillTimer(w, 7);
  KxSleep(0);
  EXPECT_EQ(GetTickCount() - start, 1000u);
}

}  // namespace
