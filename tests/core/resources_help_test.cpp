// The help file beside the program: it reads, and every help context the program opens has a topic.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "kx52/core/command_table.h"
#include "platform/dos.h"
#include "platform/help.h"
#include "platform/help/help_file.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace {

// Checks the program's help file in two ways: as parsed data, and through the WinHelp call that
// shows it in a window. ReadProgramHelp parses a fresh copy for each test and reports trouble with
// EXPECT only, so it still returns a HelpFile after a failure and the callers' ASSERTs stop the
// test. The first test looks at the topics alone. The window test gathers the context numbers the
// program can open, finds each in the parsed copy and compares its title with the one the help
// window displays.
kx::HelpFile ReadProgramHelp() {
  std::ifstream in(std::string(KX_BIN_DIR) + "/KX52.HLP", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  kx::HelpFile file;
  std::string error;
  EXPECT_TRUE(in.good() || in.eof()) << "KX52.HLP is missing from the program directory";
  EXPECT_TRUE(kx::parseHelpFile(text.str(), file, error)) << error;
  return file;
}

TEST(ResourcesHelpTest, TopicsAreDistinctAndFindable) {
  kx::HelpFile help = ReadProgramHelp();
  ASSERT_NE(help.contentsTopic(), nullptr);
  EXPECT_EQ(help.contentsTopic()->context, 7081u);
  // insert().second is false when the number is already in the set, so the second topic with the
  // same context fails.
  std::set<DWORD> seen;
  for (const kx::HelpTopic& t : help.topics) {
    EXPECT_TRUE(seen.insert(t.context).second) << "topic " << t.context << " twice";
    EXPECT_FALSE(t.title.empty()) << t.context;
    EXPECT_FALSE(t.keywords.empty()) << t.context;
    EXPECT_GT(t.text.size(), 80u) << t.context;
    for (const std::string& k : t.keywords) {
      auto hits = help.byKeyword(k, true);
      EXPECT_FALSE(hits.empty()) << k;
    }
  }
}

class ResourcesHelpWindowTest : public kxtest::Headless {
 protected:
  void TearDown() override {
    // The help window outlives the WinHelp call that opened it, so it is closed here, also after a
    // failed ASSERT, and before the base class tears down.
    WinHelp(0, file.c_str(), HELP_QUIT, 0);
    kxtest::Headless::TearDown();
  }
  std::string file = HostPathToDos(std::string(KX_BIN_DIR) + "/KX52.HLP");
};

TEST_F(ResourcesHelpWindowTest, EveryContextTheProgramOpensShowsItsTopic) {
  kx::HelpFile help = ReadProgramHelp();
  std::set<int> contexts;
  for (const CommandInfo& c : CommandTable()) {
    // Zero stands for a command without a topic. The set merges commands that share a context, so
    // each is opened once.
    if (c.helpContext) contexts.insert(c.helpContext);
  }
  // The dialogs' own contexts: File Statistics, password, Zip options, target directory.
  contexts.insert({7071, 7091, 7092, 7093});
  for (int context : contexts) {
    SCOPED_TRACE(context);
    const kx::HelpTopic* topic = help.find(DWORD(context));
    ASSERT_NE(topic, nullptr) << "no topic for help context " << context;
    ASSERT_TRUE(WinHelp(0, file.c_str(), HELP_CONTEXT, context));
    // Emptied on every round, so a title left from the previous context cannot make the comparison
    // pass.
    char title[256] = "";
    GetDlgItemText(FindWindow(KXHELP_CLASS, "Kestrix Help"), KXHELP_TOPIC_TITLE, title, sizeof title);
    EXPECT_EQ(std::string(title), topic->title);
  }
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

}  // namespace
