// The printed archive listing: its text from a real ZIP, the pages laid out on the PDF printer
// and read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kx52/integration/print_listing.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "tests/platform/headless.h"
#include "tests/platform/pdf_read.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". `what` must not be empty.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Holds a device context on the PDF printer and the page measure taken from it. Limits in the
// tests are worked out from that measure, so they follow the page size instead of fixing one.
class PrintListing : public kxtest::Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    dc = CreateDC("kxprint", "PDF file", "FILE:", nullptr);
    ASSERT_TRUE(MeasurePrinter(dc, metrics));
    // Six of a page's lines are not open to listing lines; the tests below show that `rows` lines
    // fill a page and one more starts another.
    rows = metrics.linesPerPage - 6;
  }
  void TearDown() override {
    DeleteDC(dc);
    Headless::TearDown();
  }
  std::string pdf() const { return dir.path() + "/Listing.pdf"; }
  // Prints the listing to the PDF; the number of pages it holds.
  int print(const ListingText& listing, int first, int last, int copies) {
    std::string out = HostPathToDos(pdf());
    // DOCINFO holds bare pointers, so `out` has to outlive the StartDoc call. The printer takes a
    // DOS path, while the PDF is read back through the host's.
    DOCINFO di{sizeof(DOCINFO), "Archive Listing", out.c_str()};
    EXPECT_GT(StartDoc(dc, &di), 0);
    EXPECT_GT(PrintListingPages(dc, listing, metrics, first, last, copies), 0);
    // The pages are counted only after EndDoc, which finishes the document.
    EXPECT_GT(EndDoc(dc), 0);
    return kxtest::pdfPages(pdf());
  }
  std::string text() const { return kxtest::pdfText(pdf()); }
  // Member rows only, with no title, heading or totals, so any title or heading found in the
  // output was added by the pagination.
  static ListingText synthetic(int lines) {
    ListingText l{ListingKind::Zip, "C:\\ARCH\\BIG.ZIP", {}};
    for (int i = 1; i <= lines; ++i) l.lines.push_back("member_" + std::to_string(i) + ".txt\t10\t5\t50%");
    return l;
  }
  HDC dc = 0;
  PageMetrics metrics;
  int rows = 0;
};

TEST_F(PrintListing, ThreeMemberZipOnOnePage) {
  std::string src = dir.path() + "/src";
  std::filesystem::create_directory(src);
  // Three files of 400 bytes give the 1200 looked for below.
  for (const char* name : {"alpha.txt", "Beta.DAT", "gamma.c"}) std::ofstream(src + "/" + name) << std::string(400, 'k');
  ASSERT_EQ(std::system(("cd '" + src + "' && zip -q ../three.zip alpha.txt Beta.DAT gamma.c").c_str()), 0);
  ListingText listing;
  std::string archive = HostPathToDos(dir.path() + "/three.zip");
  ASSERT_EQ(BuildListing(archive, ListingKind::Zip, true, listing), 0);
  EXPECT_EQ(listing.lines.size(), 8u) << "title, blank, heading, underline, three rows, totals";
  // The last page asked for, 99, is past the end; the range stops at the pages there are.
  EXPECT_EQ(print(listing, 1, 99, 1), 1);
  std::string t = text();
  for (std::string want : {"File Listing For " + archive + ":", std::string("Name"), std::string("Length"),
                           std::string("Ratio"), std::string("---------------"), std::string("alpha.txt"),
                           std::string("Beta.DAT"), std::string("gamma.c"), std::string("3 Files, Comp: "),
                           std::string("Size: 1200 Bytes"), std::string("Page 1 of 1")})
    EXPECT_NE(t.find(want), std::string::npos) << want << " in\n" << t;
  // A missing archive gives a message number instead of 0.
  EXPECT_EQ(BuildListing(HostPathToDos(dir.path() + "/none.zip"), ListingKind::Zip, true, listing), 3057);
}

