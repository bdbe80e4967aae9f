// Splitting and parsing the engines' command texts.
#include <gtest/gtest.h>

#include "engines/commands/command_line.h"

using namespace kxengine;

// Follows a command text through its two stages: SplitCommandText cuts it into items, then
// ParseZipCommand or ParseUnzipCommand turns such items into a command structure or an error.
// Where double blanks separate items, a single blank can belong to one, as in "-spass word"; a
// text with single blanks alone is cut at each of them.
TEST(CommandText, ItemsAsTheProgramSeparatesThem) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"-d  C:\\A.ZIP  @C:\\T\\kx5files  -bC:\\T\\ -q", {"-d", "C:\\A.ZIP", "@C:\\T\\kx5files", "-bC:\\T\\", "-q"}},
      {"  A   sub/x.txt   -o   T\\ -q", {"A", "sub/x.txt", "-o", "T\\", "-q"}},
      {"-a  /home/u/My Files/a.zip  @L -q", {"-a", "/home/u/My Files/a.zip", "@L", "-q"}},
      {"-a a.zip one.txt", {"-a", "a.zip", "one.txt"}},
      {"\"my archive.zip\" -t", {"my archive.zip", "-t"}},
      {"-spass word  @L", {"-spass word", "@L"}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandText(c.text), c.items) << c.text;
}

TEST(CommandText, SwitchesTakeTheirMeaningPerEngine) {
  std::string error;
  ZipCommand z;
  // The suffix in -&1m scales the number: 1 times 1024 times 1024 is 1048576, the 1u << 20
  // expected below.
  ASSERT_TRUE(ParseZipCommand({"-u", "A.ZIP", "-ex", "-rp", "-w", "-k", "-bC:\\T\\", "-&1m", "-)", "-$", "@L"}, z, error)) << error;
  EXPECT_EQ(z.action, ZipAction::Update);
  EXPECT_EQ(z.level, 12);
  EXPECT_TRUE(z.recurse && z.storePaths && z.hidden && z.keepArchiveDate && z.split);
  EXPECT_EQ(z.volumeSize, 1u << 20);
  EXPECT_EQ(z.tempDir, "C:\\T\\");
  EXPECT_EQ(z.specs, (std::vector<std::string>{"@L"}));
  ZipCommand both;
  ASSERT_TRUE(ParseZipCommand({"-a", "A.ZIP", "-k", "-o"}, both, error));
  EXPECT_FALSE(both.keepArchiveDate || both.newestDate) << "the two date switches cancel out";
  ZipCommand twice;
  EXPECT_FALSE(ParseZipCommand({"-a", "-d", "A.ZIP"}, twice, error));

  UnzipCommand u;
  // Here -o means overwrite, while for the zip engine it is a date switch. The operand ending in a
  // backslash becomes the target and stays out of specs.
  ASSERT_TRUE(ParseUnzipCommand({"-o", "-d", "-es", "-er", "A.ZIP", "C:\\OUT\\", "@L", "-sSecret"}, u, error)) << error;
  EXPECT_TRUE(u.overwrite && u.restoreDirs && u.reverse);
  EXPECT_EQ(u.order, ListOrder::Size);
  EXPECT_EQ(u.target, "C:\\OUT\\");
  EXPECT_EQ(u.password, "Secret");
  EXPECT_EQ(u.specs, (std::vector<std::string>{"@L"}));
  UnzipCommand bad;
  EXPECT_FALSE(ParseUnzipCommand({"A.ZIP", "-x"}, bad, error));
  EXPECT_NE(error.find("-x"), std::string::npos);
}
