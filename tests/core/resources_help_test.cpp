// The help file beside the program: it reads, and every help context the program opens has a topic.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "kx52/core/command_table.h"
#include "platform/help/help_file.h"

namespace {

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

TEST(ResourcesHelpTest, EveryContextTheProgramOpensHasATopic) {
  kx::HelpFile help = ReadProgramHelp();
  std::set<int> contexts;
  for (const CommandInfo& c : CommandTable()) {
    if (c.helpContext) contexts.insert(c.helpContext);
  }
  // The dialogs' own contexts: File Statistics, password, Zip options, target directory.
  contexts.insert({7071, 7091, 7092, 7093});
  for (int context : contexts) {
    EXPECT_NE(help.find(DWORD(context)), nullptr) << "no topic for help context " << context;
  }
}

}  // namespace
