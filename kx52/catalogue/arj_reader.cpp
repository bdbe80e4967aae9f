#include "kx52/catalogue/arj_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kx52/catalogue/arj_format.h"
#include "kx52/core/file_mask.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kCantOpenArchive = 3006;
constexpr int kDamagedArj = 3029;
constexpr size_t kWorkBlock = 5000;

// A failed read: the message, and no members counted in the window.
int Fail(const CatalogueSink& sink, int stringId, std::string_view argument, unsigned icon) {
  SinkCall(sink.report, stringId, argument, icon);
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.zeroMemberCount);
  return -1;
}

CatalogueEntry EntryOf(const ArjHeader& header) {
  CatalogueEntry entry;
  // Names written on Unix are UTF-8 when well formed; DOS names are code page 437.
  const bool utf8 = header.hostOs == ARJ_HOST_UNIX && IsUtf8(header.name);
  entry.storedName = MemberNameFromBytes(header.name, utf8);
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

// The archive opened for reading, or -1 when it cannot be (also when it is no regular file).
int OpenArchive(std::string_view archivePath) {
  std::string host;
  const int fd = DosPathToHost(archivePath, host) ? open(host.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int ReadArjCatalogueFrom(const ByteSource& source, const CatalogueSink& sink, std::string_view mask) {
  std::vector<BYTE> block(kWorkBlock);
  CatalogueTotals totals;
  totals.archiveBytes = source.size;
  int64_t at = 0;
  for (;;) {
    ArjHeader header;
    const ArjRead read = ReadArjHeader(source, at, block.data(), block.size(), header);
    if (read == ArjRead::End) break;
    if (read != ArjRead::Header) return Fail(sink, kDamagedArj, "", 0);
    at = header.nextOffset;
    // Later versions of the format add types of their own: they are neither files nor comments.
    if (header.fileType > ARJ_VOLUME_LABEL) continue;

    totals.unpackedBytes += header.originalSize;
    totals.packedBytes += header.compressedSize;
    const CatalogueEntry entry = EntryOf(header);
    // The window's encrypted word is written from every read: it says whether a member needs the
    // password, as its garbled flag does.
    if (entry.kind == EntryKind::File && (header.flags & ARJ_FLAG_GARBLED)) totals.encrypted = true;
    if (!MatchFileMask(entry.name, mask)) continue;
    for (const std::string& row : RowsOf(sink, entry, header)) Deliver(sink, row);
    if (entry.kind == EntryKind::File) ++totals.memberCount;
  }
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.setTotals, totals);
  return int(totals.memberCount);
}

int ReadArjCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask) {
  if (archivePath.empty()) return 0;
  if (sink.kind != SinkKind::OutputFile) SinkCall(sink.clearRows);
  if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.setInfoHeaders, kArjInfoHeader, kArjInfoSecond);

  const int fd = OpenArchive(archivePath);
  if (fd < 0) return Fail(sink, kCantOpenArchive, archivePath, MB_ICONQUESTION);
  const int result = ReadArjCatalogueFrom(FileSource(fd), sink, mask);
  close(fd);
  return result;
}

bool IsArjArchive(std::string_view archivePath) {
  const int fd = OpenArchive(archivePath);
  if (fd < 0) return false;
  BYTE id[2];
  const bool arj = pread(fd, id, 2, 0) == 2 && id[0] == LOBYTE(ARJ_HEADER_ID) && id[1] == HIBYTE(ARJ_HEADER_ID);
  close(fd);
  return arj;
}
