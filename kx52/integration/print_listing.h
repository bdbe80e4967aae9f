// The printed archive listing: its text (from the catalogue readers' listing sink, kept in memory
// rather than in a shared temporary file), its pages on a given printer and their printing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

// Other: the read-only formats, listed in the ZIP columns by their own reader.
enum class ListingKind { Zip, Arj, Other };

struct ListingText {
  ListingKind kind = ListingKind::Zip;
  std::string archive;             // the archive's path, for the titles
  std::vector<std::string> lines;  // title, blank, headings, rows (stored name on), totals
};

// Reads the archive's catalogue into a listing, with a totals line when asked. 0 on success, else
// the number of the message to show (with the archive's path).
int BuildListing(std::string_view archivePath, ListingKind kind, bool withTotals, ListingText& out);

// Printer metrics in device units; false (message 3043) when the context gives none.
struct PageMetrics {
  int lineHeight = 0;
  int charWidth = 0;
  int charsPerLine = 0;
  int linesPerPage = 0;
};
bool MeasurePrinter(HDC dc, PageMetrics& metrics);

// One routine lays out the pages both for counting and for printing: a listing line wider than
// the page wraps, continuation pages repeat the title and headings, no page is left empty.
struct PageLine {
  int line;  // from 1 at the top of the page
  std::string text;
};
using ListingPages = std::vector<std::vector<PageLine>>;
ListingPages Paginate(const ListingText& listing, const PageMetrics& metrics);

// The footer of a page, "Page n of m" with m the listing's page count.
std::string PageFooter(int page, int pages);

// Prints pages first to last (clamped to the listing) `copies` times on a context whose document
// has started. Returns 1, or the failing EndPage/StartPage result (an abort among them).
int PrintListingPages(HDC dc, const ListingText& listing, const PageMetrics& metrics, int first, int last,
                      int copies);
