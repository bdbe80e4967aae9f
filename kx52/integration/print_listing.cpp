/*
 * Turns an archive's catalogue into text lines, lays them out in numbered page lines and draws
 * them. BuildListing collects rows from a reader through a sink and keeps their tabs; Paginate
 * expands the tabs, wraps and splits into pages. Metrics must come from MeasurePrinter first,
 * because Paginate and PrintListingPages count in its characters and lines. The Layout chosen by
 * kind supplies both the headings and the tab stops, so headings and rows line up.
 */
#include "kx52/integration/print_listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "kx52/catalogue/arj_reader.h"
#include "kx52/catalogue/other_catalogue.h"
#include "kx52/catalogue/rows.h"
#include "kx52/catalogue/zip_reader.h"
#include "platform/gdi.h"

namespace {

constexpr int kFooterReserve = 6;  // lines kept below the listing for the footer

const char* const kZipHeading = "Name\t Length\t Size\tRatio\t Date\t Time";
const char* const kZipUnderline = "---------------\t-------\t------\t-----\t------\t------";
const char* const kArjHeading = "Filename\tLength\t Size\t Date\t Time";
const char* const kArjUnderline = "---------------\t-------\t-------\t--------\t------";

struct Layout {
  const char* heading;
  const char* underline;
  int underlineLine;  // on a continuation page
  std::vector<int> stops;  // tab stops in characters
};
const Layout& layoutOf(ListingKind kind) {
  static const Layout zip{kZipHeading, kZipUnderline, 5, {17, 28, 40, 49, 61}};
  static const Layout arj{kArjHeading, kArjUnderline, 4, {34, 46, 58, 70}};
  return kind == ListingKind::Arj ? arj : zip;
}

int readCatalogue(ListingKind kind, std::string_view archive, const CatalogueSink& sink) {
  switch (kind) {
    case ListingKind::Arj: return ReadArjCatalogueFile(archive, sink, "*.*");
    case ListingKind::Other: return ReadOtherCatalogueFile(archive, sink, "*.*");
    default: return ReadZipCatalogueFile(archive, sink, "*.*");
  }
}

std::string titleOf(std::string_view archive) { return "File Listing For " + std::string(archive) + ":"; }

// Tabs become spaces up to the next stop (one space past the last), as the monospace page shows them.
std::string expandTabs(std::string_view line, const std::vector<int>& stops) {
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    // upper_bound finds the first stop strictly beyond the text, so a tab always adds at least one
    // space. With the ZIP stops, "Name" (4) is padded to 17, while text that already ends at 17
    // goes on to 28.
    auto next = std::upper_bound(stops.begin(), stops.end(), int(out.size()));
    size_t to = next == stops.end() ? out.size() + 1 : size_t(*next);
    out.append(to - out.size(), ' ');
  }
  return out;
}

// A listing line as the lines of the page it takes: wrapped at the page's width.
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> out;
  size_t w = size_t(std::max(1, width));
  // The out.empty() test gives an empty text one empty line, which keeps the blank line under the
  // title. At width 80, 200 characters become parts of 80, 80 and 40. A width below 1 is raised to
  // 1, or the loop would not advance.
  for (size_t at = 0; at < text.size() || out.empty(); at += w) out.push_back(text.substr(at, w));
  return out;
}

}  // namespace

int BuildListing(std::string_view archivePath, ListingKind kind, bool withTotals, ListingText& out) {
  const Layout& layout = layoutOf(kind);
  out = ListingText{kind, std::string(archivePath), {titleOf(archivePath), "", layout.heading, layout.underline}};
  int64_t members = 0, packed = 0, unpacked = 0;
  int reported = 0;
  std::string pending;
  auto addRow = [&](std::string_view row) {
    // Comment and directory rows are listed but left out of the count and the sums.
    if (!IsCommentRow(row) && !IsDirectoryRow(row)) {
      ++members;
      unpacked += RowSize(row);
      packed += RowPackedSize(row);
    }
    // The first field is the name as the pane shows it; the listing gives the stored name on.
    size_t tab = row.find('\t');
    out.lines.emplace_back(tab == std::string_view::npos ? row : row.substr(tab + 1));
  };
  // The sink's text comes in pieces; each CR LF ends a row.
  CatalogueSink sink = OutputFileSink([&](std::string_view text) {
    pending += text;
    // A row, or even its CR LF, may be split between pieces, so an unfinished end waits in pending
    // for the next one. The erase comes after addRow, whose view points into pending.
    for (size_t end; (end = pending.find("\r\n")) != std::string::npos; pending.erase(0, end + 2))
      addRow(std::string_view(pending).substr(0, end));
  });
  // Keeps the number of the last message the reader reports, so that a failure can return it to
  // the caller; 3057 is used when none was reported.
  sink.report = [&](int id, std::string_view, unsigned) { reported = id; };
  int rc = readCatalogue(kind, archivePath, sink);
  if (rc < 0) return reported ? reported : 3057;
  if (withTotals) {
    // The space saved in percent: 250 packed of 1000 gives 75.0, and 1200 of 1000 gives -20.0. An
    // empty sum gives 0.0 instead of a division by zero.
    double saving = unpacked > 0 ? 100.0 - double(packed) * 100.0 / double(unpacked) : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "%" PRId64 " Files, Comp: %" PRId64 " /  Size: %" PRId64 " Bytes, %.1f%%",
                  members, packed, unpacked, saving);
    out.lines.emplace_back(line);
  }
  return 0;
}

