#include "kx52/catalogue/arj_reader.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kx52/catalogue/arj_format.h"
#include "kx52/core/file_mask.h"
#include "platform/dos.h"

namespace {

constexpr int kCantOpenArchive = 3006;
constexpr int kDamagedArj = 3029;
constexpr size_t kWorkBlock = 5000;
constexpr unsigned MB_ICONQUESTION = 0x0020;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

size_t ReadFile(void* context, DWORD offset, BYTE* buffer, size_t count) {
  std::FILE* file = static_cast<std::FILE*>(context);
  if (std::fseek(file, long(offset), SEEK_SET) != 0) return 0;
  return std::fread(buffer, 1, count, file);
}

File OpenArchive(std::string_view archivePath, DWORD& size) {
  std::string host;
  if (!DosPathToHost(archivePath, host)) return nullptr;
  File file(std::fopen(host.c_str(), "rb"));
  struct stat st;
  if (!file || fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // ARJ offsets are 32-bit: nothing past 4 GiB can be reached.
  size = st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : DWORD(st.st_size);
  return file;
}

// A failed read: the message, and no members counted in the window.
int Fail(const CatalogueSink& sink, int stringId, std::string_view argument, unsigned icon) {
  SinkCall(sink.report, stringId, argument, icon);
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.zeroMemberCount);
  return -1;
}

CatalogueEntry EntryOf(const ArjHeader& header) {
  CatalogueEntry entry;
  entry.storedName = MemberNameFromBytes(header.name, header.hostOs == ARJ_HOST_UNIX);
  entry.name = ShownMemberName(entry.storedName);
  entry.uncompressed = header.originalSize;
  entry.compressed = header.compressedSize;
  const ArjTime t = ArjHeaderTime(header);
  entry.month = t.month, entry.day = t.day, entry.year = t.year;
  entry.hour = t.hour, entry.minute = t.minute;
  // The comment viewer reads the name, its terminator and the comment, and skips the name.
  entry.commentOffset = header.nameOffset;
  entry.commentLength = header.comment.empty() ? 0 : int(header.name.size() + 1 + header.comment.size());
  switch (header.fileType) {
    case ARJ_MAIN: entry.kind = EntryKind::ArchiveComment; break;
    case ARJ_DIRECTORY: entry.kind = EntryKind::Directory; break;
    case ARJ_VOLUME_LABEL: entry.kind = EntryKind::VolumeLabel; break;
    default: entry.kind = EntryKind::File; break;
  }
  return entry;
}

// The comment row of a member or of the main header: its position in a list, its text in a file.
std::string CommentRowOf(const CatalogueSink& sink, CommentRow kind, const CatalogueEntry& entry,
                         const ArjHeader& header) {
  return sink.kind == SinkKind::OutputFile ? CommentTextRow(kind, header.comment)
                                           : CommentPositionRow(kind, entry.commentOffset, entry.commentLength);
}

void Deliver(const CatalogueSink& sink, std::string_view row) {
  if (row.empty()) return;
  if (sink.kind == SinkKind::OutputFile) {
    SinkCall(sink.writeLine, row);
  } else {
    SinkCall(sink.addRow, row);
  }
}

// The rows of one entry, in the order they are shown.
std::vector<std::string> RowsOf(const CatalogueSink& sink, const CatalogueEntry& entry, const ArjHeader& header) {
  const bool commented = !header.comment.empty();
  if (sink.kind == SinkKind::DialogList) {
    if (entry.kind == EntryKind::File) return {entry.name};
    return {};
  }
  switch (entry.kind) {
    case EntryKind::File:
      if (commented) return {ArjMemberRow(entry), CommentRowOf(sink, CommentRow::ArjFile, entry, header)};
      return {ArjMemberRow(entry)};
    case EntryKind::ArchiveComment:
      if (commented) return {CommentRowOf(sink, CommentRow::ArjTitle, entry, header)};
      break;
    case EntryKind::Directory:
      if (commented) return {ArjDirectoryRow(entry.name)};
      break;
    case EntryKind::VolumeLabel:
      if (commented) return {ArjVolumeLabelRow(entry.name)};
      break;
  }
  return {};
}

}  // namespace

int ReadArjEntries(const ArjInput& input, const CatalogueSink& sink, std::string_view mask) {
  std::vector<BYTE> block(kWorkBlock);
  CatalogueTotals totals;
  totals.archiveBytes = input.size;
  DWORD at = 0;
  for (;;) {
    ArjHeader header;
    const ArjRead read = ReadArjHeader(input, at, block.data(), block.size(), header);
    if (read == ArjRead::End) break;
    if (read != ArjRead::Header) return Fail(sink, kDamagedArj, "", 0);
    at = header.nextOffset;
    // Later versions of the format add types of their own: they are neither files nor comments.
    if (header.fileType > ARJ_VOLUME_LABEL) continue;

    totals.unpackedBytes += header.originalSize;
    totals.packedBytes += header.compressedSize;
    const CatalogueEntry entry = EntryOf(header);
    if (!MatchFileMask(entry.name, mask)) continue;
    for (const std::string& row : RowsOf(sink, entry, header)) Deliver(sink, row);
    if (entry.kind == EntryKind::File) ++totals.memberCount;
  }
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.setTotals, totals);
  return int(totals.memberCount);
}

int ReadArjCatalogue(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask) {
  if (archivePath.empty()) return 0;
  if (sink.kind != SinkKind::OutputFile) SinkCall(sink.clearRows);
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.setInfoHeaders, kArjInfoHeader, kArjInfoSecond);

  DWORD size = 0;
  File file = OpenArchive(archivePath, size);
  if (!file) return Fail(sink, kCantOpenArchive, archivePath, MB_ICONQUESTION);
  return ReadArjEntries(ArjInput{ReadFile, file.get(), size}, sink, mask);
}
