// The message queue: sending, posting, filters, quitting, nested loops and timers.
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

// Fixture with one visible window whose procedure records what it receives in seen().
class Queue : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    registerRecordingClass("kxqueuewin");
    h = track(CreateWindow("kxqueuewin", "q", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr));
    // Handles what creating the window left in the queue, then forgets it, so that each test
    // starts with an empty record.
    KxTestRunUntilIdle();
    seen().clear();
  }
  std::vector<UINT> userMessages() {
    std::vector<UINT> out;
    // System messages are left out so that tests can compare whole lists exactly.
    for (const Seen& s : seen())
      if (s.msg >= WM_USER) out.push_back(s.msg);
    return out;
  }
  HWND h = 0;
};

TEST_F(Queue, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  // Sent last but recorded first: SendMessage calls the window procedure before it returns, while
  // the two posted messages wait for the loop.
  SendMessage(h, WM_USER + 3, 0, 0);
  EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER + 3}));
  KxTestRunUntilIdle();
  EXPECT_EQ(userMessages(), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0)) << "posting to no window fails";
}

TEST_F(Queue, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
  HWND other = track(CreateWindow("kxqueuewin", "o", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr));
  PostMessage(h, WM_USER + 5, 1, 0);
  PostMessage(other, WM_USER + 6, 2, 0);
  MSG m;
  // Left in the queue on purpose: the next call must find the same message again, this time by
  // number with no window given.
  ASSERT_TRUE(PeekMessage(&m, other, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 6));
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 6, WM_USER + 6, PM_REMOVE));
  EXPECT_EQ(m.hwnd, other);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 5));
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(Queue, QuitEndsTheLoopAfterThePostedMessages) {
  PostMessage(h, WM_USER + 1, 0, 0);
  // The quit request waits behind messages already posted. GetMessage then returns FALSE and hands
  // over the exit code 3 in wParam.
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Queue, MessagesOfADestroyedWindowAreDropped) {
  // Not tracked, since the test destroys the window itself. The clock then moves well past the 10
  // ms timer, so a surviving timer would show.
  HWND other = CreateWindow("kxqueuewin", "o", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  PostMessage(other, WM_USER + 9, 0, 0);
  SetTimer(other, 1, 10, nullptr);
  DestroyWindow(other);
  KxTestAdvanceClock(100);
  seen().clear();
  KxTestRunUntilIdle();
  EXPECT_TRUE(messagesFor(other, {WM_USER + 9, WM_TIMER}).empty());
}

// A modal loop inside a message handler: it runs its own GetMessage until its own end message.
LRESULT CALLBACK NestingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  seen().push_back(Seen{hwnd, msg, w, l});
  if (msg == WM_USER + 20) {
    PostMessage(hwnd, WM_USER + 21, 0, 0);
    PostMessage(hwnd, WM_USER + 22, 0, 0);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      DispatchMessage(&m);
      // Tested after the dispatch, so the end message is itself recorded before the loop stops.
      if (m.message == WM_USER + 22) break;
    }
    // WM_USER + 23 is never sent. It is written into the record to mark where the outer handler
    // carries on.
    seen().push_back(Seen{hwnd, WM_USER + 23, 0, 0});
    return 0;
  }
  return DefWindowProc(hwnd, msg, w, l);
}

TEST_F(Queue, NestedLoopsDispatchInsideAHandler) {
  registerRecordingClass("kxnesting", 0, 0, NestingProc);
  HWND n = track(CreateWindow("kxnesting", "n", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr));
  seen().clear();
  PostMessage(n, WM_USER + 20, 0, 0);
  KxTestRunUntilIdle();
  EXPECT_EQ(userMessages(),
            (std::vector<UINT>{WM_USER + 20, WM_USER + 21, WM_USER + 22, WM_USER + 23}));
}

TEST_F(Queue, TimersFireOnTheVirtualClockUntilKilled) {
  ASSERT_TRUE(SetTimer(h, 7, 500, nullptr));
  KxTestAdvanceClock(499);
  KxTestRunUntilIdle();
  EXPECT_TRUE(messagesFor(h, {WM_TIMER}).empty()) << "not due yet";
  KxTestAdvanceClock(1);
  KxTestRunUntilIdle();
  ASSERT_EQ(messagesFor(h, {WM_TIMER}).size(), 1u);
  EXPECT_EQ(seen().back().wParam, 7u);
  // The clock goes from 500 to 2100, past the due times 1000, 1500 and 2000, yet one message is
  // expected.
  KxTestAdvanceClock(1600);
  KxTestRunUntilIdle();
  EXPECT_EQ(messagesFor(h, {WM_TIMER}).size(), 2u) << "a late timer fires once, not once per period";
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_FALSE(KillTimer(h, 7));
  KxTestAdvanceClock(5000);
  KxTestRunUntilIdle();
  EXPECT_EQ(messagesFor(h, {WM_TIMER}).size(), 2u);
}

int procTicks = 0;
void CALLBACK CountTicks(HWND, UINT, UINT, DWORD) { ++procTicks; }

TEST_F(Queue, TimerProceduresAndGetMessageWaitsForTheNextTimer) {
  // The counter is a global, so it is reset for repeated runs in one process.
  procTicks = 0;
  // With no window the given id is ignored and a new one is returned, and KillTimer needs that
  // one.
  UINT id = SetTimer(0, 0, 1000, CountTicks);
  ASSERT_NE(id, 0u);
  DWORD before = GetCurrentTime();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0)) << "the headless clock moves to the timer";
  // For a timer with a procedure, DispatchMessage calls that procedure and no window is involved.
  DispatchMessage(&m);
  EXPECT_EQ(procTicks, 1);
  EXPECT_GE(GetCurrentTime() - before, 1000u);
  KillTimer(0, id);
}

}  // namespace
