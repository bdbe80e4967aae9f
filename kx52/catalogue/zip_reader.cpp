/*
 * Finds the central directory of a ZIP archive, walks its headers and passes the members to a sink
 * as rows. Input comes through a ByteSource, so memory, descriptors and platform file handles
 * share the same parsing. LocateZipCatalogue searches backwards for an end record and fills a
 * ZipLayout with absolute positions; Reader then walks the directory through DirectoryWindow,
 * adding up totals as it emits rows. The same layout also serves to find the first listed member's
 * local header. Offsets stored in the archive do not count a stub in front of it, so layout.prefix
 * must be added to them.
 */
#include "kx52/catalogue/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kx52/core/file_mask.h"
#include "platform/dos.h"
#include "platform/kernel.h"

namespace {

constexpr int kCannotOpen = 3006;
constexpr int kDamaged = 3035;
constexpr int kSpanned = 3071;

// Signatures are compared with values read by U32, lowest byte first: 0x04034B50 is the byte
// sequence 50 4B 03 04.
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kSpanSignature = 0x08074B50;

// Sizes of the fixed parts of the records; names, extra fields and comments follow them and are
// measured separately.
constexpr int kEndBytes = 22;
constexpr int kLocatorBytes = 20;
constexpr int kZip64EndBytes = 56;
constexpr int kCentralBytes = 46;
constexpr int kLocalBytes = 30;
constexpr int kMaxCommentBytes = 65535;

// The three readers put numbers together byte by byte, so neither the alignment of the data nor
// the byte order of the host matters: 50 4B gives 0x4B50.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
uint64_t U64(const uint8_t* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

// Reads `length` bytes at `offset` when they lie inside the source.
bool ReadAt(const ByteSource& source, int64_t offset, void* buffer, size_t length) {
  // Callers subtract record sizes without checking first. An end record at offset 5 makes the
  // locator's offset 5 - 20 = -15, which must be refused here before the cast makes it a huge
  // unsigned number.
  if (offset < 0 || static_cast<uint64_t>(offset) + length > static_cast<uint64_t>(source.size)) return false;
  return source.read(offset, buffer, length);
}

bool SignatureAt(const ByteSource& source, int64_t offset, uint32_t signature) {
  uint8_t bytes[4];
  return ReadAt(source, offset, bytes, 4) && U32(bytes) == signature;
}

// The ZIP64 end record that a locator just before the end record at `end` points to.
ZipLayoutStatus ReadZip64End(const ByteSource& source, int64_t end, ZipLayout& layout, int64_t& directoryEnd) {
  uint8_t locator[kLocatorBytes];
  if (!ReadAt(source, end - kLocatorBytes, locator, sizeof locator)) return ZipLayoutStatus::Damaged;
  // The locator's last field is the number of disks; more than one means the archive is split.
  if (U32(locator + 16) > 1) return ZipLayoutStatus::Spanned;
  // The record usually sits right before the locator; its stored offset ignores any stub.
  uint64_t stored = U64(locator + 8);
  // With the end record at 1000, the first candidate is 1000 - 20 - 56 = 924. The stored offset is
  // the fallback for a record that does not sit there; one beyond the source becomes -1 and is
  // skipped.
  int64_t candidates[] = {end - kLocatorBytes - kZip64EndBytes,
                          stored > static_cast<uint64_t>(source.size) ? -1 : static_cast<int64_t>(stored)};
  for (int64_t at : candidates) {
    uint8_t record[kZip64EndBytes];
    if (at < 0 || at + kZip64EndBytes > end - kLocatorBytes) continue;
    if (!ReadAt(source, at, record, sizeof record) || U32(record) != kZip64EndSignature) continue;
    if (U32(record + 16) != 0 || U32(record + 20) != 0) return ZipLayoutStatus::Spanned;
    uint64_t entries = U64(record + 32), size = U64(record + 40), offset = U64(record + 48);
    // Bounding the three values by the source size also makes the casts to int64_t below lossless.
    if (entries > static_cast<uint64_t>(source.size) || size > static_cast<uint64_t>(source.size) ||
        offset > static_cast<uint64_t>(source.size))
      return ZipLayoutStatus::Damaged;
    layout.entries = static_cast<int64_t>(entries);
    layout.centralSize = static_cast<int64_t>(size);
    layout.centralOffset = static_cast<int64_t>(offset);
    layout.zip64 = true;
    // The directory is now measured against the ZIP64 record, which comes before the locator and
    // the ordinary end record.
    directoryEnd = at;
    return ZipLayoutStatus::Found;
  }
  return ZipLayoutStatus::Damaged;
}

// Checks the end record at `end` and fills the layout from it.
ZipLayoutStatus TryEndRecord(const ByteSource& source, int64_t end, const uint8_t* record, ZipLayout& layout) {
  // Reset on each try, since LocateZipCatalogue passes the same layout for one candidate after
  // another.
  layout = ZipLayout();
  layout.commentOffset = end + kEndBytes;
  layout.commentLength = U16(record + 20);
  // Signature bytes that occur by chance inside a comment tend to fail here, because the length
  // read after them runs past the end of the source.
  if (layout.commentOffset + layout.commentLength > source.size) return ZipLayoutStatus::Damaged;
  if (U16(record + 4) != 0 || U16(record + 6) != 0) return ZipLayoutStatus::Spanned;
  layout.entries = U16(record + 10);
  layout.centralSize = U32(record + 12);
  layout.centralOffset = U32(record + 16);
  int64_t directoryEnd = end;
  if (SignatureAt(source, end - kLocatorBytes, kZip64LocatorSignature)) {
    ZipLayoutStatus status = ReadZip64End(source, end, layout, directoryEnd);
    if (status != ZipLayoutStatus::Found) return status;
  }
  // Each member takes at least 46 bytes of directory, so a 460-byte directory cannot hold more
  // than 10 entries.
  if (layout.centralSize > directoryEnd || layout.entries > layout.centralSize / kCentralBytes)
    return ZipLayoutStatus::Damaged;
  // The directory ends where the end records begin; the difference from its stored offset is the
  // stub before the archive. Archives with bytes between the directory and the end record keep
  // their stored offset.
  int64_t found = directoryEnd - layout.centralSize;
  int64_t places[] = {found, layout.centralOffset};
  for (int64_t at : places) {
    // A place before the stored offset would give a negative prefix, so it is passed over.
    if (at < 0 || at + layout.centralSize > directoryEnd || at < layout.centralOffset) continue;
    // An empty directory has no header to check, so its place is accepted on position alone.
    if (layout.entries > 0 && !SignatureAt(source, at, kCentralSignature)) continue;
    layout.prefix = at - layout.centralOffset;
    layout.centralOffset = at;
    return ZipLayoutStatus::Found;
  }
  return ZipLayoutStatus::Damaged;
}

// The members' sizes and local header offset, with their ZIP64 values where the central header
// holds 0xFFFFFFFF.
struct MemberPlace {
  uint64_t uncompressed, compressed, localOffset;
};

// Walks the extra field's records (id, size, data) to the one with id 1 and replaces the saturated
// values in place. Without such a record the values stay as they are and the result is still true;
// false means a record runs past its bounds.
bool ApplyZip64Extra(const uint8_t* extra, size_t length, MemberPlace& place) {
  for (size_t at = 0; at + 4 <= length;) {
    uint16_t id = U16(extra + at), size = U16(extra + at + 2);
    if (at + 4 + size > length) return false;
    if (id == 1) {
      const uint8_t* field = extra + at + 4;
      size_t used = 0;
      for (uint64_t* value : {&place.uncompressed, &place.compressed, &place.localOffset}) {
        // The record holds 8-byte values only for fields saturated in the header, in this fixed
        // order. If the uncompressed size and the offset are 0xFFFFFFFF but the compressed size is
        // 500, bytes 0-7 are the uncompressed size and bytes 8-15 the offset.
        if (*value != 0xFFFFFFFF) continue;
        if (used + 8 > size) return false;
        *value = U64(field + used);
        used += 8;
      }
      return true;
    }
    at += 4 + size;
  }
  return true;
}

// Names flagged UTF-8 are UTF-8; so are the unflagged names of archives made on Unix or macOS, which
// store the bytes of the host's names, when they are well formed. Others are code page 437.
bool NameIsUtf8(uint16_t flags, uint8_t madeOn, std::string_view name) {
  constexpr uint8_t kUnix = 3, kMacOs = 19;
  return (flags & 0x0800) != 0 || ((madeOn == kUnix || madeOn == kMacOs) && IsUtf8(name));
}

// The central directory, read a window at a time into one reused buffer: a large directory is
// never held whole, and its bytes are read where they stay in the cache.
class DirectoryWindow {
 public:
  // The largest central header (46 bytes and three 16-bit lengths) always fits in a window.
  static constexpr size_t kBytes = size_t(1) << 20;

  // The buffer is no larger than the directory, and at least one byte long so that an empty
  // directory still gets a valid array.
  DirectoryWindow(const ByteSource& source, int64_t offset, int64_t size)
      : source_(source), offset_(offset), size_(size),
        buffer_(new uint8_t[std::max<size_t>(std::min<size_t>(static_cast<size_t>(size), kBytes), 1)]) {}

  // The `length` bytes at `at` (counted from the directory's start), or null when they pass its end
  // or cannot be read (then failed() tells).
  const uint8_t* At(int64_t at, size_t length) {
    // A request outside the held bytes refills the window starting at the requested position, not
    // at a block boundary. The refill overwrites the buffer, so pointers from earlier calls must
    // not be used after a new one.
    if (at < start_ || at + static_cast<int64_t>(length) > start_ + static_cast<int64_t>(held_)) {
      if (at + static_cast<int64_t>(length) > size_) return nullptr;
      // Not zero-filled: every byte is read over.
      size_t n = static_cast<size_t>(std::min<int64_t>(size_ - at, static_cast<int64_t>(kBytes)));
      if (!ReadAt(source_, offset_ + at, buffer_.get(), n)) {
        failed_ = true;
        // Nothing is held after a failed read, as the buffer may be partly overwritten.
        held_ = 0;
        return nullptr;
      }
      start_ = at;
      held_ = n;
    }
    return buffer_.get() + (at - start_);
  }
  bool failed() const { return failed_; }

 private:
  // Held by reference: the source must outlive the window.
  const ByteSource& source_;
  const int64_t offset_, size_;
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t start_ = 0;
  size_t held_ = 0;
  bool failed_ = false;
};

// The state of one catalogue read. Run drives it: Members fills totals and lastName, which
// TitleComment then uses. Totals only grow, so a Reader serves for a single Run. The source and
// sink are references, and the path and mask are views owned by the caller.
struct Reader {
  const ByteSource& source;
  std::string_view path;
  std::string_view mask;
  const CatalogueSink& sink;
  ZipLayout layout;
  CatalogueTotals totals;
  std::string lastName;
  SplitMask splitMask;
  std::string row;  // reused from member to member, as the entry's names are

  int Fail(int stringId) {
    SinkCall(sink.report, stringId, path, 0u);
    // A split archive leaves the pane's member count as it was; other failures set it to zero.
    if (stringId != kSpanned && sink.kind == SinkKind::ArchivePane) SinkCall(sink.zeroMemberCount);
    return -1;
  }

  std::string CommentText(int64_t offset, int length) {
    // Cuts the comment to kCommentBytes, whatever length the caller passes. A comment that cannot
    // be read becomes an empty text and does not stop the listing.
    std::string text(std::min(length, kCommentBytes), '\0');
    if (!ReadAt(source, offset, text.data(), text.size())) return {};
    return text;
  }

  void Emit(const CatalogueEntry& e) {
    // The mask decides about rows only; Members has already added the entry to the totals, so
    // these cover the whole archive.
    bool accepted = MatchFileMask(e.name, splitMask) == 1;
    if (!accepted) return;
    switch (sink.kind) {
      case SinkKind::DialogList:
        SinkCall(sink.addRow, e.name);
        return;
      case SinkKind::ArchivePane:
        ZipMemberRow(e, row);
        SinkCall(sink.addRow, row);
        // The pane gets the comment's position and length as a row of its own, while the output
        // file below gets the text itself.
        if (e.commentLength > 0)
          SinkCall(sink.addRow, CommentPositionRow(CommentRow::ZipFile, e.commentOffset, e.commentLength));
        return;
      case SinkKind::OutputFile:
        ZipMemberRow(e, row);
        SinkCall(sink.writeLine, row);
        if (e.commentLength > 0)
          SinkCall(sink.writeLine,
                   CommentTextRow(CommentRow::ZipFile, CommentText(e.commentOffset, e.commentLength)));
        return;
    }
  }

  // Walks the central directory; false when it is damaged or cannot be read.
  bool Members(DirectoryWindow& directory) {
    const int64_t dataEnd = layout.centralOffset;
    int64_t walked = 0;
    int64_t at = 0;
    CatalogueEntry e;
    const uint8_t* h;
    // The fixed 46 bytes are fetched first, because they hold the lengths needed to ask for the
    // whole header. The walk ends at the directory's end, at other data after the last header or,
    // with ZIP64, at the recorded count.
    while ((h = directory.At(at, kCentralBytes)) != nullptr && U32(h) == kCentralSignature &&
           (!layout.zip64 || walked < layout.entries)) {
      uint16_t flags = U16(h + 8);
      size_t nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
      size_t length = kCentralBytes + nameLength + extraLength + commentLength;
      // This call may refill the buffer, so h is taken anew and the name pointer is derived only
      // afterwards.
      if ((h = directory.At(at, length)) == nullptr) return false;
      const uint8_t* name = h + kCentralBytes;
      MemberPlace place{U32(h + 24), U32(h + 20), U32(h + 42)};
      if (!ApplyZip64Extra(name + nameLength, extraLength, place)) return false;
      // Each member's local header and data lie before the central directory.
      const uint64_t end = static_cast<uint64_t>(dataEnd);
      // Tested before the prefix is added, so that a huge ZIP64 offset cannot wrap around in the
      // sum.
      if (place.localOffset > end) return false;
      uint64_t local = place.localOffset + static_cast<uint64_t>(layout.prefix);
      // The order matters: once local + 30 is known to be within end, the subtraction on the right
      // cannot go below zero. The last limit leaves room to multiply the size by 100 within
      // int64_t.
      if (local + kLocalBytes > end || place.compressed > end - local - kLocalBytes ||
          place.uncompressed > static_cast<uint64_t>(INT64_MAX / 100))
        return false;

      std::string_view rawName(reinterpret_cast<const char*>(name), nameLength);
      MemberNameFromBytes(rawName, NameIsUtf8(flags, h[5], rawName), e.storedName);
      ShownMemberName(e.storedName, e.name);
      e.uncompressed = static_cast<int64_t>(place.uncompressed);
      e.compressed = static_cast<int64_t>(place.compressed);
      e.ratio = CompressionRatio(e.uncompressed, e.compressed);
      SetDosDateTime(e, U16(h + 14), U16(h + 12));
      e.commentOffset = 0;
      e.commentLength = 0;
      if (commentLength > 0) {
        // An absolute position in the source: with the directory at 1500, a header at 100, an
        // 8-byte name and no extra field, the comment starts at 1500 + 100 + 46 + 8 = 1654.
        e.commentOffset = layout.centralOffset + at + static_cast<int64_t>(kCentralBytes + nameLength + extraLength);
        e.commentLength = static_cast<int>(std::min<size_t>(commentLength, kCommentBytes));
      }
      // Sizes that add up past 63 bits are no archive's.
      if (__builtin_add_overflow(totals.unpackedBytes, e.uncompressed, &totals.unpackedBytes) ||
          __builtin_add_overflow(totals.packedBytes, e.compressed, &totals.packedBytes))
        return false;
      totals.encrypted = totals.encrypted || (flags & 1) != 0;
      Emit(e);
      // Keeps the name without copying it; e.name is filled again for the next member. This
      // happens for members the mask rejects too.
      lastName.swap(e.name);
      at += static_cast<int64_t>(length);
      ++walked;
    }
    // At returns null both at the directory's end and after a read error; this tells them apart.
    if (directory.failed()) return false;
    // Without ZIP64 the end record holds the count in 16 bits; some writers let it wrap.
    totals.memberCount = walked;
    // 70000 members are recorded as 70000 - 65536 = 4464, which matches 70000 % 65536.
    return layout.zip64 ? walked == layout.entries : walked % 65536 == layout.entries;
  }

  // Runs after Members, as it needs the member count and the last name. In the pane the row goes
  // on top of those already added, and only when the archive is empty or its last member matches
  // the mask. An output file gets the text after the member lines regardless of the mask, and a
  // dialog list gets nothing.
  void TitleComment() {
    if (layout.commentLength == 0) return;
    int length = std::min(layout.commentLength, kCommentBytes);
    bool shown = totals.memberCount == 0 || MatchFileMask(lastName, mask) == 1;
    if (sink.kind == SinkKind::ArchivePane && shown) {
      SinkCall(sink.insertFirstRow, CommentPositionRow(CommentRow::ZipTitle, layout.commentOffset, length));
    } else if (sink.kind == SinkKind::OutputFile) {
      SinkCall(sink.writeLine,
               CommentTextRow(CommentRow::ZipTitle, CommentText(layout.commentOffset, layout.commentLength)));
    }
  }

  int Run() {
    // A split archive can begin with this signature, so it is refused before the search for an end
    // record.
    if (SignatureAt(source, 0, kSpanSignature)) return Fail(kSpanned);
    switch (LocateZipCatalogue(source, layout)) {
      case ZipLayoutStatus::Found:
        break;
      case ZipLayoutStatus::Spanned:
        return Fail(kSpanned);
      case ZipLayoutStatus::NotZip:
      case ZipLayoutStatus::Damaged:
        return Fail(kDamaged);
    }
    // Headers are set once a directory has been located, so a file rejected above keeps the pane's
    // old ones.
    if (sink.kind == SinkKind::ArchivePane) {
      SinkCall(sink.setPaneHeader, kZipPaneHeader);
      SinkCall(sink.setInfoHeaders, kZipInfoHeader, "");
    }
    DirectoryWindow directory(source, layout.centralOffset, layout.centralSize);
    // Rows are emitted during the walk, so those sent before the damage was met stay in the sink.
    if (!Members(directory)) return Fail(kDamaged);
    TitleComment();
    if (sink.kind == SinkKind::ArchivePane) {
      totals.archiveBytes = source.size;
      SinkCall(sink.setTotals, totals);
    }
    return 1;
  }
};

}  // namespace

// Captures the view, not the bytes, which must outlive the source. The callback does no bounds
// check of its own; ReadAt does it before calling.
ByteSource MemorySource(std::string_view bytes) {
  ByteSource source;
  source.size = static_cast<int64_t>(bytes.size());
  source.read = [bytes](int64_t offset, void* buffer, size_t length) {
    if (length) std::memcpy(buffer, bytes.data() + offset, length);  // an empty view has no data()
    return true;
  };
  return source;
}

// Uses pread, so the descriptor's file position is not moved. The descriptor stays the caller's to
// close. If fstat fails the size is 0, which LocateZipCatalogue answers with NotZip.
ByteSource FileSource(int fd) {
  ByteSource source;
  struct stat st;
  source.size = fstat(fd, &st) == 0 ? st.st_size : 0;
  source.read = [fd](int64_t offset, void* buffer, size_t length) {
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
      ssize_t n = pread(fd, out, length, offset);
      // A read may return fewer bytes than asked for, hence the loop; end of file before the full
      // length counts as failure.
      if (n <= 0) return false;
      out += n;
      offset += n;
      length -= static_cast<size_t>(n);
    }
    return true;
  };
  return source;
}

