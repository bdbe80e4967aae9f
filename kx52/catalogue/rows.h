// Catalogue rows: the one text form in which every archive member reaches the rest of the program.
//
// A row is tab-separated. The first field is the name shown (lower case, '\' separators), the second
// the member's name exactly as the archive stores it (never shown; it spells the member for the
// engines), then the columns:
//   ZIP member   name \t stored \t length \t size \t ratio% \t mm-dd-yyyy \t hh:mm{a|p}
//   ARJ member   name \t stored \t length \t size \t mm/dd/yyyy \t hh:mm{a|p}
// A row that starts with '>' is a comment row, one that starts with '[' a drive or directory row of
// the directory pane. Readers build rows with the formatters below and hand them to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Longest comment text kept, in bytes.
constexpr int kCommentBytes = 4096;

enum class EntryKind { File, Directory, VolumeLabel, ArchiveComment };

struct CatalogueEntry {
  std::string name;        // shown: lower case, '\' separators
  std::string storedName;  // as stored (UTF-8), control characters replaced by '_'
  int64_t uncompressed = 0;
  int64_t compressed = 0;
  int ratio = 0;  // percent; ZIP rows only
  int month = 0, day = 0, year = 0;  // four-digit year
  int hour = 0, minute = 0;          // 24-hour clock; the row formatters make it 12-hour
  int64_t commentOffset = 0;  // file offset of the member's comment
  int commentLength = 0;      // 0 when it has none
  EntryKind kind = EntryKind::File;
};

// 100 - compressed * 100 / uncompressed, truncated toward zero; 0 for an empty member.
int CompressionRatio(int64_t uncompressed, int64_t compressed);

// The calendar fields of a DOS date (year in four digits) and time: how every row shows a date.
struct DosStamp {
  int month, day, year;
  int hour, minute;
};
DosStamp DosStampFields(unsigned dosDate, unsigned dosTime);

// Fills month, day, year, hour and minute from a DOS date and time.
void SetDosDateTime(CatalogueEntry& entry, uint16_t dosDate, uint16_t dosTime);

// Member names: the bytes as stored, converted to UTF-8 (from code page 437 unless already UTF-8),
// control characters replaced by '_'. Never cut: the stored name must name its member.
std::string MemberNameFromBytes(std::string_view bytes, bool utf8);
// The same into `out`, whose storage a reader reuses from member to member.
void MemberNameFromBytes(std::string_view bytes, bool utf8, std::string& out);
// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// The shown form of a stored name: ASCII letters lowered, '/' turned into '\'.
std::string ShownMemberName(std::string_view storedName);
void ShownMemberName(std::string_view storedName, std::string& out);

// Member rows.
std::string ZipMemberRow(const CatalogueEntry& entry);
// The same into `row` (emptied first).
void ZipMemberRow(const CatalogueEntry& entry, std::string& row);
std::string ArjMemberRow(const CatalogueEntry& entry);

// Comment rows. In a list they carry where the comment lies in the archive file; in a listing file
// they carry the comment text itself.
enum class CommentRow { ZipFile, ZipTitle, ArjFile, ArjTitle };
std::string CommentPositionRow(CommentRow kind, int64_t offset, int length);
std::string CommentTextRow(CommentRow kind, std::string_view text);
std::string ArjDirectoryRow(std::string_view name);
std::string ArjVolumeLabelRow(std::string_view name);

// Column header texts of an archive pane.
extern const char* const kZipPaneHeader;     // the header control's text
extern const char* const kZipInfoHeader;     // ArchiveInfo's header text for a ZIP
extern const char* const kArjInfoHeader;     // ArchiveInfo's header text for an ARJ
extern const char* const kArjInfoSecond;     // ... and its second line

// Row accessors.
bool IsCommentRow(std::string_view row);    // starts with '>'
bool IsDirectoryRow(std::string_view row);  // starts with '[' (drive or directory of the pane)
// Text before the first tab; the whole row when it has none.
std::string_view RowName(std::string_view row);
// The second field; empty when the row has fewer fields.
std::string_view RowStoredName(std::string_view row);
// Third field (length of a member, size of a directory-pane file) and fourth field (packed size)
// as signed decimal numbers; 0 when the row has fewer fields.
int64_t RowSize(std::string_view row);
int64_t RowPackedSize(std::string_view row);
// Offset and length of a comment position row (the "%ld %d" after its colon); false when the row
// carries none.
bool RowCommentPosition(std::string_view row, int64_t& offset, int& length);

// Where a reader delivers what it finds. One of three kinds:
//   ArchivePane  full rows, comment rows with positions, header texts and the window's totals;
//   DialogList   one item per member, the shown name alone;
//   OutputFile   full rows as lines, comment rows carrying their text.
enum class SinkKind { ArchivePane, DialogList, OutputFile };

struct CatalogueTotals {
  int64_t archiveBytes = 0;   // size of the archive file
  int64_t unpackedBytes = 0;  // sum of the members' uncompressed sizes
  int64_t packedBytes = 0;    // sum of their compressed sizes
  int64_t memberCount = 0;
  bool encrypted = false;  // a member needs a password (ZIP)
};

struct CatalogueSink {
  SinkKind kind = SinkKind::OutputFile;
  // Lists: append an item; insert one at the top. Never called for an OutputFile sink.
  std::function<void(std::string_view row)> addRow;
  std::function<void(std::string_view row)> insertFirstRow;
  // Lists: remove every item (readers that start from an empty list).
  std::function<void()> clearRows;
  // OutputFile: one line of the listing; the sink ends it with CR LF.
  std::function<void(std::string_view line)> writeLine;
  // ArchivePane: the header control's text; the ArchiveInfo block's two header lines.
  std::function<void(std::string_view text)> setPaneHeader;
  std::function<void(std::string_view first, std::string_view second)> setInfoHeaders;
  // ArchivePane: the window's totals after a good read; a failed read zeroes only the member count.
  std::function<void(const CatalogueTotals& totals)> setTotals;
  std::function<void()> zeroMemberCount;
  // Every kind: a failure for the user, by string number with its one argument (the archive path,
  // or empty). boxIcon is the message-box icon flag, 0 for the usual exclamation mark.
  std::function<void(int stringId, std::string_view argument, unsigned boxIcon)> report;
};

// Calls a sink's function when the sink has it.
template <typename F, typename... Args>
void SinkCall(const F& function, Args&&... args) {
  if (function) function(std::forward<Args>(args)...);
}

// A listing sink that hands each finished line, CR LF included, to `write`.
CatalogueSink OutputFileSink(std::function<void(std::string_view text)> write);
