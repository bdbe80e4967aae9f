// The pane lists: column layout and widening, the picture and text of each kind of row, focus.
#include "kx52/windows/list_control.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kx52/core/associations.h"
#include "kx52/windows/directory_pane.h"
#include "platform/gdi.h"
#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

// Checks the pane lists from the arithmetic of their columns up to the pixels of their rows.
// LayoutColumns is tried on fixed metrics first; the later column tests add tab separated rows to
// real lists and read the resulting places from the slot's directoryColumns or zipColumns. Those
// places only grow while a list fills, and start afresh with the first row after LB_RESETCONTENT,
// so tests empty the list before measuring anew. The remaining tests cover each row's picture and
// text, the slot's focusList, and the selection colours that depend on it.
TEST(ListColumns, EachKindPlacesItsColumnsFromTheNameWidth) {
  // average char 6, drive picture 16, "ww" 12, floor 70, "99999999" 48, dates 48, "99%" 20
  const ColumnMetrics m{6, 16, 12, 70, 48, 48, 20};
  struct Case {
    int kind;
    ColumnLayout expected;
  };
  // Each x is where a column after the name starts. The first is 100 for the name + 16 for the
  // picture + 12 for the gap + 2 = 130. A size or date column adds 48 + 12 = 60, and the ZIP ratio
  // column adds 20 + 12 = 32, hence 250 to 282. The total adds 48 + 6 = 54 to the last start.
  const Case cases[] = {
      {KIND_DIRECTORY, {3, {130, 190, 250}, 304}},
      {KIND_ARJ, {4, {130, 190, 250, 310}, 364}},
      {KIND_ZIP, {5, {130, 190, 250, 282, 342}, 396}},
  };
  for (const Case& c : cases) {
    ColumnLayout l = LayoutColumns(c.kind, m, 100);
    EXPECT_EQ(l.count, c.expected.count) << c.kind;
    EXPECT_EQ(l.x, c.expected.x) << c.kind;
    EXPECT_EQ(l.total, c.expected.total) << c.kind;
  }
  // A character narrower than the drive picture leaves the picture's width.
  EXPECT_EQ(LayoutColumns(KIND_DIRECTORY, {20, 16, 12, 70, 48, 48, 20}, 100).x[0], 134);
}

TEST_F(Panes, ColumnsWidenForLongNamesAndNeverNarrowBelowTheFloor) {
  HWND l = list();
  HDC dc = GetDC(l);
  // A fresh DC holds the system font, so the list's own font is selected to get the widths the
  // list works with.
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(l, WM_GETFONT, 0, 0)));
  SIZE floor{}, longName{};
  GetTextExtentPoint(dc, "wwwwwwww.www", 12, &floor);
  const char kLong[] = "a-much-longer-file-name-than-usual.document";
  GetTextExtentPoint(dc, kLong, static_cast<int>(sizeof kLong - 1), &longName);
  SelectObject(dc, old);
  ReleaseDC(l, dc);
  // Without this the long name would not widen anything and the differences below would prove
  // nothing.
  ASSERT_GT(longName.cx, floor.cx);

  // The columns are returned by value, so each result is a snapshot that later rows do not change.
  auto add = [&](const std::string& name) {
    std::string row = name + "\t" + name + "\t1\t01/02/99\t01:00a";
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    return slot().directoryColumns;
  };
  auto first = add("a");
  EXPECT_EQ(add("ab"), first) << "one and two characters are measured as the floor";
  auto widened = add(kLong);
  EXPECT_EQ(widened[0] - first[0], longName.cx - floor.cx);
  EXPECT_EQ(widened[1] - widened[0], first[1] - first[0]) << "every column moves with the name";
  EXPECT_EQ(widened[2] - widened[1], first[2] - first[1]);
  EXPECT_EQ(add("b"), widened) << "a narrower row changes nothing";
  // The scrolling range has to reach beyond the start of the last column, or its text could not be
  // scrolled into view.
  EXPECT_GT(SendMessage(l, LB_GETHORIZONTALEXTENT, 0, 0), widened[2]);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(slot().directoryColumns, widened) << "emptying keeps the columns";
  EXPECT_EQ(add("c"), first) << "until the first row after emptying";
}

