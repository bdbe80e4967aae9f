/*
 * Checks how DOS paths are split into drive, directory, name and extension, and how names are
 * matched against wildcard masks. Both functions work on text alone, so the tests need no files
 * and no fixture. Tables of cases pin down the rules, and a last test repeats them on paths longer
 * than 260 characters.
 */
#include "kx52/core/file_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileMask, SplitsDriveDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // The directory includes the drive and ends in a backslash, even where the path had a slash. A
  // slash separates only when there is no backslash: "a\b/c" has the name "b/c". The extension
  // starts at the last dot and keeps it, so ".profile" is all extension.
  const Case cases[] = {
      {"C:\\WORK\\A.ZIP", "C:", "C:\\WORK\\", "A", ".ZIP"},
      {"C:A.ZIP", "C:", "", "A", ".ZIP"},
      {"docs/sub/read.me.txt", "", "docs/sub\\", "read.me", ".txt"},
      {"a\\b/c", "", "a\\", "b/c", ""},
      {"README", "", "", "README", ""},
      {".profile", "", "", "", ".profile"},
      {"X.", "", "", "X", "."},
      {"C:\\", "C:", "C:\\", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    FileNameParts p = SplitFileName(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.extension) << c.path;
  }
}

TEST(FileMask, MatchesDosWildcards) {
  struct Case {
    const char* name;
    const char* mask;
    int match;
  };
  // A '?' also matches a missing character at the end of its part: "A?.TXT" takes A.TXT but not
  // ABC.TXT. It covers a whole UTF-8 character, so one '?' stands for the two bytes of the
  // accented letter. A mask without a directory ignores the name's directory; a mask with one
  // requires it.
  const Case cases[] = {
      {"README", "*.*", 1},
      {"x.zip", "*.*", 1},
      // "*.*" matches every name, a dot-file too; other masks leave dot-files out.
      {".profile", "*.*", 1},
      {".keep", "*.*", 1},
      {"docs\\.keep", "*.*", 1},
      {"a", "*.*", 1},
      {"a.b", "*.*", 1},
      {"a.b.c", "*.*", 1},
      {".a.b", "*.*", 1},
      {".keep", "*.keep", 0},
      {".ZIP", "*.ZIP", 0},
      {".keep.txt", "*.txt", 1},
      {".keep", "*.txt", 0},
      {".keep", "*", 0},
      {".keep", "keep", 0},
      {".keep", "k*.*", 0},
      {".keep", "?.*", 0},
      {".keep", "*x.*y", 1},
      {"a.b.c", "*.c", 1},
      {"a.b.c", "*.b", 0},
      {"", "*.*", 0},
      {"docs\\", "*.*", 0},
      {"X.ZIP", "*.ZIP", 1},
      {"x.zip", "*.ZIP", 1},
      {"X.ZIP2", "*.ZIP", 0},
      {"X", "*.ZIP", 0},
      {"X.A01", "*.A0?", 1},
      {"X.A0", "*.A0?", 1},
      {"X.A012", "*.A0?", 0},
      {"AB.TXT", "A?.TXT", 1},
      {"A.TXT", "A?.TXT", 1},
      {"ABC.TXT", "A?.TXT", 0},
      {"ABCDEF.TXT", "AB*X.TXT", 1},  // '*' ends the comparison of its part
      {"B.TXT", "A*.TXT", 0},
      {"X", "X", 1},
      {"X.TXT", "X", 0},
      {"X", "X.", 1},
      {"x", "", 0},
      {"docs\\readme.txt", "*.txt", 1},
      {"C:\\WORK\\X.ZIP", "c:\\work\\*.zip", 1},
      {"C:\\OTHER\\X.ZIP", "C:\\WORK\\*.ZIP", 0},
      {"X.ZIP", "C:\\WORK\\*.ZIP", 0},
      {"caf\xc3\xa9.txt", "caf?.txt", 1},
      {"caf\xc3\xa9.txt", "CAF\xc3\xa9.TXT", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFileMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

// A path is never cut: past 260 characters its name and extension are still its own.
TEST(FileMask, LooksAtTheWholePath) {
  std::string longName = std::string(258, 'a') + ".zip";
  EXPECT_EQ(SplitFileName(longName).extension, ".zip");
  EXPECT_EQ(MatchFileMask(longName, "*.zip"), 1);
  // Cut at 260 characters, the 262 of this name would end in ".z" and match wrongly.
  EXPECT_EQ(MatchFileMask(longName, "*.z"), 0);
  // Here a cut at 260 would fall inside the directory and lose the file name altogether.
  std::string deep = "C:\\" + std::string(400, 'd') + "\\Inner.ARJ";
  EXPECT_EQ(SplitFileName(deep).name, "Inner");
  EXPECT_EQ(MatchFileMask(deep, "*.ARJ"), 1);
}

}  // namespace
