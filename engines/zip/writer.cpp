/*
 * Appends members to an archive through a memory buffer, so a finished header can often be patched
 * before it reaches the file. A member passes through BeginMember, WriteData and then EndMember or
 * AbandonMember, while CopyMember takes over a stored one in a single call and needs none open.
 * Finished and copied members stay in members_, from which Finish builds the central directory, so
 * it has to come last. Between calls pos_ equals bufferPos_ plus the buffer's length; writing,
 * patching and cutting back all rely on that.
 */
#include "engines/zip/writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engines/zip/aes.h"
#include "engines/zip/bytes.h"
#include "engines/zip/error.h"

namespace kxzip {
namespace {

constexpr size_t kBufferSize = 1 << 20;

// Takes an explicit position, so the descriptor's own offset plays no part. A short write goes on
// from where it stopped, and an interrupted one is tried again.
void WriteFully(int fd, const char* p, size_t n, uint64_t pos) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, off_t(pos));
    if (w < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("cannot write the archive", "");
    }
    p += w;
    n -= size_t(w);
    pos += uint64_t(w);
  }
}

// The number is ten times the format version: 51 means 5.1. The tests run from the highest down,
// so an AES member with 64-bit sizes gets 51, not 45.
uint16_t VersionNeeded(const Member& m, bool zip64) {
  if (m.method == kMethodAes) return 51;
  if (zip64) return 45;
  if (m.method == kMethodDeflated || m.encrypted() || m.isDirectory()) return 20;
  return 10;
}

void TimestampField(ByteWriter& w, const Member& m) {
  if (!m.hasUnixTime) return;
  w.u16(kExtraTimestamp);
  // Five bytes follow: one flag byte, whose bit 0 says a modification time is present, and the
  // 32-bit time.
  w.u16(5);
  w.u8(1);
  w.u32(uint32_t(int32_t(m.mtime)));
}

}  // namespace

std::string BuildCentralRecord(const Member& m) {
  ByteWriter z;
  // The comparisons include k32Max and k16Max themselves, because those values in the short fields
  // mean that the real one is in the ZIP64 field.
  bool bigSize = m.size >= k32Max, bigCsize = m.compressedSize >= k32Max;
  bool bigOffset = m.localOffset >= k32Max, bigDisk = m.disk >= k16Max;
  // Readers tell these values apart only by their order, so it is fixed, and a value is present
  // only when its short field holds the marker. A member with only a large offset gets an 8-byte
  // field.
  if (bigSize) z.u64(m.size);
  if (bigCsize) z.u64(m.compressedSize);
  if (bigOffset) z.u64(m.localOffset);
  if (bigDisk) z.u32(m.disk);
  ByteWriter extra;
  if (z.size()) {
    extra.u16(kExtraZip64);
    extra.u16(uint16_t(z.size()));
    extra.bytes(z.str());
  }
  TimestampField(extra, m);
  extra.bytes(m.centralExtra);
  // A member begun with zip64 carries at least 45 in versionNeeded, so both of its records give
  // the same version even if its final sizes turned out small.
  bool zip64 = z.size() > 0 || m.versionNeeded >= 45;
  ByteWriter w;
  w.u32(kCentralSig);
  w.u16(m.versionMadeBy);
  w.u16(std::max(VersionNeeded(m, zip64), m.versionNeeded));
  w.u16(m.flags);
  w.u16(m.method);
  w.u16(m.dosTime);
  w.u16(m.dosDate);
  w.u32(m.crc);
  w.u32(bigCsize ? k32Max : uint32_t(m.compressedSize));
  w.u32(bigSize ? k32Max : uint32_t(m.size));
  w.u16(uint16_t(m.name.size()));
  w.u16(uint16_t(extra.size()));
  w.u16(uint16_t(m.comment.size()));
  w.u16(bigDisk ? k16Max : uint16_t(m.disk));
  w.u16(m.internalAttr);
  w.u32(m.externalAttr);
  w.u32(bigOffset ? k32Max : uint32_t(m.localOffset));
  w.bytes(m.name);
  w.bytes(extra.str());
  w.bytes(m.comment);
  return w.str();
}

ZipWriter::ZipWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

ZipWriter::~ZipWriter() = default;