TEST_F(PrintListing, FullPageTakesOnePageAndOneMoreLineTwo) {
  // Both sides of the boundary: exactly full, and one line over.
  struct Case {
    int lines, pages;
  } cases[] = {{rows, 1}, {rows + 1, 2}};
  for (const Case& c : cases) {
    ListingPages laid = Paginate(synthetic(c.lines), metrics);
    ASSERT_EQ(int(laid.size()), c.pages) << c.lines;
    EXPECT_EQ(print(synthetic(c.lines), 1, 99, 1), c.pages) << c.lines;
  }
  // The PDF is the one from the last case, two pages long. Its first page has no title of its own,
  // so the single title counted next comes from page 2.
  std::string t = text();
  EXPECT_EQ(count(t, "File Listing For C:\\ARCH\\BIG.ZIP:"), 1) << "repeated on page 2 only";
  EXPECT_EQ(count(t, "Name"), 1);
  EXPECT_NE(t.find("Page 2 of 2"), std::string::npos);
  // The continuation page: title, heading, a blank line, the underline, then the rows.
  ListingPages laid = Paginate(synthetic(rows + 1), metrics);
  ASSERT_EQ(laid[1].size(), 4u);
  EXPECT_EQ(laid[1][1].line, 3);
  EXPECT_EQ(laid[1][2].line, 5);
  EXPECT_EQ(laid[1][3].line, 6);
  EXPECT_EQ(laid[1][3].text.rfind("member_" + std::to_string(rows + 1) + ".txt ", 0), 0u) << laid[1][3].text;
  // The name's width changes with its digits, but the tab moves the next field to column 17
  // whatever they are.
  EXPECT_EQ(laid[1][3].text.substr(17, 3), "10 ") << "tabs expanded to the stops: " << laid[1][3].text;
}

TEST_F(PrintListing, LongListingKeepsEveryName) {
  // Thirty lines short of eight full pages, so the last page is partly filled. With 60 rows a page
  // that is 450 lines.
  ListingText listing = synthetic(rows * 8 - 30);
  int pages = int(Paginate(listing, metrics).size());
  EXPECT_GE(pages, 8);
  EXPECT_EQ(print(listing, 1, 99, 1), pages);
  std::string t = text();
  // The blank after ".txt" and the digits before it keep member_1 from being satisfied by
  // member_11.
  for (int i = 1; i <= int(listing.lines.size()); ++i)
    ASSERT_NE(t.find("member_" + std::to_string(i) + ".txt "), std::string::npos) << i;
  EXPECT_NE(t.find(PageFooter(pages, pages)), std::string::npos);
}

TEST_F(PrintListing, RangesAndCopies) {
  ListingText listing = synthetic(rows * 3 - 20);
  ASSERT_EQ(Paginate(listing, metrics).size(), 3u);
  // Pages 2 to 2 come out as a single page that still carries its number in the full listing.
  EXPECT_EQ(print(listing, 2, 2, 1), 1);
  std::string t = text();
  EXPECT_NE(t.find("Page 2 of 3"), std::string::npos) << "the listing's count, not the range's end";
  EXPECT_EQ(t.find("Page 1 of"), std::string::npos);
  // Three pages in two copies, 6 in one PDF.
  EXPECT_EQ(print(listing, 1, 3, 2), 6);
  EXPECT_EQ(count(text(), "Page 1 of 3"), 2) << "each copy numbered from page 1";
}

TEST_F(PrintListing, LongNamesWrapAndCount) {
  // `rows` - 1 short lines and a long one that wraps into two make `rows` + 1, one more than a
  // page holds.
  ListingText listing = synthetic(rows - 1);
  std::string longName(metrics.charsPerLine + 20, 'n');
  listing.lines.push_back(longName + "\t10\t5\t50%");
  ListingPages laid = Paginate(listing, metrics);
  ASSERT_EQ(laid.size(), 2u) << "the wrapped line's second half goes over";
  EXPECT_EQ(laid[0].back().text, longName.substr(0, size_t(metrics.charsPerLine)));
  // The overflow is the 20 characters by which the name exceeds the line.
  EXPECT_EQ(laid[1].back().text.substr(0, 20), std::string(20, 'n'));
}

TEST_F(PrintListing, NoMetricsIsAnErrorNotADivision) {
  PageMetrics m;
  // Device 0 has no page to measure, and the caller learns it from the result.
  EXPECT_FALSE(MeasurePrinter(0, m));
  // A page too short for the headings still moves on, a line a page.
  m = PageMetrics{10, 10, 100, 3};
  EXPECT_EQ(Paginate(synthetic(5), m).size(), 5u);
}

}  // namespace
