// Help files and WinHelp: topics by context, keyword search, the contents, back, quit.
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/help.h"
#include "platform/help/help_file.h"
#include "tests/platform/headless.h"

using namespace kxtest;

namespace {

const char kHelp[] =
    "# test help\n"
    "TITLE \"Kestrix Help\"\n"
    "CONTENTS 7000\n"
    "TOPIC 7000 \"Contents\"\n"
    "KEYWORDS \"contents\"\n"
    "The main topics.\n"
    "TOPIC 7007 \"Zip Options\"\n"
    "KEYWORDS \"compression\" \"options\"\n"
    "How to choose the compression.\n"
    "\n"
    "Second paragraph.\n"
    "TOPIC 7081 \"Archive Lists\"\n"
    "KEYWORDS \"archive\" \"options, lists\"\n"
    "The lists of an archive window.\n";

class Help : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    std::ofstream(dir.path() + "/KX52.HLP") << kHelp;
    file = HostPathToDos(dir.path() + "/KX52.HLP");
  }
  void TearDown() override {
    WinHelp(0, file.c_str(), HELP_QUIT, 0);
    WinHelp(0, nullptr, HELP_HELPONHELP, 0);
    if (HWND h = FindWindow(KXHELP_CLASS, "How to Use Help")) DestroyWindow(h);
    Headless::TearDown();
  }
  std::string shown(UINT id = KXHELP_TOPIC_TITLE) {
    HWND h = FindWindow(KXHELP_CLASS, nullptr);
    char buf[256] = "";
    if (h) GetDlgItemText(h, int(id), buf, sizeof buf);
    return buf;
  }
  std::string file;
};

TEST_F(Help, TheFileReadsIntoTopicsOrSaysWhatIsWrong) {
  kx::HelpFile f;
  std::string error;
  ASSERT_TRUE(kx::parseHelpFile(kHelp, f, error)) << error;
  ASSERT_EQ(f.topics.size(), 3u);
  EXPECT_EQ(f.title, "Kestrix Help");
  EXPECT_EQ(f.contentsTopic()->context, 7000u);
  EXPECT_EQ(f.find(7007)->text, "How to choose the compression.\r\n\r\nSecond paragraph.\r\n");
  EXPECT_EQ(f.byKeyword("OPT", false).size(), 2u);
  EXPECT_EQ(f.byKeyword("options", true).size(), 1u);
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {{"TOPIC x \"a\"\n", "line 1: TOPIC needs a context number"},
               {"KEYWORDS \"a\"\n", "line 1: KEYWORDS before any TOPIC"},
               {"stray text\n", "line 1: text before the first TOPIC"},
               {"# nothing\n", "no topics"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(kx::parseHelpFile(c.text, f, error));
    EXPECT_EQ(error, c.why);
  }
}

TEST_F(Help, ContextsKeysAndBackShowTheirTopics) {
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_CONTEXT, 7007));
  HWND h = FindWindow(KXHELP_CLASS, "Kestrix Help");
  ASSERT_TRUE(h);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(shown(), "Zip Options");
  EXPECT_EQ(shown(KXHELP_TOPIC_TEXT).rfind("How to choose", 0), 0u);
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("arch")));
  EXPECT_EQ(shown(), "Archive Lists") << "a key with one topic shows it";
  EXPECT_EQ(FindWindow(KXHELP_CLASS, nullptr), h) << "one window for one file";
  SendMessage(h, WM_COMMAND, KXHELP_BACK, 0);
  EXPECT_EQ(shown(), "Zip Options");
  SendMessage(h, WM_COMMAND, KXHELP_CONTENTS, 0);
  EXPECT_EQ(shown(), "Contents");
  EXPECT_TRUE(WinHelp(0, file.c_str(), HELP_QUIT, 0));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Help, AnAmbiguousKeyOpensTheSearchWhichGoesToTheChosenTopic) {
  WinHelp(0, file.c_str(), HELP_CONTENTS, 0);
  HWND h = FindWindow(KXHELP_CLASS, nullptr);
  ASSERT_TRUE(h);
  // The search dialog runs its own loop: the keys wait in the queue for it.
  KxTestKeys(h, {"Tab", "Down", "Enter"});
  ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("opt")));
  EXPECT_EQ(shown(), "Archive Lists") << "the second of the keys sorted: \"options\", \"options, lists\"";
}

TEST_F(Help, MissingFilesAndTopicsAreReported) {
  EXPECT_FALSE(WinHelp(0, "C:\\NO\\SUCH.HLP", HELP_CONTEXT, 1));
  EXPECT_FALSE(WinHelp(0, file.c_str(), HELP_CONTEXT, 4242));
  ASSERT_EQ(KxTestMessageBoxes().size(), 2u);
  EXPECT_EQ(KxTestMessageBoxes()[1].text, "Help topic does not exist.");
  EXPECT_EQ(FindWindow(KXHELP_CLASS, nullptr), 0) << "no empty help window is left behind";
  EXPECT_TRUE(WinHelp(0, nullptr, HELP_HELPONHELP, 0));
  EXPECT_EQ(shown(), "How to Use Help");
}

}  // namespace
