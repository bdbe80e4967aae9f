/*
 * Picks archive members by name, puts them in order and prints them as a table with totals and the
 * archive's comment. SelectMembers returns pointers into the reader's own member list, so the
 * reader must outlive the result. ListArchive runs over that selection, adding up sizes as it
 * prints, and sends its output line by line to EngineUi.
 */
#include "engines/commands/listing.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "engines/commands/file_specs.h"
#include "engines/engine.h"
#include "engines/zip/aes.h"

namespace kxengine {
namespace {

using kxzip::DataMethod;
using kxzip::Member;

// A dot counts only in the last component: "a.d/readme" has no extension, "x.tar.gz" has ".gz".
// The dot is part of the result.
std::string Extension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? ""
                                                                                 : name.substr(dot);
}

}  // namespace

std::vector<const Member*> SelectMembers(const kxzip::ZipReader& r,
                                         const std::vector<std::string>& specs, ListOrder order,
                                         bool reverse) {
  std::vector<const Member*> out;
  out.reserve(r.members().size());  // pages of the unused part are never touched
  MemberFilter wanted(specs, r.members());
  for (const Member& m : r.members())
    if (wanted(m.name)) out.push_back(&m);
  // Names that differ only in case compare equal here; the stable sorts then keep them in archive
  // order.
  auto byName = [](const Member* a, const Member* b) {
    return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
  };
  switch (order) {
    case ListOrder::Archive: break;
    case ListOrder::Name: std::stable_sort(out.begin(), out.end(), byName); break;
    case ListOrder::Extension:
      std::stable_sort(out.begin(), out.end(), [&](const Member* a, const Member* b) {
        // The name decides between equal extensions; members without one compare as "" and come
        // first.
        int c = strcasecmp(Extension(a->name).c_str(), Extension(b->name).c_str());
        return c != 0 ? c < 0 : byName(a, b);
      });
      break;
    case ListOrder::Size:
      std::stable_sort(out.begin(), out.end(), [](const Member* a, const Member* b) { return a->size < b->size; });
      break;
    case ListOrder::Date:
      std::stable_sort(out.begin(), out.end(), [](const Member* a, const Member* b) { return a->mtime < b->mtime; });
      break;
  }
  // Reverses the finished list, so members that tie also come out in the opposite of their archive
  // order.
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

int ListArchive(const kxzip::ZipReader& r, const std::vector<std::string>& specs, ListOrder order,
                bool reverse, EngineUi& ui) {
  ui.List(" Length   Method    Size  Ratio    Date     Time    CRC-32   Name");
  ui.List(" ------   ------    ----  -----    ----     ----    ------   ----");
  uint64_t total = 0, packed = 0;
  size_t count = 0;
  char line[512];
  for (const Member* m : SelectMembers(r, specs, order, reverse)) {
    struct tm tm;
    time_t t = m->mtime;
    localtime_r(&t, &tm);
    // The share saved, with the packed share rounded down: 2 bytes for 3 gives 100 - 66 = 34. An
    // empty member shows 0, which also avoids dividing by zero.
    int ratio = m->size ? int(100 - (m->compressedSize * 100) / m->size) : 0;
    std::snprintf(line, sizeof line, "%7llu  %-7s %7llu  %3d%%  %02d-%02d-%04d  %02d:%02d  %08x %s",
                  static_cast<unsigned long long>(m->size),
                  DataMethod(*m) == 0 ? "Stored" : DataMethod(*m) == 8 ? "Deflate" : "Other",
                  static_cast<unsigned long long>(m->compressedSize), ratio, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, m->crc,
                  m->encrypted() ? "*" : "");
    ui.List(line + m->name);  // the name whole, however long
    total += m->size;
    packed += m->compressedSize;
    count++;
  }
  std::snprintf(line, sizeof line, "%7llu          %7llu  %3d%%                             %zu file(s)",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(packed),
                total ? int(100 - packed * 100 / total) : 0, count);
  ui.List(line);
  // The comment line by line: its line breaks are the archive's, not control characters to hide.
  if (!r.comment().empty()) {
    std::string text = r.comment(), label = "Comment: ";
    // An empty line inside the comment is printed, but a final line break adds none: for "a\n"
    // `start` becomes 2, the text's size, and the loop ends.
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string piece = text.substr(start, end - start);
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      ui.List(label + piece);
      label = "         ";
      start = end + 1;
    }
  }
  // The headings and a zero total are printed even when no member was selected; only the result
  // tells the caller.
  return count ? KX_ENGINE_OK : KX_ENGINE_NOTHING;
}

}  // namespace kxengine