void ZipWriter::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  // Flushing first keeps the bytes in order and the buffer within its reserved size. With
  // 1,000,000 bytes waiting, another 100,000 would pass 1,048,576, so the waiting ones go out
  // first.
  if (buffer_.size() + size > kBufferSize) Flush();
  // A block this large skips the buffer, which is empty by now, and bufferPos_ moves past it.
  if (size >= kBufferSize) {
    WriteFully(fd_, p, size, pos_);
    bufferPos_ = pos_ + size;
  } else {
    buffer_.append(p, size);
  }
  pos_ += size;
}

void ZipWriter::Flush() {
  if (!buffer_.empty()) WriteFully(fd_, buffer_.data(), buffer_.size(), bufferPos_);
  bufferPos_ += buffer_.size();
  buffer_.clear();
}

void ZipWriter::PatchAt(uint64_t pos, const void* data, size_t size) {
  // With bufferPos_ 1000 and 500 bytes waiting, a patch of 30 bytes at 1200 ends at 1230, within
  // 1500, and changes the buffer from index 200.
  if (pos >= bufferPos_ && pos + size <= bufferPos_ + buffer_.size()) {
    std::copy_n(static_cast<const char*>(data), size, buffer_.begin() + ptrdiff_t(pos - bufferPos_));
    return;
  }
  // The range may lie partly in the file and partly in the buffer, so the buffer goes out first
  // and the patch then overwrites it there.
  Flush();
  WriteFully(fd_, static_cast<const char*>(data), size, pos);
}

void ZipWriter::WriteRaw(const void* data, size_t size) { Write(data, size); }

// The length depends on the name, the extra fields and zip64, never on the CRC or the sizes.
// EndMember needs this, as it writes a second header over the first.
std::string ZipWriter::LocalHeader(const Member& m, bool zip64) const {
  ByteWriter extra;
  if (zip64) {
    extra.u16(kExtraZip64);
    extra.u16(16);
    extra.u64(m.size);
    extra.u64(m.compressedSize);
  }
  TimestampField(extra, m);
  // AES members name their real method in both records.
  if (std::optional<AesField> aes = FindAesField(m.centralExtra); aes && m.method == kMethodAes)
    extra.bytes(AesFieldBytes(*aes));
  ByteWriter w;
  w.u32(kLocalSig);
  w.u16(std::max(VersionNeeded(m, zip64), m.versionNeeded));
  w.u16(m.flags);
  w.u16(m.method);
  w.u16(m.dosTime);
  w.u16(m.dosDate);
  bool descriptor = (m.flags & kFlagDescriptor) != 0;
  // With a descriptor the CRC and sizes follow the data, so these fields stay zero, except that
  // zip64 still puts the markers in the size fields.
  w.u32(descriptor ? 0 : m.crc);
  w.u32(zip64 ? k32Max : descriptor ? 0 : uint32_t(m.compressedSize));
  w.u32(zip64 ? k32Max : descriptor ? 0 : uint32_t(m.size));
  w.u16(uint16_t(m.name.size()));
  w.u16(uint16_t(extra.size()));
  w.bytes(m.name);
  w.bytes(extra.str());
  return w.str();
}

void ZipWriter::BeginMember(const Member& m, bool zip64) {
  if (open_) throw ZipError("internal error: a member is still open");
  if (m.name.size() > k16Max || m.comment.size() > k16Max)
    throw ZipError(m.name.substr(0, 64) + ": the name or comment is too long");
  Member rec = m;
  rec.localOffset = pos_;
  rec.disk = 0;
  rec.versionNeeded = std::max(VersionNeeded(m, zip64), m.versionNeeded);
  std::string h = LocalHeader(rec, zip64);
  Write(h.data(), h.size());
  members_.push_back(std::move(rec));
  open_ = true;
  openZip64_ = zip64;
}

void ZipWriter::WriteData(const void* data, size_t size) { Write(data, size); }

