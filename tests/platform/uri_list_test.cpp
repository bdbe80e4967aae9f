// Dropped files as file URIs for other programs.
#include "platform/shell/uri_list.h"
#include "tests/platform/kx_scratch.h"

namespace {

TEST(FileUri, EncodesEveryByteButUnreservedCharactersAndSlashes) {
  // Encoding works on bytes, not characters: the two UTF-8 bytes C3 A9 become %C3%A9. A '%' in a
  // name is encoded too, or it would read as the start of an escape.
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/tmp/plain-name_1.0~", "file:///tmp/plain-name_1.0~"},
      {"/tmp/a b/100% #1?.txt", "file:///tmp/a%20b/100%25%20%231%3F.txt"},
      {"/tmp/caf\xC3\xA9/\xE2\x82\xAC", "file:///tmp/caf%C3%A9/%E2%82%AC"},
      {"/x/a+b=c;d&e'f\"g\\h:i@j[k]", "file:///x/a%2Bb%3Dc%3Bd%26e%27f%22g%5Ch%3Ai%40j%5Bk%5D"},
  };
  for (const Case& c : cases) EXPECT_EQ(kx::fileUri(c.path), c.uri) << c.path;
}

// The base supplies the directory tree that these tests reach as drive T:.
class UriList : public KxDosTree {};

TEST_F(UriList, DosPathsBecomeHostFilesInTheirOnDiskSpelling) {
  Write(tree_ / "Mixed" / "50% off #2 caf\xC3\xA9.txt", "x");
  std::string list, bad;
  // The first two paths differ from the disk in case and come back as spelled there. The third
  // names no existing file and keeps its typed spelling.
  ASSERT_TRUE(kx::uriListOfDosPaths({"T:\\MIXED\\SUBDIR\\README.TXT", "t:\\mixed\\50% OFF #2 CAF\xC3\xA9.TXT",
                                     "T:\\Mixed\\New File"},
                                    list, bad));
  std::string base = kx::fileUri(tree_.string());
  // Every entry ends in CR LF, the last one included.
  EXPECT_EQ(list, base + "/Mixed/SubDir/ReadMe.Txt\r\n" + base + "/Mixed/50%25%20off%20%232%20caf%C3%A9.txt\r\n" +
                      base + "/Mixed/New%20File\r\n");
}

TEST_F(UriList, APathOfNoDriveIsRefusedByName) {
  std::string list, bad;
  // One unusable path fails the whole call, and bad receives it exactly as it was given.
  EXPECT_FALSE(kx::uriListOfDosPaths({"T:\\Mixed\\NoExt", "Q:\\NOWHERE\\A.TXT"}, list, bad));
  EXPECT_EQ(bad, "Q:\\NOWHERE\\A.TXT");
  // Climbing above the root of the drive is refused too, although the drive exists.
  EXPECT_FALSE(kx::uriListOfDosPaths({"T:\\..\\..\\etc\\passwd"}, list, bad));
  EXPECT_EQ(bad, "T:\\..\\..\\etc\\passwd");
}

}  // namespace
