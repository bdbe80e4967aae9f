/*
 * Builds the text rows of the catalogue and takes them apart again. Member rows pass through
 * MemberRow, which writes the four leading columns that ZIP and ARJ share and leaves the rest to a
 * tail function for each format; comment rows come from printf formats. The accessors find a
 * column by counting tabs and a row's kind by its first character, so a change to the layout must
 * be made on both sides.
 */
#include "kx52/catalogue/rows.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

const char* const kZipPaneHeader = "\n Name\t Length\t Size\t Ratio\t Date\t Time";
const char* const kZipInfoHeader = " Name\t Length\t Size\t Ratio\t Date\t Time";
const char* const kArjInfoHeader = " Filename\tLength\t Size\t Date\t Time";
const char* const kArjInfoSecond = " --------------------\t-------\t-------\t--------\t------";

namespace {

// printf into a std::string of whatever length the text needs.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first call only measures and the second writes. The extra byte in the second call's size
  // lets the terminator land on the string's own closing null.
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(n > 0 ? n : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// printf's %0Nd (zero) and %Nd (blank) for the member rows, which are made for every member of
// every archive read and so are built without printf, into a buffer of at least 24 + width bytes.
char* PutNumber(char* out, int64_t value, int width = 0, char pad = ' ') {
  if (width == 2 && value >= 0 && value < 100) {  // dates, times and most ratios
    *out++ = value < 10 ? pad : static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
  }
  if (width == 4 && value >= 1000 && value < 10000) {  // years
    // Digits are taken from the right, so the four places are filled from the last back to the
    // first.
    for (int i = 3; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
    return out + 4;
  }
  char digits[24];
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive value does
  // not fit the signed type.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  int length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
  int fill = width > length ? width - length : 0;
  // Blanks go before the sign and zeros after it: -5 in width 3 becomes " -5" or "-05".
  if (pad == ' ') out = std::fill_n(out, fill, ' ');
  if (value < 0) *out++ = '-';
  if (pad == '0') out = std::fill_n(out, fill, '0');
  return std::copy(digits, end, out);
}

// A member row: name, stored name, length, size, then the fields `tail` writes (at most 96 bytes),
// which go into the row with the numbers in one piece.
template <typename Tail>
void MemberRow(const CatalogueEntry& e, std::string& row, Tail tail) {
  row.clear();
  row.reserve(e.name.size() + e.storedName.size() + 160);
  row.append(e.name).push_back('\t');
  row.append(e.storedName).push_back('\t');
  // Two 64-bit numbers take at most 20 characters each, with a tab after each, which makes 42;
  // with the 96 allowed to the tail that is 138 of the 160 bytes. A longer tail needs a larger
  // buffer.
  char fields[160];
  char* p = PutNumber(fields, e.uncompressed);
  *p++ = '\t';
  p = PutNumber(p, e.compressed);
  *p++ = '\t';
  // The tail returns the position after its last character, which marks the end of the text to
  // append; the buffer has no terminator.
  row.append(fields, tail(p));
}

// mm?dd?yyyy\t
char* PutDate(char* p, const CatalogueEntry& e, char separator) {
  p = PutNumber(p, e.month, 2, '0');
  *p++ = separator;
  p = PutNumber(p, e.day, 2, '0');
  *p++ = separator;
  p = PutNumber(p, e.year, 4, '0');
  *p++ = '\t';
  return p;
}

// The position form suits lists, where the comment is looked up later by offset and length; the
// text form suits listing files. In both, the %c receives the '>' that IsCommentRow looks for.
struct CommentFormats {
  const char* position;
  const char* text;
};

// Indexed by CommentRow.
constexpr CommentFormats kCommentFormats[] = {
    {"%c File Comment: %" PRId64 " %d", "%c File Comment: %s"},
    {"%c Title Comment: %" PRId64 " %d", "%c Title Comment: %s"},
    {"%c File Comment: %" PRId64 " %d", "%c File Comment: %s"},
    {"%c Title: %" PRId64 " %d", "%c Title: %s"},
};

// The field at `index` (0-based) of a tab-separated row; false when there are fewer fields.
bool Field(std::string_view row, int index, std::string_view& field) {
  // Each pass steps over one tab, so index 2 of "a\tA\t5\t3" starts at the 5. The last field runs
  // to the end of the row.
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t tab = row.find('\t', start);
    if (tab == std::string_view::npos) return false;
    start = tab + 1;
  }
  size_t end = row.find('\t', start);
  field = row.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return true;
}

int64_t NumberField(std::string_view row, int index) {
  std::string_view field;
  if (!Field(row, index, field)) return 0;
  // strtoll needs a terminated string, which a view into the row does not give. It stops at the
  // first character that is no digit, and a field without a number gives 0.
  std::string text(field);
  return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

// The quotient is cut before the subtraction: 3000 bytes packed to 1000 give 100 - 33 = 67. A
// member that grew from 1000 to 1500 gives -50.
int CompressionRatio(int64_t uncompressed, int64_t compressed) {
  if (uncompressed == 0) return 0;
  // 64-bit arithmetic: compressed * 100 overflows 32 bits from 21 MB on.
  return static_cast<int>(100 - compressed * 100 / uncompressed);
}

DosStamp DosStampFields(unsigned dosDate, unsigned dosTime) {
  // The date holds the day in bits 0 to 4, the month in 5 to 8 and the years since 1980 above
  // them: 0x5921 is day 1, month 9, year 1980 + 44 = 2024. The time holds minutes from bit 5 and
  // hours from bit 11: 0x6C40 is 13:34. Fields are not range-checked, so a zero date gives month 0
  // and day 0.
  return {int(dosDate >> 5) & 0x0F, int(dosDate) & 0x1F, 1980 + int((dosDate >> 9) & 0x7F), int(dosTime >> 11) & 0x1F,
          int(dosTime >> 5) & 0x3F};
}

void SetDosDateTime(CatalogueEntry& entry, uint16_t dosDate, uint16_t dosTime) {
  DosStamp s = DosStampFields(dosDate, dosTime);
  entry.month = s.month, entry.day = s.day, entry.year = s.year;
  entry.hour = s.hour, entry.minute = s.minute;
}

// "%s\t%s\t%ld\t%ld\t%02d%%\t%02d-%02d-%04d\t%2d:%02d%c"
void ZipMemberRow(const CatalogueEntry& e, std::string& row) {
  // For a ratio of 67 on 1 September 2024 at 13:34 the tail is "67%\t09-01-2024\t 1:34p", the hour
  // padded with a blank.
  MemberRow(e, row, [&](char* p) {
    p = PutNumber(p, e.ratio, 2, '0');
    *p++ = '%';
    *p++ = '\t';
    p = PutDate(p, e, '-');
    // Midnight is 12a, noon 12p.
    p = PutNumber(p, e.hour == 0 ? 12 : (e.hour > 12 ? e.hour - 12 : e.hour), 2, ' ');
    *p++ = ':';
    p = PutNumber(p, e.minute, 2, '0');
    *p++ = e.hour >= 12 ? 'p' : 'a';
    return p;
  });
}

std::string ZipMemberRow(const CatalogueEntry& e) {
  std::string row;
  ZipMemberRow(e, row);
  return row;
}

// "%s\t%s\t%ld\t%ld\t%02d/%02d/%04d\t%02d:%02d%c"
std::string ArjMemberRow(const CatalogueEntry& e) {
  std::string row;
  // The same date and time give "09/01/2024\t01:34p" here, with no ratio column and the hour
  // padded with a zero.
  MemberRow(e, row, [&](char* p) {
    p = PutDate(p, e, '/');
    // Midnight stays 00a; noon is 12p.
    p = PutNumber(p, e.hour > 12 ? e.hour - 12 : e.hour, 2, '0');
    *p++ = ':';
    p = PutNumber(p, e.minute, 2, '0');
    *p++ = e.hour >= 12 ? 'p' : 'a';
    return p;
  });
  return row;
}

std::string CommentPositionRow(CommentRow kind, int64_t offset, int length) {
  return Format(kCommentFormats[static_cast<int>(kind)].position, '>', offset, length);
}

std::string CommentTextRow(CommentRow kind, std::string_view text) {
  // The copy supplies the terminator that %s needs; text after an embedded null byte is dropped.
  std::string t(text);
  return Format(kCommentFormats[static_cast<int>(kind)].text, '>', t.c_str());
}

std::string ArjDirectoryRow(std::string_view name) {
  std::string n(name);
  return Format("%c Directory: %s", '>', n.c_str());
}

std::string ArjVolumeLabelRow(std::string_view name) {
  std::string n(name);
  return Format("%c Volume Label: %s", '>', n.c_str());
}

bool IsCommentRow(std::string_view row) { return !row.empty() && row[0] == '>'; }
bool IsDirectoryRow(std::string_view row) { return !row.empty() && row[0] == '['; }

std::string_view RowName(std::string_view row) { return row.substr(0, row.find('\t')); }

std::string_view RowStoredName(std::string_view row) {
  std::string_view field;
  return Field(row, 1, field) ? field : std::string_view();
}

int64_t RowSize(std::string_view row) { return NumberField(row, 2); }
// This serves ZIP and ARJ rows alike, because their columns differ only after the packed size.
int64_t RowPackedSize(std::string_view row) { return NumberField(row, 3); }

bool RowCommentPosition(std::string_view row, int64_t& offset, int& length) {
  // "> File Comment: 1234 56" gives offset 1234 and length 56. In a member row the colon of a time
  // such as 12:05p is followed by one number only, so the scan fails, and offset and length stay
  // untouched.
  size_t colon = row.find(':');
  if (colon == std::string_view::npos) return false;
  std::string rest(row.substr(colon + 1));
  long long o;
  int n;
  if (std::sscanf(rest.c_str(), "%lld %d", &o, &n) != 2) return false;
  offset = o;
  length = n;
  return true;
}

CatalogueSink OutputFileSink(std::function<void(std::string_view text)> write) {
  CatalogueSink sink;
  sink.kind = SinkKind::OutputFile;
  // The sink keeps its own copy of write and calls it twice for each line, first with the text and
  // then with the line end. The list functions stay empty, and SinkCall skips them.
  sink.writeLine = [write = std::move(write)](std::string_view line) {
    write(line);
    write("\r\n");
  };
  return sink;
}
