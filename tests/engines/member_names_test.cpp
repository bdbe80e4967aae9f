// Members addressed by their exact names: the one selection rule and the commands that use it.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <set>

#include "engines/commands/file_specs.h"
#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

using Names = std::set<std::string>;

// Builds members that carry nothing but a name, hands them to the filter together with the specs,
// then asks about each name in turn. The answer is a set, so the order of the members plays no
// part in a comparison.
Names Select(const std::vector<std::string>& specs, const std::vector<std::string>& names) {
  std::vector<kxzip::Member> members;
  for (const std::string& n : names) {
    members.emplace_back();
    members.back().name = n;
  }
  // The filter needs the whole member list before the first question, because the meaning of a
  // spec depends on it: "a*b.txt" is a literal name here only because a member bears it.
  kxengine::MemberFilter wanted(specs, members);
  Names picked;
  for (const std::string& n : names)
    if (wanted(n)) picked.insert(n);
  return picked;
}

}  // namespace

// The twelve names are chosen to collide: some differ only in case, some hold a wildcard character
// beside a name that the same text would match as a pattern. A rule that is too loose picks one
// member too many and fails the set comparison.
TEST(MemberNames, ASpecPicksTheMemberItNames) {
  const std::vector<std::string> members = {
      "Makefile", "makefile", "a*b.txt", "axxb.txt", "README.TXT", "sub/", "sub/readme.txt",
      "sub/Makefile", "Docs/", "Docs/Guide.txt", "what?.c", "whatx.c"};
  struct Case {
    std::vector<std::string> specs;
    Names want;
  } cases[] = {
      {{"Makefile"}, {"Makefile"}},
      {{"makefile"}, {"makefile"}},
      {{"MAKEFILE"}, {"Makefile", "makefile"}},  // no exact name: any case
      {{"a*b.txt"}, {"a*b.txt"}},                // the literal name, not a pattern
      {{"A*B.TXT"}, {"a*b.txt"}},
      {{"a?xb.txt"}, {"axxb.txt"}},              // no member bears it: a pattern
      {{"what?.c"}, {"what?.c"}},
      {{"wha??.c"}, {"what?.c", "whatx.c"}},
      {{"readme.txt"}, {"README.TXT"}},          // a whole name before a last component
      {{"guide.txt"}, {"Docs/Guide.txt"}},       // a last component, in any case
      {{"sub\\Makefile"}, {"sub/Makefile"}},
      {{"SUB/MAKEFILE"}, {"sub/Makefile"}},
      {{"sub"}, {"sub/"}},                       // a directory is its own entry
      {{"sub/"}, {"sub/"}},
      {{"docs"}, {"Docs/"}},
      {{"sub\\*.*"}, {"sub/readme.txt", "sub/Makefile"}},
      {{"*.TXT"}, {"a*b.txt", "axxb.txt", "README.TXT", "sub/readme.txt", "Docs/Guide.txt"}},
      {{"Makefile", "axxb.txt"}, {"Makefile", "axxb.txt"}},
      {{"none.txt"}, {}},
      {{}, Names(members.begin(), members.end())},
  };
  // The label joins the specs of a case, since the sets alone would not tell which row failed. For
  // the row without specs, which selects everything, it is empty.
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& s : c.specs) label += s + " ";
    EXPECT_EQ(Select(c.specs, members), c.want) << label;
  }
}

// Extract, test, view, freshen and delete all select through that rule.
TEST(MemberNames, EveryCommandSelectsExactly) {
  TempDir dir;
  const char* files[] = {"Makefile", "makefile", "a*b.txt", "axxb.txt"};
  // Each file holds its own name after "old ", so the contents show which member a command really
  // touched.
  for (const char* f : files) WriteFile(dir / (std::string("src/") + f), std::string("old ") + f);
  std::string out;
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q ../a.zip *"), 0);
  // Reads one member with unzip, independently of the engine. It is asked only for names without
  // wildcards, as unzip takes its arguments as patterns.
  auto member = [&](const std::string& name) {
    std::string text;
    Shell("unzip -p " + Quote(dir / "a.zip") + " " + Quote(name), &text);
    return text;
  };

  fs::create_directories(dir / "x");
  // The quotes keep the shell away from the star, so the tool itself has to decide what it means.
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "../a.zip 'a*b.txt' makefile -q", &out), 0) << out;
  std::vector<std::string> got;
  for (const auto& e : fs::directory_iterator(dir / "x")) got.push_back(e.path().filename());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a*b.txt", "makefile"}));
  EXPECT_EQ(ReadFile(dir / "x/makefile"), "old makefile");

  EXPECT_EQ(Tool(dir.path(), "pkunzip", "-t a.zip Makefile", &out), 0) << out;
  EXPECT_NE(out.find("Makefile"), std::string::npos) << out;
  EXPECT_EQ(out.find("makefile"), std::string::npos) << out;

  EXPECT_EQ(Tool(dir.path(), "pkzip", "-v a.zip 'a*b.txt'", &out), 0) << out;
  EXPECT_NE(out.find("a*b.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("axxb.txt"), std::string::npos) << out;

  for (const char* f : files) WriteFile(dir / (std::string("src/") + f), std::string("new ") + f);
  // Ten seconds ahead is well beyond the two-second steps of zip's DOS times, so every file on
  // disk counts as newer than its member and only the name can hold one back from the freshen.
  struct timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 10, 0}};
  for (const char* f : files) utimensat(AT_FDCWD, (dir / (std::string("src/") + f)).c_str(), later, 0);
  EXPECT_EQ(Tool(dir / "src", "pkzip", "-f ../a.zip Makefile -q", &out), 0) << out;
  EXPECT_EQ(member("Makefile"), "new Makefile");
  EXPECT_EQ(member("makefile"), "old makefile");

  WriteFile(dir / "names.lst", "a*b.txt\r\n");  // a list file as the program writes it
  EXPECT_EQ(Tool(dir.path(), "pkzip", "-d a.zip @names.lst -q", &out), 0) << out;
  EXPECT_EQ(member("axxb.txt"), "old axxb.txt");
  Shell("unzip -Z1 " + Quote(dir / "a.zip"), &out);
  // The listing is searched instead of calling member(), because unzip would match "a*b.txt" to
  // axxb.txt.
  EXPECT_EQ(out.find("a*b.txt"), std::string::npos) << out;
}