// Takes the size by seeking to the end, and each read seeks as well, so the handle's position is
// changed. FindZipStart therefore sets it again when it is done.
ByteSource PlatformFileSource(HFILE file) {
  ByteSource source;
  LONG size = _llseek(file, 0, 2);
  source.size = size > 0 ? size : 0;
  source.read = [file](int64_t offset, void* buffer, size_t length) {
    // LONG is a 32-bit type here, so larger offsets are refused before the cast could cut them.
    if (offset > INT32_MAX || _llseek(file, static_cast<LONG>(offset), 0) != offset) return false;
    return _hread(file, buffer, static_cast<LONG>(length)) == static_cast<LONG>(length);
  };
  return source;
}

// The layout may be used only when the result is Found; after other results it can hold values
// from a rejected candidate.
ZipLayoutStatus LocateZipCatalogue(const ByteSource& source, ZipLayout& layout) {
  if (source.size < kEndBytes) return ZipLayoutStatus::NotZip;
  // The end record can start at most 22 + 65535 = 65557 bytes before the end: for 100000 bytes,
  // the tail begins at 34443.
  int64_t tailStart = std::max<int64_t>(0, source.size - kEndBytes - kMaxCommentBytes);
  std::vector<uint8_t> tail(static_cast<size_t>(source.size - tailStart));
  if (!ReadAt(source, tailStart, tail.data(), tail.size())) return ZipLayoutStatus::Damaged;
  // A comment may itself hold the signature, so every candidate from the back is tried.
  ZipLayoutStatus result = ZipLayoutStatus::NotZip;
  // Starting 22 bytes before the end guarantees a full record at every position tried.
  for (int64_t i = static_cast<int64_t>(tail.size()) - kEndBytes; i >= 0; --i) {
    if (tail[i] != 0x50 || U32(&tail[i]) != kEndSignature) continue;
    ZipLayoutStatus status = TryEndRecord(source, tailStart + i, &tail[i], layout);
    if (status == ZipLayoutStatus::Found || status == ZipLayoutStatus::Spanned) return status;
    // A signature was seen but its record did not hold up, so the result is no longer NotZip
    // unless an earlier candidate succeeds.
    result = ZipLayoutStatus::Damaged;
  }
  return result;
}