void ZipWriter::EndMember(uint32_t crc, uint64_t compressedSize, uint64_t size) {
  if (!open_) throw ZipError("internal error: no member is open");
  Member& m = members_.back();
  m.crc = crc;
  m.compressedSize = compressedSize;
  m.size = size;
  // Without the reserved ZIP64 field the header has no room for such sizes. The member stays open
  // after the throw, so AbandonMember can still remove it.
  if (!openZip64_ && (size >= k32Max || compressedSize >= k32Max))
    throw ZipError(m.name + ": the member grew beyond 4 GiB while it was read");
  if (m.flags & kFlagDescriptor) {
    ByteWriter d;
    d.u32(kDescriptorSig);
    d.u32(crc);
    if (openZip64_) {
      d.u64(compressedSize);
      d.u64(size);
    } else {
      d.u32(uint32_t(compressedSize));
      d.u32(uint32_t(size));
    }
    Write(d.str().data(), d.size());
  } else {
    std::string h = LocalHeader(m, openZip64_);
    PatchAt(m.localOffset, h.data(), h.size());
  }
  open_ = false;
}

void ZipWriter::AbandonMember() {
  if (!open_) return;
  uint64_t start = members_.back().localOffset;
  members_.pop_back();
  open_ = false;
  // If the member starts inside the buffer, its bytes are dropped there. Otherwise all that is
  // buffered belongs to it, and the next write has to begin at its start.
  if (start >= bufferPos_) {
    buffer_.resize(size_t(start - bufferPos_));
  } else {
    Flush();
    bufferPos_ = start;
  }
  pos_ = start;
  // The file may still end before start, as earlier members can be waiting in the buffer. It then
  // grows to start, and the next flush fills the gap.
  if (ftruncate(fd_, off_t(start)) != 0) ThrowSystemError("cannot write the archive", "");
}

void ZipWriter::CopyMember(const ZipReader& from, const Member& original, const Member& m,
                           const std::function<void()>& betweenChunks) {
  if (open_) throw ZipError("internal error: a member is still open");
  DataSpan span = from.Locate(original);
  Member rec = m;
  rec.localOffset = pos_;
  rec.disk = 0;
  uint64_t left = span.end - span.headerPos, at = span.headerPos;
  std::string chunk;
  while (left > 0) {
    size_t n = size_t(std::min<uint64_t>(left, kBufferSize));
    chunk.resize(n);
    from.Read(at, chunk.data(), n);
    Write(chunk.data(), n);
    at += n;
    left -= n;
    // Runs between chunks only: a member of 2.5 MiB is copied in three chunks with two calls.
    if (betweenChunks && left > 0) betweenChunks();
  }
  members_.push_back(std::move(rec));
}

void ZipWriter::Finish(std::string_view comment) {
  if (open_) throw ZipError("internal error: a member is still open");
  uint64_t start = pos_;
  for (const Member& m : members_) {
    std::string r = BuildCentralRecord(m);
    Write(r.data(), r.size());
  }
  uint64_t size = pos_ - start, count = members_.size();
  bool zip64 = forceZip64_ || count >= k16Max || start >= k32Max || size >= k32Max;
  if (zip64) {
    uint64_t record = pos_;
    ByteWriter w;
    w.u32(kEnd64Sig);
    // The size field leaves out the signature and itself, 4 + 8 bytes.
    w.u64(kEnd64Size - 12);
    w.u16((kHostUnix << 8) | 45);
    w.u16(45);
    w.u32(0);
    w.u32(0);
    w.u64(count);
    w.u64(count);
    w.u64(size);
    w.u64(start);
    w.u32(kEnd64LocatorSig);
    w.u32(0);
    w.u64(record);
    w.u32(1);
    Write(w.str().data(), w.size());
  }
  if (comment.size() > k16Max) throw ZipError("the archive comment is too long");
  ByteWriter e;
  e.u32(kEndSig);
  e.u16(0);
  e.u16(0);
  // Once the ZIP64 records exist, the count, size and offset here are all set to their markers,
  // which sends readers to those records.
  e.u16(count >= k16Max || zip64 ? k16Max : uint16_t(count));
  e.u16(count >= k16Max || zip64 ? k16Max : uint16_t(count));
  e.u32(size >= k32Max || zip64 ? k32Max : uint32_t(size));
  e.u32(start >= k32Max || zip64 ? k32Max : uint32_t(start));
  e.u16(uint16_t(comment.size()));
  e.bytes(comment);
  Write(e.str().data(), e.size());
  Flush();
}

}  // namespace kxzip
