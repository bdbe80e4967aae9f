// The Mail menu of the frame over the real MAPI.DLL: log on, find first and next, read (the reader
// started), delete, past the last message, send with the active archive, and closing logged on.
#include <gtest/gtest.h>

#include "kx52/core/frame.h"
#include "kx52/integration/mail_commands.h"
#include "mapi/message_reader.h"
#include "tests/mail/mail_fixture.h"

namespace {

using fixtures::Press;
using mailtest::AppearsSoon;
using mailtest::Slurp;

class MailMenu : public fixtures::Mail {
 protected:
  void SetUp() override {
    Mail::SetUp();
    Frame.managerMenu = LoadMenu(0, "MANAGER");
    ASSERT_NE(Frame.managerMenu, 0);
    GreyMailCommands(Frame.managerMenu, kMapiLoaded);
  }
  void TearDown() override {
    DestroyMenu(Frame.managerMenu);
    Mail::TearDown();
  }
  static void Command(UINT id) {
    SendMessage(frameWindow, WM_COMMAND, id, 0);
    KxTestRunUntilIdle();
  }
  // The seven items as E (enabled) or G (greyed), in menu order.
  static std::string States() {
    std::string states;
    for (UINT id : {kMailLogOn, kMailLogOff, kMailSend, kMailFindFirst, kMailFindNext, kMailRead, kMailDelete})
      states += (GetMenuState(Frame.managerMenu, id, MF_BYCOMMAND) & MF_GRAYED) ? 'G' : 'E';
    return states;
  }
};

TEST_F(MailMenu, TheInboxIsSteppedReadAndDeletedFromTheMenu) {
  Deliver("1.a.host", "one");
  Deliver("2.b.host", "two");
  Deliver("3.c.host", "three");
  EXPECT_EQ(States(), "EGGGGGG");
  Command(kMailLogOn);
  EXPECT_GT(MailSession, 0xFFFFu);
  EXPECT_EQ(States(), "GEEEGGG");

  Command(kMailFindFirst);
  EXPECT_STREQ(FoundMailIdentifier(), "1.a.host");
  EXPECT_EQ(States(), "GEEEEEG");
  Command(kMailRead);
  EXPECT_EQ(Files("cur"), std::vector<std::string>{"1.a.host:2,S"});
  EXPECT_EQ(States(), "GEEEEEE");
  EXPECT_TRUE(AppearsSoon(marker)) << "the mail reader is brought forward";

  Command(kMailDelete);
  EXPECT_TRUE(Files("cur").empty());
  EXPECT_EQ(States(), "GEEEEGG");
  Command(kMailFindNext);
  EXPECT_STREQ(FoundMailIdentifier(), "2.b.host") << "stepping on from a deleted message";
  EXPECT_EQ(States(), "GEEEEEG");
  Command(kMailFindNext);
  EXPECT_STREQ(FoundMailIdentifier(), "3.c.host");

  // Past the last message: read and delete grey, Find Next stays and finds later mail.
  Command(kMailFindNext);
  EXPECT_EQ(States(), "GEEEEGG");
  Command(kMailFindNext);
  EXPECT_EQ(States(), "GEEEEGG");
  Deliver("4.d.host", "four");
  Command(kMailFindNext);
  EXPECT_STREQ(FoundMailIdentifier(), "4.d.host");
  EXPECT_EQ(States(), "GEEEEEG");

  // A message gone under the reader: a beep, nothing else changes.
  std::filesystem::remove(maildir / "new" / "4.d.host");
  const int beeps = KxTestBeepCount();
  Command(kMailRead);
  EXPECT_EQ(KxTestBeepCount(), beeps + 1);
  EXPECT_EQ(States(), "GEEEEEG");

  Command(kMailLogOff);
  EXPECT_EQ(MailSession, 0u);
  EXPECT_EQ(States(), "EGGGGGG");
}

TEST_F(MailMenu, SendMailAttachesTheActiveArchive) {
  ASSERT_EQ(
      std::system(
          ("cd '" + (root / "c" / "WORK").string() + "' && seq 1 20000 > n.txt && zip -q Numbers.zip n.txt").c_str()),
      0);
  ASSERT_TRUE(Open("C:\\WORK\\Numbers.zip"));
  Command(kMailLogOn);
  fixtures::WithSteps([] { Command(kMailSend); }, {[](HWND dialog) {
                        EXPECT_EQ(fixtures::ItemText(dialog, 204), "Numbers.zip");
                        SetDlgItemText(dialog, 201, "ann@example.com");
                        SetDlgItemText(dialog, 203, "The numbers");
                        Press(dialog, IDOK);
                      }});
  mailtext::Incoming sent = mailtext::ParseMessage(Slurp(recorder.string() + ".message"), false);
  EXPECT_EQ(sent.subject, "The numbers");
  ASSERT_EQ(sent.to.size(), 1u);
  EXPECT_EQ(sent.to[0].address, "ann@example.com");
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].name, "Numbers.zip");
  EXPECT_EQ(sent.files[0].bytes, Slurp(root / "c" / "WORK" / "Numbers.zip"));

  // The archive gone from the disk: the library says so and opens no compose window.
  std::filesystem::remove(root / "c" / "WORK" / "Numbers.zip");
  KxTestClearMessageBoxes();
  Command(kMailSend);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "The file to send was not found: " + SlotOf(activeChild).archiveFile);
}

TEST_F(MailMenu, ClosingTheFrameLoggedOnLogsOffFirst) {
  Command(kMailLogOn);
  const LHANDLE session = MailSession;
  ASSERT_NE(session, 0u);
  ASSERT_TRUE(CloseFrame(frameWindow));
  EXPECT_EQ(MailSession, 0u);
  EXPECT_EQ(Entry<MapiLogoffProc>("MAPILogoff")(session, frameWindow, 0, 0), MAPI_E_INVALID_SESSION)
      << "the library's session ended too";
  EXPECT_EQ(States(), "EGGGGGG");
}

}  // namespace
