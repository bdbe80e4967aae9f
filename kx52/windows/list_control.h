// The pane lists (kxlistbox): column layout and widening, drawing a row with its picture, the
// pop-up menus and the keys of the lists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

struct DRAWITEMSTRUCT;

// Extra bytes the program's list, strip and combo classes add after the system class's own, and
// the words in them (offsets from the start of the added bytes).
constexpr int kListExtraBytes = 20;
constexpr int kListWordKind = 4;
constexpr int kListWordScroll = 8;  // strips: scroll position of the list under them
constexpr int kListWordWidth = 12;  // lists: total row width so far; strips: the list's extent

// Column positions of one row: 3 for a directory list, 4 for ARJ, 5 for ZIP, and the whole width.
struct ColumnLayout {
  int count = 0;
  std::array<int, 5> x{};
  int total = 0;
};

// The text widths the layout is built from, measured with the list's font.
struct ColumnMetrics {
  int averageChar, iconWidth;  // iconWidth: the drive pictures' width
  int gap, floorName, size, date, ratio;
};
ColumnMetrics MeasureColumnMetrics(HDC dc);
// Widths of the columns after the name, in their order (size, date, time for a directory list).
using ColumnWidths = std::array<int, 5>;
// The number of columns after the name: 3 for a directory list, 4 for ARJ, 5 for ZIP.
int ColumnCount(int kind);
// The widths of the sample texts: sizes "99999999", ratios "99%", dates and times "99/99/9999".
ColumnWidths ColumnFloors(int kind, const ColumnMetrics& m);
// The columns a row of the given kind needs, its name being `nameWidth` pixels wide and its other
// columns `widths` (the samples' widths when not given).
ColumnLayout LayoutColumns(int kind, const ColumnMetrics& m, int nameWidth, const ColumnWidths& widths);
ColumnLayout LayoutColumns(int kind, const ColumnMetrics& m, int nameWidth);

// Measures a row and widens the list's columns (kept in its window's slot) when its name or any
// field is wider than any row's so far gave its column; a narrower row changes nothing.
void WidenColumns(HWND list, std::string_view row);

// The picture of a row (by its first field) and the text a row shows.
std::string RowBitmapName(std::string_view row);
std::string RowDisplayText(std::string_view row);

// Draws a list or combo-box item (the archive window's WM_DRAWITEM).
void DrawListRow(const DRAWITEMSTRUCT& item);

// The indexes of every selected row of a list, however many.
std::vector<int> SelectedRows(HWND list);

// The text of a row of a list (or of a combo box's list); empty for an index out of range.
std::string ListRowText(HWND control, int index, bool combo = false);

// The system list box's procedure, behind LISTBOXPROC (set when kxlistbox is registered).
extern WNDPROC systemListBoxProc;

LRESULT CALLBACK LISTBOXPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
