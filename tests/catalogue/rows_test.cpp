/*
 * Checks the text rows of the catalogue: how a member becomes a tab-separated line, how the
 * accessors read fields back, and how names and comments are made fit for a row. Most tests run a
 * table of inputs against literal expected text, so a change of column order, padding or separator
 * shows up here. Member builds the entry that the row tests format, with DosDate and DosTime
 * packing its time stamp. Code page 437 names are compared with Python's decoder instead of a
 * table kept here.
 */
#include "kx52/catalogue/rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The names are fixed; only sizes and times vary. The ratio is computed from the two sizes, so the
// row tests cover CompressionRatio as well.
CatalogueEntry Member(int64_t length, int64_t size, uint16_t date, uint16_t time) {
  CatalogueEntry e;
  e.name = "docs\\readme.txt";
  e.storedName = "Docs/README.txt";
  e.uncompressed = length;
  e.compressed = size;
  e.ratio = CompressionRatio(length, size);
  SetDosDateTime(e, date, time);
  return e;
}

// Packs years since 1980 above 4 bits of month and 5 bits of day. 1999-12-31 gives (19 << 9) | (12
// << 5) | 31 = 10143. Years outside 1980 to 2107 do not fit, and nothing here checks for them.
uint16_t DosDate(int year, int month, int day) { return ((year - 1980) << 9) | (month << 5) | day; }
// The low five bits, which hold the seconds, stay zero: 23:59 gives 47104 + 1888 = 48992.
uint16_t DosTime(int hour, int minute) { return (hour << 11) | (minute << 5); }

TEST(Rows, ZipAndArjRowsFollowTheirFormats) {
  struct Case {
    int year, month, day, hour, minute;
    const char* zipTail;
    const char* arjTail;
  };
  // The formats differ in more than the separator. Five past midnight is 12:05a in a ZIP row but
  // 00:05a in an ARJ row, and one past 13:00 is padded with a blank in the first and with a zero
  // in the second.
  const Case cases[] = {
      {1999, 12, 31, 23, 59, "12-31-1999\t11:59p", "12/31/1999\t11:59p"},
      {2001, 1, 2, 0, 5, "01-02-2001\t12:05a", "01/02/2001\t00:05a"},
      {1995, 7, 4, 11, 0, "07-04-1995\t11:00a", "07/04/1995\t11:00a"},
      {2003, 3, 9, 12, 30, "03-09-2003\t12:30p", "03/09/2003\t12:30p"},
      {1980, 1, 1, 13, 1, "01-01-1980\t 1:01p", "01/01/1980\t01:01p"},
      {2026, 12, 24, 1, 7, "12-24-2026\t 1:07a", "12/24/2026\t01:07a"},
      {2107, 12, 31, 23, 58, "12-31-2107\t11:58p", "12/31/2107\t11:58p"},  // the last DOS year
  };
  for (const Case& c : cases) {
    CatalogueEntry e = Member(1000, 250, DosDate(c.year, c.month, c.day), DosTime(c.hour, c.minute));
    EXPECT_EQ(ZipMemberRow(e), std::string("docs\\readme.txt\tDocs/README.txt\t1000\t250\t75%\t") + c.zipTail);
    EXPECT_EQ(ArjMemberRow(e), std::string("docs\\readme.txt\tDocs/README.txt\t1000\t250\t") + c.arjTail);
  }
}

TEST(Rows, RatioOfEmptyExpandedAndLargeMembers) {
  struct Case {
    int64_t length, size;
    const char* ratioField;
  };
  // The ratio is 100 - 100 * size / length in whole numbers, so 7 to 0 gives 100% and a member
  // that grew is negative. A length of 0 gives 00% whatever the size, as there is nothing to
  // divide by. In the last case the product is far above 32 bits.
  const Case cases[] = {
      {0, 0, "00%"},
      {0, 2, "00%"},
      {100, 150, "-50%"},
      {3, 5, "-66%"},  // 100 - 500 / 3
      {100, 100, "00%"},
      {7, 0, "100%"},
      {300'000'000, 30'000'000, "90%"},
      {6'000'000'000, 3'000'000'000, "50%"},
  };
  for (const Case& c : cases) {
    CatalogueEntry e = Member(c.length, c.size, DosDate(1990, 5, 5), DosTime(10, 10));
    std::string row = ZipMemberRow(e);
    // Tabs on both sides make the search match whole fields, not the tail of a longer number.
    std::string expected = '\t' + std::to_string(c.length) + "\t" + std::to_string(c.size) + "\t" +
                           c.ratioField + "\t";
    EXPECT_NE(row.find(expected), std::string::npos) << row;
    EXPECT_EQ(RowSize(row), c.length);
    EXPECT_EQ(RowPackedSize(row), c.size);
  }
}