// Returns the absolute offset of the local header belonging to the first directory entry, or -1.
// An archive without members has no such header and gives -1 too.
int64_t FindZipStartIn(const ByteSource& source, bool& spanned) {
  spanned = false;
  if (SignatureAt(source, 0, kSpanSignature)) {
    spanned = true;
    return -1;
  }
  ZipLayout layout;
  ZipLayoutStatus status = LocateZipCatalogue(source, layout);
  spanned = status == ZipLayoutStatus::Spanned;
  if (status != ZipLayoutStatus::Found || layout.entries == 0) return -1;
  uint8_t header[kCentralBytes];
  if (!ReadAt(source, layout.centralOffset, header, sizeof header)) return -1;
  MemberPlace place{U32(header + 24), U32(header + 20), U32(header + 42)};
  // The extra field follows the name, and it is needed because the offset itself may be a ZIP64
  // value.
  std::vector<uint8_t> extra(U16(header + 30));
  if (!ReadAt(source, layout.centralOffset + kCentralBytes + U16(header + 28), extra.data(), extra.size()) ||
      !ApplyZip64Extra(extra.data(), extra.size(), place))
    return -1;
  if (place.localOffset > static_cast<uint64_t>(source.size)) return -1;
  int64_t local = static_cast<int64_t>(place.localOffset) + layout.prefix;
  // The local signature is checked where the offset leads, so a directory whose prefix was worked
  // out wrongly is not accepted.
  return SignatureAt(source, local, kLocalSignature) ? local : -1;
}

