// The archive pane's column header: its titles over the columns the rows are drawn at, following
// the list's horizontal scroll; the directory title.
#include "kx52/windows/column_header.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

TEST(HeaderOffset, IsTheHiddenPartOfTheExtentAtThePosition) {
  struct Case {
    int extent, width, position, maxScroll, offset;
  };
  const Case cases[] = {
      {1000, 400, 0, 600, 0},     {1000, 400, 300, 600, 300}, {1000, 400, 600, 600, 600},
      {800, 400, 100, 200, 200},  // the formula, not the position itself
      {1000, 400, 50, 0, 0},      // a list that cannot scroll
      {1000, 400, 900, 600, 600}, // a position beyond a range that has since shrunk
      {1000, 400, -5, 600, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeaderOffset(c.extent, c.width, c.position, c.maxScroll), c.offset)
        << c.extent << " " << c.width << " " << c.position << " " << c.maxScroll;
}

class ColumnHeader : public Panes {
 protected:
  HWND header() { return slot().archiveHeader; }
  HWND archive() { return slot().archiveList; }

  // The columns of the row read as the titles, so that both draw the same glyphs at each column.
  void AddMember(const std::string& name) {
    std::string row = name + "\t" + name + "\tLength\tSize\tRatio\tDate\tTime";
    SendMessage(archive(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  void Draw() {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    KxTestRunUntilIdle();
  }
  LONG Word(int word) { return GetWindowLong(header(), ListWordOffset(header(), word)); }

  // Screen x of every pixel column of a window's band [top, bottom) that holds a colour other
  // than the band's most common one.
  std::vector<int> InkColumns(HWND hwnd, int top, int bottom) {
    int width = 0, height = 0;
    std::vector<DWORD> pixels = KxTestWindowPixels(hwnd, &width, &height);
    RECT r;
    GetWindowRect(hwnd, &r);
    std::map<DWORD, int> counts;
    for (int y = top; y < bottom && y < height; ++y)
      for (int x = 0; x < width; ++x) ++counts[pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF];
    DWORD background = 0;
    int most = -1;
    for (auto [colour, n] : counts)
      if (n > most) most = n, background = colour;
    std::vector<int> ink;
    for (int x = 0; x < width; ++x)
      for (int y = top; y < bottom && y < height; ++y)
        if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) != background) {
          ink.push_back(r.left + x);
          break;
        }
    return ink;
  }
  // The first ink column at or after x (screen), or -1.
  static int FirstInkFrom(const std::vector<int>& ink, int x) {
    for (int i : ink)
      if (i >= x) return i;
    return -1;
  }

  // Each column title in view starts where the text of that column of the first row starts, and
  // both start at the column's position in the slot, shifted by the list's scroll position.
  void ExpectTitlesOverColumns(int scrolled) {
    POINT origin{0, 0};
    ClientToScreen(archive(), &origin);
    RECT headerRect;
    GetClientRect(header(), &headerRect);
    RECT listWindow;
    GetWindowRect(archive(), &listWindow);
    int border = origin.y - listWindow.top;
    int itemHeight = static_cast<int>(SendMessage(archive(), LB_GETITEMHEIGHT, 0, 0));
    std::vector<int> titles = InkColumns(header(), 0, headerRect.bottom);
    std::vector<int> row = InkColumns(archive(), border, border + itemHeight);
    ASSERT_FALSE(titles.empty());
    RECT client;
    GetClientRect(archive(), &client);
    int inView = 0;
    for (int i = 0; i < 5; ++i) {
      int expected = origin.x + slot().zipColumns[i] - scrolled;
      if (expected < origin.x + 3 || expected > origin.x + client.right - 12) continue;
      ++inView;
      int title = FirstInkFrom(titles, expected - 3), text = FirstInkFrom(row, expected - 3);
      EXPECT_EQ(title, text) << "column " << i << " scrolled " << scrolled;
      EXPECT_GE(text, expected) << "column " << i << " scrolled " << scrolled;
      EXPECT_LE(text, expected + 2) << "column " << i << " scrolled " << scrolled;
    }
    EXPECT_GE(inView, 2) << "scrolled " << scrolled;
  }
};

TEST_F(ColumnHeader, TitlesSitOverTheColumnsAndFollowAnEndOfScroll) {
  AddMember("member-a.txt");
  AddMember("short.txt");
  int minimum = 0, maximum = 0;
  GetScrollRange(archive(), SB_HORZ, &minimum, &maximum);
  ASSERT_GT(maximum, 40) << "the rows are wider than the pane";
  EXPECT_EQ(Word(kListWordWidth), SendMessage(archive(), LB_GETHORIZONTALEXTENT, 0, 0)) << "the header keeps the extent";
  Draw();
  ExpectTitlesOverColumns(0);

  // The scroll bar moves the rows at once; the titles follow at the end of the scroll.
  for (int i = 0; i < 5; ++i) SendMessage(archive(), WM_HSCROLL, SB_LINERIGHT, 0);
  int position = GetScrollPos(archive(), SB_HORZ);
  ASSERT_GT(position, 0);
  EXPECT_EQ(Word(kListWordScroll), 0) << "codes other than the end of a scroll are ignored";
  SendMessage(archive(), WM_HSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(Word(kListWordScroll), position);
  Draw();
  ExpectTitlesOverColumns(position);

  SendMessage(archive(), WM_HSCROLL, SB_RIGHT, 0);
  SendMessage(archive(), WM_HSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(Word(kListWordScroll), maximum);
  Draw();
  ExpectTitlesOverColumns(maximum);
}

TEST_F(ColumnHeader, TheHeaderDrawsOnlyItsTitlesAndTheDirectoryTitleItsText) {
  AddMember("member.txt");
  Draw();
  int width = 0, height = 0;
  std::vector<DWORD> plain = KxTestWindowPixels(header(), &width, &height);
  // The catalogue readers give the header a text of their own: it is never drawn.
  SetWindowText(header(), "\n Name\t Length\t Size\t Ratio\t Date\t Time");
  Draw();
  EXPECT_EQ(KxTestWindowPixels(header(), &width, &height), plain);

  // An ARJ header draws other titles; a directory strip draws its text.
  SetListKind(header(), KIND_ARJ);
  Draw();
  EXPECT_NE(KxTestWindowPixels(header(), &width, &height), plain);
  HWND title = track(CreateWindow("kxstatic", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 360, 280, 18, window,
                                  static_cast<HMENU>(kDirectoryTitleId), 0, nullptr));
  SetListKind(title, KIND_DIRECTORY);
  Draw();
  std::vector<int> empty = InkColumns(title, 0, 18);
  SetWindowText(title, "C:\\WORK");
  Draw();
  std::vector<int> ink = InkColumns(title, 0, 18);
  RECT r;
  GetWindowRect(title, &r);
  EXPECT_TRUE(empty.empty());
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.front() - r.left, 4) << "left-aligned";
}

TEST_F(ColumnHeader, ArrowReleasesGiveTheHeaderTheNextPositionWithinTheRange) {
  AddMember("a-member-name-long-enough-to-push-the-columns-out-of-the-pane.txt");
  int minimum = 0, maximum = 0;
  GetScrollRange(archive(), SB_HORZ, &minimum, &maximum);
  ASSERT_GT(maximum, 40);
  struct Step {
    const char* key;
    int header;  // the list's position after the key, one more or less, within the range
  };
  // The list box scrolls by 8 pixels a key.
  const Step steps[] = {{"Right", 9}, {"Right", 17}, {"Left", 7}, {"Left", 0}, {"Left", 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(KxTestKeys(archive(), {s.key}));
    KxTestRunUntilIdle();
    EXPECT_EQ(Word(kListWordScroll), s.header) << s.key;
  }
  SendMessage(archive(), WM_HSCROLL, SB_RIGHT, 0);
  ASSERT_TRUE(KxTestKeys(archive(), {"Right"}));
  KxTestRunUntilIdle();
  EXPECT_EQ(Word(kListWordScroll), maximum) << "never past the end of the range";

  // The directory list has no header to move.
  SetWindowLong(header(), ListWordOffset(header(), kListWordScroll), 3);
  SendMessage(list(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a-file-with-a-rather-long-name\tx\t10\t01/02/99\t10:20a"));
  ASSERT_TRUE(KxTestKeys(list(), {"Right"}));
  KxTestRunUntilIdle();
  EXPECT_EQ(Word(kListWordScroll), 3);
}

}  // namespace