TEST_F(Panes, AFieldLongerThanItsSampleWidensItsColumnForGood) {
  auto width = [&](HWND l, const char* text) {
    HDC dc = GetDC(l);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(l, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(l, dc);
    return static_cast<int>(size.cx);
  };
  auto add = [](HWND l, const std::string& row) {
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  };
  struct Case {
    bool archive;       // the ZIP archive list, else the directory list
    std::string plain;  // a row whose fields fit the samples
    std::string wide;   // the same with one field longer than its sample (or as long as can be)
    // With column 1 in the directory list this is the size, from columns[0] to columns[1]; with
    // column 3 in the ZIP list it is the ratio.
    int column;         // that field's column: it spans columns[column - 1] to columns[column]
    const char* field;
  };
  const Case cases[] = {
      // A four-digit year fits the date column as it is.
      {false, "a\ta\t1\t12/24/2026\t03:07p", "a\ta\t1\t12/24/2026\t12:59p", 2, "12/24/2026"},
      {false, "a\ta\t1\t01/02/99\t01:00a", "a\ta\t123456789012\t01/02/99\t01:00a", 1, "123456789012"},
      {true, "a\ta\t10\t5\t50%\t01-02-99\t01:00a", "a\ta\t10\t5\t100%\t01-02-99\t01:00a", 3, "100%"},
      {true, "a\ta\t10\t5\t50%\t01-02-99\t01:00a", "a\ta\t10\t5\t-450%\t01-02-99\t01:00a", 3, "-450%"},
  };
  for (const Case& c : cases) {
    HWND l = c.archive ? slot().archiveList : list();
    std::array<WORD, 6>& columns = c.archive ? slot().zipColumns : slot().directoryColumns;
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    add(l, c.plain);
    // A copy, because columns is a reference to the slot's array, which the next row changes.
    const std::array<WORD, 6> plain = columns;
    add(l, c.wide);
    const int span = columns[c.column] - columns[c.column - 1];
    EXPECT_GE(span, width(l, c.field) + width(l, "ww")) << c.field << ": the field and the gap fit";
    EXPECT_EQ(columns[c.column - 1], plain[c.column - 1]) << c.field << ": the columns before it stay";
    // A later row with a longer name but short fields keeps the widened column.
    add(l, "a-name-much-longer-than-any-before.txt" + c.plain.substr(1));
    // The long name moves this column to the right, but its width must stay as the wide field left
    // it, although this row's own field is short.
    EXPECT_EQ(columns[c.column] - columns[c.column - 1], span) << c.field;
    EXPECT_GT(columns[0], plain[0]);
  }
}

TEST_F(Panes, ColumnsAreMeasuredWithTheFontTheListHasNow) {
  HWND l = list();
  // The order matters: emptying the list makes the next row measure from the start, and by then
  // the new font must be set.
  auto columnsWith = [&](HFONT font) {
    SendMessage(l, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\ta\t1\t01/02/99\t01:00a"));
    return slot().directoryColumns;
  };
  auto expectedWith = [&](HFONT font) {
    HDC dc = GetDC(l);
    HGDIOBJ old = SelectObject(dc, font);
    ColumnMetrics m = MeasureColumnMetrics(dc);
    SelectObject(dc, old);
    ReleaseDC(l, dc);
    // The row's name is the single character "a", which is measured as the floor, so the floor is
    // the name width to expect.
    ColumnLayout layout = LayoutColumns(KIND_DIRECTORY, m, m.floorName);
    return std::array<WORD, 3>{WORD(layout.x[0]), WORD(layout.x[1]), WORD(layout.x[2])};
  };
  auto firstThree = [](const std::array<WORD, 6>& c) { return std::array<WORD, 3>{c[0], c[1], c[2]}; };
  HFONT original = static_cast<HFONT>(SendMessage(l, WM_GETFONT, 0, 0));
  auto small = columnsWith(original);
  HFONT large = CreateFont(-24, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  EXPECT_EQ(firstThree(columnsWith(large)), expectedWith(large));
  EXPECT_GT(slot().directoryColumns[0], small[0]);
  // The list gets its first font back before the large one is deleted, so that it never holds a
  // deleted font.
  SendMessage(l, WM_SETFONT, static_cast<WPARAM>(original), FALSE);
  DeleteObject(large);
  // Handles come round again (cheap pens take the count to the end of the table): a new font
  // takes the deleted one's handle, and is measured as itself.
  for (int i = 0; i < 0x10000; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    DeleteObject(pen);
    // Stopping just below the end of the 16-bit range lets the fonts created next run past it and
    // start again from the low handles.
    if (pen >= 0xFFF0) break;
  }
  HFONT other = 0;
  // Each font with another handle is deleted before the next is made, so at most one is alive. The
  // bound ends the search after one round of handles.
  for (int i = 0; i < 0x10000 && other != large; ++i) {
    if (other) DeleteObject(other);
    other = CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
  }
  // The case needs the same handle for a different font; only then would widths remembered by
  // handle alone give the wrong columns.
  ASSERT_EQ(other, large);
  EXPECT_EQ(firstThree(columnsWith(other)), expectedWith(other));
  EXPECT_EQ(columnsWith(original), small) << "and the first font again";
  DeleteObject(other);
}

TEST_F(Panes, ACommentRowIsMeasuredByTheTextItShows) {
  HWND archive = slot().archiveList;
  // Emptying the list first keeps a wide row from leaving its columns to the next one.
  auto columnsFor = [&](const char* row) {
    SendMessage(archive, LB_RESETCONTENT, 0, 0);
    SendMessage(archive, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    return slot().zipColumns;
  };
  // Only "> Title Comment:" of this is shown, so it must give the same columns as the short row.
  const char kShown[] = "> Title Comment: with words that would make a wide name column";
  auto shown = columnsFor("> Title Comment:\tx\t1");
  EXPECT_EQ(columnsFor("> Title Comment: 123456789 4321"), shown) << "the offset and length are not shown";
  EXPECT_EQ(columnsFor(kShown), shown) << "nor the text after the first ':'";
  EXPECT_LT(shown[0], columnsFor("> Title Comment 123456789 4321")[0]) << "a row without ':' shows, and is measured, whole";
}

TEST_F(Panes, RowsShowTheirPictureAndText) {
  // Marks D: as a CD-ROM drive, which gives its row another picture and the added "CD-ROM" text,
  // while C: stays a plain drive.
  std::ofstream(root / "PLATFORM.INI", std::ios::app) << "[Drive Types]\nD=cdrom\n";
  // This association is what turns note.txt into a TEXTFILE; data.xyz has none and gets the plain
  // FILE picture.
  AssociationTable.push_back({"txt", "", "notepad.exe", ASSOCIATION_PROFILE});
  struct Case {
    const char* row;
    const char* bitmap;
    const char* text;
  };
  // The second field is left out of the shown text, so "x.zip, x.zip, 5" shows as "x.zip, 5".
  // Directory rows lose their brackets, "[-c-]" becomes "c:", and a comment row ends at its first
  // ':'.
  const Case cases[] = {
      {"x.arj\tX.ARJ\t5\t01/02/99\t01:00a", "ARJFILE", "x.arj\t5\t01/02/99\t01:00a"},
      {"x.zip\tx.zip\t5", "ZIPFILE", "x.zip\t5"},
      {"s.wav\ts.wav\t5", "WAVEFILE", "s.wav\t5"},
      {"m.avi\tm.avi\t5", "AVIFILE", "m.avi\t5"},
      {"r.exe\tr.exe\t5", "EXEFILE", "r.exe\t5"},
      {"b.bat\tb.bat\t5", "EXEFILE", "b.bat\t5"},
      {"p.pif\tp.pif\t5", "EXEFILE", "p.pif\t5"},
      {"[..]\t[..]\t", "DOUBLEDOTS", ".."},
      {"[SUB]\t[SUB]\t", "DIR", "SUB"},
      {">Comment: about the archive\t>\t", "COMMENT", ">Comment:"},
      {"note.txt\tnote.txt\t5", "TEXTFILE", "note.txt\t5"},
      {"data.xyz\tdata.xyz\t5", "FILE", "data.xyz\t5"},
      {"docs\\a.c\ta.c\t9\t10\t0%", "FILE", "docs\\a.c\t9\t10\t0%"},
      {"[-c-]\t[-c-]\t", "LBHD", "c:"},
      {"[-d-]\t[-d-]\t", "LBCDROM", "d:  CD-ROM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowBitmapName(c.row), c.bitmap) << c.row;
    EXPECT_EQ(RowDisplayText(c.row), c.text) << c.row;
  }
  // The table is shared by the whole program, so the entry must not remain for other tests.
  AssociationTable.clear();
}

TEST_F(Panes, AListTakingTheFocusBecomesTheFocusedList) {
  // SetUp has already stored the directory list here, so without clearing it the check would pass
  // even if the focus did nothing.
  slot().focusList = 0;
  SetFocus(list());
  KxTestRunUntilIdle();
  EXPECT_EQ(slot().focusList, list());
}

TEST_F(Panes, DrawnRowsShowPicturesAndSelectionColours) {
  WriteFile(root / "c/WORK/pack.zip", 1234);
  WriteFile(root / "c/WORK/readme.doc", 56);
  std::filesystem::create_directories(root / "c/WORK/SUB");
  ASSERT_TRUE(RefreshDirectoryPane(0));
  SendMessage(list(), LB_SETSEL, TRUE, 4);
  SetFocus(list());
  UpdateWindow(window);
  KxTestRunUntilIdle();
  std::string png = (root / "pane.png").string();
  ASSERT_TRUE(KxTestSaveWindowPng(window, png.c_str()));
  int width = 0, height = 0;
  std::vector<DWORD> pixels = KxTestWindowPixels(list(), &width, &height);
  ASSERT_GT(width, 0);
  LRESULT rowHeight = SendMessage(list(), LB_GETITEMHEIGHT, 0, 0);
  // Counts the pixels of one colour along the middle line of a row. The pixels are captured by
  // reference, so later calls see the picture taken last.
  auto painted = [&](int row, int colour) {
    int y = static_cast<int>(rowHeight * row + rowHeight / 2), count = 0;
    DWORD wanted = GetSysColor(colour) & 0xFFFFFF;
    for (int x = 0; x < width; ++x) {
      DWORD p = pixels[size_t(y) * size_t(width) + size_t(x)];
      // A COLORREF has red in its low byte, so the pixel is compared both as it is and with red
      // and blue exchanged: 0x112233 is also tried as 0x332211.
      DWORD rgb = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
      if ((p & 0xFFFFFF) == wanted || rgb == wanted) ++count;
    }
    return count;
  };
  // More than half the width is enough, since the row's picture and text cover part of the
  // background.
  EXPECT_GT(painted(4, COLOR_HIGHLIGHT), width / 2) << "the focused pane's selection is in the highlight colour";
  EXPECT_EQ(painted(3, COLOR_HIGHLIGHT), 0);
  // The focus in the other pane: this one's selection is muted.
  SetFocus(slot().archiveList);
  UpdateWindow(window);
  KxTestRunUntilIdle();
  pixels = KxTestWindowPixels(list(), &width, &height);
  EXPECT_EQ(painted(4, COLOR_HIGHLIGHT), 0) << "the other pane's selection is not highlighted";
  EXPECT_GT(painted(4, COLOR_BTNFACE), width / 2) << "but still shown";
  // Back in the active window's focused pane while the focus is in a bar: highlighted again.
  activeChild = window;
  // Focusing the list first makes it the slot's focusList again. Taking the focus away then leaves
  // only focusList and activeChild to say that its selection is the current one.
  SetFocus(list());
  SetFocus(0);
  UpdateWindow(window);
  KxTestRunUntilIdle();
  pixels = KxTestWindowPixels(list(), &width, &height);
  EXPECT_GT(painted(4, COLOR_HIGHLIGHT), width / 2);
  activeChild = 0;
  // KX_KEEP_PNG names a file to keep the picture in. It was saved before the focus moved, so it
  // shows the highlighted selection.
  if (const char* keep = getenv("KX_KEEP_PNG")) std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
