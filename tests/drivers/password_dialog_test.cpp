// The password dialog on the headless back end: what it hands back for what is typed and which
// button ends it, and that the password does not outlive its use.
#include "kx52/drivers/password_dialog.h"

#include <gtest/gtest.h>

#include "tests/drivers/engine_road_fixture.h"

namespace {

constexpr int kPasswordEdit = 370;

// The cases run on the plain road fixture, with its frame window as the dialog's owner.
class PasswordBox : public fixtures::EngineRoad {};

TEST_F(PasswordBox, WhatIsTypedAndTheButtonDecide) {
  // Ten digits, two alphabets of 26 and two signs make 64 characters, the most the box takes; with
  // "XYZ" added, 67 are typed and the last three must be dropped.
  const std::string sixtyFour = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-+";
  struct Case {
    const char* name;
    std::string typed;
    int end;
    bool answer;
    std::string password;  // PasswordBuffer afterwards
  };
  const Case cases[] = {
      {"a password", "Secret", IDOK, true, "Secret"},
      {"blanks kept whole", " two  blanks ", IDOK, true, " two  blanks "},
      {"sixty-four characters, all passed", sixtyFour, IDOK, true, sixtyFour},
      {"typing beyond the box's limit", sixtyFour + "XYZ", IDOK, true, sixtyFour},
      {"nothing typed counts as Cancel", "", IDOK, false, ""},
      {"Cancel", "Secret", IDCANCEL, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cancel and the empty OK expect an empty buffer, so a dialog that merely left the old value
    // alone would fail here.
    PasswordBuffer = "stale";
    dialogCancelled = c.answer;  // the opposite of what is expected
    bool answer = !c.answer;
    LONG style = 0;
    fixtures::DialogSeen seen = WhileDialog([&] { answer = PasswordDialog(frameWindow); },
                                            [&](HWND dialog) {
                                              HWND edit = GetDlgItem(dialog, kPasswordEdit);
                                              style = GetWindowLong(edit, GWL_STYLE);
                                              if (!c.typed.empty()) {
                                                // The text goes in as keystrokes, not as a set
                                                // window text, because the edit's length limit acts
                                                // on typing.
                                                ASSERT_TRUE(KxTestKeys(edit, {c.typed}));
                                              }
                                              // The keys are worked off before the button's
                                              // command ends the dialog.
                                              KxTestRunUntilIdle();
                                              SendMessage(dialog, WM_COMMAND, c.end, 0);
                                            });
    EXPECT_EQ(seen.caption, "Password Protection");
    EXPECT_TRUE(style & ES_PASSWORD) << "what is typed is masked";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(PasswordBuffer, c.password);
    EXPECT_EQ(dialogCancelled, c.answer ? 0 : 1);
  }
}

TEST_F(PasswordBox, TheBufferIsEmptiedWhenItsUseEnds) {
  {
    // The inner block bounds the use: the buffer must be empty once this object is destroyed at
    // the closing brace.
    PasswordUse use;
    PasswordBuffer = "a longer password than the next one";
    // A shorter value replaces a longer one, so the use ends on a buffer that once held more than
    // it does now.
    PasswordBuffer = "short";
  }
  EXPECT_TRUE(PasswordBuffer.empty());
}

}  // namespace
