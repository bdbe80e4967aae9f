// Answers to modal dialogs in turn: each step is called with the active dialog once the program
// waits in a modal loop, so that a step may leave a dialog open (the next step sees it again) or
// open a nested one (the next step sees that).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "kx52/core/records.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace fixtures {

using DialogStep = std::function<void(HWND dialog)>;

inline std::deque<DialogStep>& PendingSteps() {
  static std::deque<DialogStep> steps;
  return steps;
}

inline void CALLBACK AnswerStep(HWND, UINT, UINT, DWORD) {
  HWND dialog = GetActiveWindow();
  if (PendingSteps().empty() || !dialog || dialog == frameWindow) return;
  DialogStep step = PendingSteps().front();
  PendingSteps().pop_front();
  step(dialog);
}

// Runs `action` (which opens a dialog) with the steps answering it; every step must have run.
inline void WithSteps(const std::function<void()>& action, const std::vector<DialogStep>& steps) {
  PendingSteps().assign(steps.begin(), steps.end());
  UINT timer = SetTimer(0, 0, 40, AnswerStep);
  ASSERT_NE(timer, 0u);
  action();
  KillTimer(0, timer);
  KxTestRunUntilIdle();
  EXPECT_TRUE(PendingSteps().empty()) << PendingSteps().size() << " steps were not reached";
  PendingSteps().clear();
}

inline std::string ItemText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

inline std::string WindowText(HWND window) {
  char text[1024] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

inline void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED)); }

}  // namespace fixtures