bool MeasurePrinter(HDC dc, PageMetrics& m) {
  TEXTMETRIC tm{};
  // Cleared first, so that a context without text metrics leaves zeros and no values from an
  // earlier printer.
  m = PageMetrics{};
  if (!dc || !GetTextMetrics(dc, &tm)) return false;
  m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  m.charWidth = tm.tmAveCharWidth;
  // Both values are divisors below, so zero has to be turned away here.
  if (m.lineHeight <= 0 || m.charWidth <= 0) return false;
  m.charsPerLine = GetDeviceCaps(dc, HORZRES) / m.charWidth;
  m.linesPerPage = GetDeviceCaps(dc, VERTRES) / m.lineHeight;
  return m.charsPerLine > 0 && m.linesPerPage > 0;
}


ListingPages Paginate(const ListingText& listing, const PageMetrics& m) {
  const Layout& layout = layoutOf(listing.kind);
  const int last = std::max(1, m.linesPerPage - kFooterReserve);
  // What a continuation page starts with, when the page is tall enough to hold it.
  std::vector<PageLine> header = {{1, titleOf(listing.archive)},
                                  {3, expandTabs(layout.heading, layout.stops)},
                                  {layout.underlineLine, expandTabs(layout.underline, layout.stops)}};
  int firstRow = layout.underlineLine + 1;
  if (firstRow > last) {
    header.clear();
    firstRow = 1;
  }
  // The first page gets no header because the listing's own first lines are the title and
  // headings.
  ListingPages pages(1);
  int line = 1;
  for (const std::string& text : listing.lines) {
    for (std::string& part : wrapped(expandTabs(text, layout.stops), m.charsPerLine)) {
      // A page is added only when a line is waiting for it, so a listing that exactly fills a page
      // leaves no empty one behind.
      if (line > last) {
        pages.push_back(header);
        line = firstRow;
      }
      pages.back().push_back(PageLine{line++, std::move(part)});
    }
  }
  return pages;
}

std::string PageFooter(int page, int pages) {
  // Two ints of up to 11 characters each, the fixed words and the terminator need 32 characters at
  // most, so 48 never cuts the text.
  char text[48];
  std::snprintf(text, sizeof text, "Page %d of %d", page, pages);
  return text;
}

int PrintListingPages(HDC dc, const ListingText& listing, const PageMetrics& m, int first, int last, int copies) {
  ListingPages pages = Paginate(listing, m);
  int count = int(pages.size());
  // After the clamping, page - 1 is a valid index. A range that lies wholly beyond the listing
  // prints nothing and still returns 1.
  first = std::max(1, first);
  last = std::min(count, last);
  // Copies are the outer loop, so they come out collated: pages 1, 2, 1, 2 for two copies of two
  // pages.
  for (int copy = 0; copy < copies; ++copy) {
    for (int page = first; page <= last; ++page) {
      int rc = StartPage(dc);
      if (rc <= 0) return rc;
      for (const PageLine& l : pages[size_t(page - 1)])
        TextOut(dc, 0, l.line * m.lineHeight, l.text.c_str(), int(l.text.size()));
      // Uses the count of the whole listing, so printing only pages 3 to 4 of 9 still says "Page 3
      // of 9".
      std::string footer = PageFooter(page, count);
      int x = std::max(0, (m.charsPerLine - int(footer.size())) / 2) * m.charWidth;
      TextOut(dc, x, (m.linesPerPage - 3) * m.lineHeight, footer.c_str(), int(footer.size()));
      if ((rc = EndPage(dc)) <= 0) return rc;
    }
  }
  return 1;
}
