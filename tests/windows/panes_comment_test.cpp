// Comments read back from the archive at the place their row records.
#include "kx52/catalogue/archive_comment.h"

#include <gtest/gtest.h>

#include "kx52/catalogue/rows.h"
#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

TEST_F(Panes, CommentsAreReadFromTheirPlaceWithoutTheArjMemberName) {
  // Header bytes, then where a member's name and its comment lie as in an ARJ header.
  const std::string body = std::string("HEADER") + "NOTE.TXT" + '\0' + "first\nsecond\r\nthird \x81" + '\0' + "TAIL";
  std::ofstream(root / "c/WORK/a.bin", std::ios::binary) << body;
  const int64_t at = 6;
  const int length = static_cast<int>(body.size() - 6 - 4);
  struct Case {
    int kind;
    std::string row;
    bool read;
    const char* text;
  };
  const Case cases[] = {
      {KIND_ARJ, CommentPositionRow(CommentRow::ArjFile, at, length), true, "first\r\nsecond\r\nthird \xc3\xbc"},
      {KIND_ZIP, CommentPositionRow(CommentRow::ZipFile, at + 9, length - 9), true, "first\r\nsecond\r\nthird \xc3\xbc"},
      {KIND_ZIP, CommentPositionRow(CommentRow::ZipFile, 0, 6), true, "HEADER"},
      {KIND_ZIP, CommentPositionRow(CommentRow::ZipFile, 40, 100), false, ""},
      {KIND_ZIP, ">no position here", false, ""},
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    EXPECT_EQ(ReadArchiveComment("C:\\WORK\\A.BIN", c.kind, c.row, text), c.read) << c.row;
    EXPECT_EQ(text, c.text) << c.row;
  }
  std::string text;
  EXPECT_FALSE(ReadArchiveComment("C:\\WORK\\MISSING.ARJ", KIND_ARJ, cases[0].row, text));
}

}  // namespace
