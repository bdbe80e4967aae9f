// Answers to modal dialogs in turn: each step is called with the active dialog once the program
// waits in a modal loop, so that a step may leave a dialog open (the next step sees it again) or
// open a nested one (the next step sees that).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kx52/core/modal_dialog.h"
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

inline std::string ItemText(HWND dialog, int id) { return DialogItemText(dialog, id); }

inline std::string WindowText(HWND window) { return WholeWindowText(window); }

// The box that refuses a path too long for the system: it tells a length of at least `atLeast`
// (the host path's when the path maps to one) and the most the system holds.
inline void ExpectPathTooLong(const std::string& box, size_t atLeast) {
  const std::string head = "The path is ", tail = " characters long; paths on this system hold at most " +
                                                   std::to_string(kPathChars) + " characters.";
  ASSERT_EQ(box.rfind(head, 0), 0u) << box;
  ASSERT_GT(box.size(), head.size() + tail.size()) << box;
  EXPECT_EQ(box.substr(box.size() - tail.size()), tail) << box;
  const std::string number = box.substr(head.size(), box.size() - head.size() - tail.size());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << box;
  EXPECT_GE(std::stoul(number), atLeast) << box;
}

inline void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED)); }

}  // namespace fixtures