TEST(Rows, AccessorsOnShortAndSpecialRows) {
  EXPECT_EQ(RowName("alone"), "alone");
  EXPECT_EQ(RowStoredName("alone"), "");
  // A field that is not there reads as 0, or as an empty string for the stored name, so short rows
  // can be passed in without a check.
  EXPECT_EQ(RowSize("a\tb"), 0);
  EXPECT_EQ(RowPackedSize("a\tb\t12"), 0);
  EXPECT_EQ(RowSize("a\tb\t12"), 12);
  EXPECT_EQ(RowSize("[docs]\t[docs]\t-7\t"), -7);
  EXPECT_EQ(RowStoredName("x.txt\tX.TXT\t1\t1"), "X.TXT");
  EXPECT_TRUE(IsCommentRow("> File Comment: 10 3"));
  // The '>' counts only as the first character of the row.
  EXPECT_FALSE(IsCommentRow("x>"));
  EXPECT_TRUE(IsDirectoryRow("[-c-]"));
  EXPECT_FALSE(IsDirectoryRow(""));
}

TEST(Rows, CommentRowsCarryPositionOrText) {
  EXPECT_EQ(CommentPositionRow(CommentRow::ZipFile, 5000000000, 12), "> File Comment: 5000000000 12");
  EXPECT_EQ(CommentPositionRow(CommentRow::ZipTitle, 80, 4096), "> Title Comment: 80 4096");
  EXPECT_EQ(CommentPositionRow(CommentRow::ArjTitle, 40, 9), "> Title: 40 9");
  EXPECT_EQ(CommentTextRow(CommentRow::ZipTitle, "hello"), "> Title Comment: hello");
  EXPECT_EQ(CommentTextRow(CommentRow::ArjFile, "note"), "> File Comment: note");
  EXPECT_EQ(ArjDirectoryRow("docs"), "> Directory: docs");
  EXPECT_EQ(ArjVolumeLabelRow("disk1"), "> Volume Label: disk1");

  int64_t offset = 0;
  int length = 0;
  ASSERT_TRUE(RowCommentPosition(CommentPositionRow(CommentRow::ZipFile, 5000000000, 12), offset, length));
  EXPECT_EQ(offset, 5000000000);
  EXPECT_EQ(length, 12);
  // This row has a colon but no numbers after it, and the next has two numbers but no colon; both
  // are refused.
  EXPECT_FALSE(RowCommentPosition("> Directory: docs", offset, length));
  EXPECT_FALSE(RowCommentPosition("no colon 1 2", offset, length));
}

TEST(Rows, NamesFromCodePage437MatchPython) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  // Python's own code page table is the reference.
  std::string command = "python3 -c \"import sys; sys.stdout.write(bytes(range(128,256)).decode('cp437'))\"";
  // The deleter closes the pipe on every way out, including a failed assertion.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string expected;
  std::array<char, 512> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe.get())) expected.append(buf.data(), n);
  // popen can succeed even when the command it starts fails, so missing output is caught here.
  ASSERT_FALSE(expected.empty());
  // Cut at the name limit: compare the first 100 characters (up to 3 bytes each).
  std::string first = MemberNameFromBytes(high.substr(0, 86), false);
  EXPECT_EQ(first, expected.substr(0, first.size()));
  std::string second = MemberNameFromBytes(high.substr(86), false);
  EXPECT_EQ(first + second, expected);
}

TEST(Rows, NamesAreKeptWholeAndNeverSplitARow) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::string expected;
  };
  // Tabs and line ends would break the columns or the row, so each becomes one underscore. The
  // same two bytes are one letter when read as UTF-8 and two characters as code page 437. Bytes
  // that are not valid UTF-8 turn into one underscore apiece, which gives three for the overlong
  // sequence. The long names, up to 70002 bytes, must come back without being cut.
  const Case cases[] = {
      {"Dir/Sub/File.TXT", false, "Dir/Sub/File.TXT"},
      {"a\tb\r\nc", false, "a_b__c"},
      {"caf\xc3\xa9.txt", true, "caf\xc3\xa9.txt"},
      {"caf\xc3\xa9.txt", false, "caf\xe2\x94\x9c\xe2\x8c\x90.txt"},
      {"bad\xff\xc3.txt", true, "bad__.txt"},
      {"over\xe0\x80\xaf", true, "over___"},
      {std::string(300, 'n'), false, std::string(300, 'n')},
      {std::string(259, 'n') + "\xc3\xa9", true, std::string(259, 'n') + "\xc3\xa9"},
      {std::string(70000, 'n') + "\tx", false, std::string(70000, 'n') + "_x"},
  };
  for (const Case& c : cases) {
    std::string name = MemberNameFromBytes(c.bytes, c.utf8);
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(name.find_first_of("\t\r\n"), std::string::npos);
  }
  EXPECT_EQ(ShownMemberName("Dir/Sub/File.TXT"), "dir\\sub\\file.txt");
  // Only the ASCII letter is lowered; the accented capitals keep their bytes.
  EXPECT_EQ(ShownMemberName("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
}

TEST(Rows, OutputFileSinkEndsLinesWithCrLf) {
  std::string out;
  // The sink passes its text to the callback, which appends to out, so out must live as long as
  // the sink is used.
  CatalogueSink sink = OutputFileSink([&](std::string_view text) { out += text; });
  EXPECT_EQ(sink.kind, SinkKind::OutputFile);
  sink.writeLine("one");
  // An empty line still produces its CR and LF.
  sink.writeLine("");
  EXPECT_EQ(out, "one\r\n\r\n");
}

}  // namespace