int FindZipStart(HFILE file, bool& spanned) {
  int64_t local = FindZipStartIn(PlatformFileSource(file), spanned);
  // On success the file is left positioned at the local header. Comparing the result with the
  // 64-bit value also catches an offset the cast has cut.
  return local >= 0 && _llseek(file, static_cast<LONG>(local), 0) == local ? 1 : 0;
}

// Split archives and archives without members give false, as FindZipStart does not find a local
// header to return for them.
bool FileHoldsZip(std::string_view dosPath) {
  OFSTRUCT of{};
  HFILE file = OpenFile(std::string(dosPath).c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE(HFILE_ERROR)) return false;
  bool spanned = false;
  int found = FindZipStart(file, spanned);
  _lclose(file);
  return found == 1;
}

int ReadZipCatalogueFrom(const ByteSource& source, std::string_view archivePath, const CatalogueSink& sink,
                         std::string_view mask) {
  // The values follow the order of Reader's fields, which must be kept in step. The mask is split
  // once here rather than for each member.
  Reader reader{source, archivePath, mask, sink, {}, {}, {}, SplitFileMask(mask), {}};
  return reader.Run();
}

int ReadZipCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask) {
  if (archivePath.empty()) return 0;
  std::string host;
  struct stat st;
  // A path that cannot be converted or does not exist returns -1 without a report, unlike the
  // failures below.
  if (!DosPathToHost(archivePath, host) || stat(host.c_str(), &st) != 0) return -1;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  // A directory may open successfully, so the file type is checked as well and the descriptor
  // closed again.
  if (fd < 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    SinkCall(sink.report, kCannotOpen, archivePath, 0u);
    if (sink.kind == SinkKind::ArchivePane) SinkCall(sink.zeroMemberCount);
    return -1;
  }
  // The temporary source lives until this call returns, and the descriptor is closed only after
  // that.
  int result = ReadZipCatalogueFrom(FileSource(fd), archivePath, sink, mask);
  close(fd);
  return result;
}
