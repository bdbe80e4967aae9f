/*
 * Turns a ZIP archive into a list of members and finds where the stored bytes of each one lie.
 * Opening works backwards: the end record is found in the tail, ZIP64 values replace its saturated
 * fields, earlier volumes are opened, and then the central directory is read in windows. The
 * offset correction must be known before a header position is asked for, because HeaderPos adds
 * it. Locate later reads a member's local header, whose lengths fix where the data start.
 * ScanLocalHeaders is a separate path that walks the local headers forward without a directory.
 */
#include "engines/zip/reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engines/zip/bytes.h"
#include "engines/zip/error.h"

namespace kxzip {
namespace {

// Code page 437, bytes 128 to 255, as Unicode code points.
constexpr uint16_t kCp437[128] = {
    0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
    0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0x20a7,
    0x192, 0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xaa, 0xba, 0xbf, 0x2310, 0xac, 0xbd, 0xbc, 0xa1,
    0xab, 0xbb, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,
    0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c,
    0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c,
    0x2590, 0x2580, 0x3b1, 0xdf, 0x393, 0x3c0, 0x3a3, 0x3c3, 0xb5, 0x3c4, 0x3a6, 0x398, 0x3a9,
    0x3b4, 0x221e, 0x3c6, 0x3b5, 0x2229, 0x2261, 0xb1, 0x2265, 0x2264, 0x2320, 0x2321, 0xf7, 0x2248,
    0xb0, 0x2219, 0xb7, 0x221a, 0x207f, 0xb2, 0x25a0, 0xa0};

// Three bytes are the longest form needed, since the code points come from ASCII or the 16-bit
// table above. For example, 0xe9 becomes c3 a9 and 0x2592 becomes e2 96 92.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | cp >> 6);
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xe0 | cp >> 12);
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Reads the end of central directory record (and its ZIP64 companions) of the last volume.
struct EndRecord {
  uint64_t pos = 0;  // logical position of the record that the central directory precedes
  uint32_t disk = 0;
  uint32_t centralDisk = 0;
  uint64_t count = 0;
  uint64_t centralSize = 0;
  uint64_t centralOffset = 0;
  std::string comment;
};

// Searches backwards from the last place where a record without a comment could start, so the
// match nearest the end wins. The comment length is a 16-bit field, so the record cannot start
// earlier than kEndSize + 0xffff bytes before the end. Bytes left over after the comment are
// accepted.
EndRecord FindEnd(const VolumeSet& v) {
  uint64_t size = v.Size() - v.LastBase();
  if (size < kEndSize) throw ZipError("this is not a ZIP archive (it is too short)");
  uint64_t span = std::min<uint64_t>(size, kEndSize + 0xffff);
  std::string tail(span, '\0');
  v.Read(v.Size() - span, tail.data(), span);
  for (size_t i = span - kEndSize + 1; i-- > 0;) {
    ByteReader r(tail.data() + i, span - i);
    if (r.u32() != kEndSig) continue;
    EndRecord e;
    e.disk = r.u16();
    e.centralDisk = r.u16();
    r.u16();
    e.count = r.u16();
    e.centralSize = r.u32();
    e.centralOffset = r.u32();
    uint16_t commentLen = r.u16();
    if (!r.has(commentLen)) continue;  // a signature inside the comment of a later record
    e.comment = std::string(r.bytes(commentLen));
    e.pos = v.Size() - span + i;
    return e;
  }
  throw ZipError("this is not a ZIP archive (no end of central directory)");
}

// Replaces the values of the end record with those of the ZIP64 record. An archive without a
// locator keeps its plain values, so a member count that really is 65535 still works.
void ApplyZip64(const VolumeSet& v, EndRecord& e) {
  if (e.pos < v.LastBase() + kEnd64LocatorSize) return;
  uint8_t loc[kEnd64LocatorSize];
  v.Read(e.pos - kEnd64LocatorSize, loc, sizeof loc);
  ByteReader l(loc, sizeof loc);
  if (l.u32() != kEnd64LocatorSig) return;
  uint32_t recordDisk = l.u32();
  uint64_t recordOffset = l.u64();
  uint64_t pos = e.pos - kEnd64LocatorSize - kEnd64Size;
  uint8_t rec[kEnd64Size];
  // The record usually sits right before the locator; its offset says so too, unless a prefix
  // moved the archive.
  v.Read(pos, rec, sizeof rec);
  ByteReader r(rec, sizeof rec);
  if (r.u32() != kEnd64Sig) {
    pos = v.Base(recordDisk) + recordOffset;
    v.Read(pos, rec, sizeof rec);
    r = ByteReader(rec, sizeof rec);
    if (r.u32() != kEnd64Sig) throw ZipError("the ZIP64 end record is damaged");
  }
  r.u64();
  r.u16();
  r.u16();
  e.disk = r.u32();
  e.centralDisk = r.u32();
  r.u64();
  e.count = r.u64();
  e.centralSize = r.u64();
  e.centralOffset = r.u64();
  // The central directory ends at the ZIP64 record, not at the plain end record. The constructor
  // subtracts the directory's size from this position to find its start.
  e.pos = pos;
}

// Looks for the signed data descriptor of a member that starts at `data`; fills its fields.
bool FindDescriptor(const VolumeSet& v, uint64_t data, Member& m) {
  constexpr size_t kWindow = 1 << 20;
  std::string buf;
  for (uint64_t at = data; at + 16 <= v.Size(); at += kWindow) {
    // Windows overlap by 15 bytes, so a 16-byte descriptor that starts on the last byte of one
    // step is still seen whole. One that starts later belongs to the next step.
    size_t n = size_t(std::min<uint64_t>(kWindow + 15, v.Size() - at));
    buf.resize(n);
    v.Read(at, buf.data(), n);
    for (size_t i = buf.find("PK\x07\x08", 0, 4); i != std::string::npos && i + 16 <= n;
         i = buf.find("PK\x07\x08", i + 1, 4)) {
      ByteReader d(buf.data() + i + 4, 12);
      uint32_t crc = d.u32(), csize = d.u32(), size = d.u32();
      // The signature can also occur by chance in the data, so the recorded compressed size must
      // equal the distance covered. With data at 100 and a signature at 350, only a size of 250 is
      // accepted.
      if (csize == at + i - data) {
        m.crc = crc;
        m.compressedSize = csize;
        m.size = size;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string NameFromArchive(std::string_view raw, uint16_t flags, uint8_t host) {
  // ASCII reads the same in UTF-8 and in the code page, so such names need no conversion whatever
  // the host. Non-ASCII names from hosts not listed below are returned byte for byte, even if they
  // are not valid UTF-8.
  if ((flags & kFlagUtf8) || IsAscii(raw)) return std::string(raw);
  if (host != kHostFat && host != 11 && host != 14 && host != 6) return std::string(raw);
  std::string out;
  for (char c : raw) {
    uint8_t b = uint8_t(c);
    AppendUtf8(out, b < 0x80 ? b : kCp437[b - 0x80]);
  }
  return out;
}

// Call this after the name, time and sizes of `m` are set from the fixed header: the fields found
// here override them.
void ApplyExtraFields(Member& m, std::string_view extra, std::string_view rawName, bool central) {
  ByteReader r(extra);
  std::string kept;
  while (r.remaining() >= 4) {
    uint16_t id = r.u16();
    uint16_t len = r.u16();
    if (!r.has(len)) break;  // a damaged extra field is ignored, not fatal
    std::string_view body = r.bytes(len);
    ByteReader b(body);
    if (id == kExtraZip64) {
      // ZIP64 values are present only for the header fields that are saturated, in this fixed
      // order, so each test decides whether the next bytes are consumed. If only compressedSize is
      // k32Max, the first eight bytes are the compressed size. A body that is too short leaves the
      // saturated value in place.
      if (m.size == k32Max && b.has(8)) m.size = b.u64();
      if (m.compressedSize == k32Max && b.has(8)) m.compressedSize = b.u64();
      if (central && m.localOffset == k32Max && b.has(8)) m.localOffset = b.u64();
      if (central && m.disk == k16Max && b.has(4)) m.disk = b.u32();
    } else if (id == kExtraTimestamp) {
      if (b.has(5) && (b.u8() & 1)) {
        // The stored time is signed, so going through int32_t keeps dates before 1970 negative.
        m.mtime = time_t(int32_t(b.u32()));
        m.hasUnixTime = true;
      }
    } else if (id == kExtraUnicodePath) {
      if (b.has(5) && b.u8() == 1) {
        uint32_t crc = b.u32();
        // The field carries the CRC of the header name it was written for. If a tool renamed the
        // member and left the field behind, the CRCs differ and the stale Unicode name is ignored.
        if (crc == uint32_t(crc32(0, reinterpret_cast<const Bytef*>(rawName.data()),
                                  uInt(rawName.size()))))
          m.name = std::string(b.bytes(b.remaining()));
      }
    } else {
      ByteWriter w;
      w.u16(id);
      w.u16(len);
      w.bytes(body);
      kept += w.str();
    }
  }
  // Fields that were not applied stay here in their order, and FindAesField looks for the AES
  // field among them. Those of a local header are dropped.
  if (central) m.centralExtra = kept;
}

ZipReader::ZipReader(const std::string& hostPath, const VolumeRequest& request)
    : volumes_(std::make_unique<VolumeSet>(hostPath)) {
  EndRecord e = FindEnd(*volumes_);
  // One saturated field is enough to look for ZIP64 values.
  if (e.count == k16Max || e.centralSize == k32Max || e.centralOffset == k32Max || e.disk == k16Max)
    ApplyZip64(*volumes_, e);
  comment_ = e.comment;
  if (e.disk > 0) {
    if (e.disk > 999) throw ZipError("the archive names an impossible number of volumes");
    // Disk numbers count from zero, so the last volume's number plus one is the number of volumes.
    volumes_->OpenEarlierVolumes(e.disk + 1, request);
    // The position was measured while only the last volume was open. Now that the others precede
    // it, their total size is added.
    e.pos += volumes_->LastBase();
  }
  uint64_t declared = volumes_->Base(e.centralDisk) + e.centralOffset;
  if (e.centralSize > e.pos) throw ZipError("the central directory of the archive is damaged");
  uint64_t actual = e.pos - e.centralSize;
  // If 5000 bytes were put in front of an archive whose directory is declared at 20000, it is
  // found at 25000 and adjust_ becomes 5000. A split set gets no such correction, so there the two
  // positions must agree.
  if (volumes_->count() == 1) adjust_ = int64_t(actual) - int64_t(declared);
  if (actual != declared && volumes_->count() > 1)
    throw ZipError("the central directory of the archive is damaged");
  centralStart_ = actual;
  // Checked before ReadCentral reserves room for `count` members, so a false count cannot ask for
  // more memory than the directory's size justifies.
  if (e.count > e.centralSize / kCentralSize)
    throw ZipError("the central directory of the archive is damaged");
  ReadCentral(actual, e.centralSize, e.count);
  uint64_t first = centralStart_;
  // The data may lie in another order than the directory, so the lowest header position is
  // searched for. Without members, everything before the directory counts as prefix.
  for (const Member& m : members_) first = std::min(first, HeaderPos(m));
  prefix_ = first;
}

void ZipReader::ReadCentral(uint64_t start, uint64_t size, uint64_t count) {
  // The directory is read a window at a time (a record is far smaller than one): the records of
  // 100,000 members need not be in memory at once besides the members made of them.
  constexpr size_t kWindow = 1 << 20;
  size_t capacity = size_t(std::min<uint64_t>(size, kWindow));
  std::unique_ptr<char[]> window(new char[capacity]);  // not zero-filled: each read fills it
  uint64_t base = start;  // logical position of window[0]
  size_t held = 0, at = 0;  // bytes in the window; where the next record starts in it
  // Makes `n` bytes from `at` on be in the window; false when the directory ends first.
  auto have = [&](size_t n) {
    if (held - at >= n) return true;
    uint64_t pos = base + at, left = start + size - pos;
    // A record has three variable parts of at most 65535 bytes, so it fits a full window. A
    // smaller window holds the whole directory, so there a record that does not fit has run past
    // its end.
    if (n > left || n > capacity) return false;
    // The window restarts at the current record, so one that straddled the old end is read again
    // in full.
    base = pos;
    at = 0;
    held = size_t(std::min<uint64_t>(left, capacity));
    volumes_->Read(base, window.get(), held);
    return true;
  };
  members_.reserve(count);
  DosTimeReader times;
  for (uint64_t i = 0; i < count; i++) {
    if (!have(kCentralSize) || ByteReader(window.get() + at, 4).u32() != kCentralSig)
      throw ZipError("the central directory of the archive is damaged");
    ByteReader lengths(window.get() + at + 28, 6);
    size_t nameLen = lengths.u16(), extraLen = lengths.u16(), commentLen = lengths.u16();
    size_t total = kCentralSize + nameLen + extraLen + commentLen;
    if (!have(total)) throw ZipError("a record of the archive is cut short");
    // Built only after have(total), which may refill the window and reset `at`. The views taken
    // from it below point into the window and last until the next refill.
    ByteReader r(window.get() + at, total);
    at += total;
    r.skip(4);
    Member& m = members_.emplace_back();
    m.versionMadeBy = r.u16();
    m.versionNeeded = r.u16();
    m.flags = r.u16();
    m.method = r.u16();
    m.dosTime = r.u16();
    m.dosDate = r.u16();
    m.crc = r.u32();
    m.compressedSize = r.u32();
    m.size = r.u32();
    r.skip(6);  // the lengths, read above
    m.disk = r.u16();
    m.internalAttr = r.u16();
    m.externalAttr = r.u32();
    m.localOffset = r.u32();
    std::string_view rawName = r.bytes(nameLen);
    std::string_view extra = r.bytes(extraLen);
    m.comment = r.bytes(commentLen);
    m.name = NameFromArchive(rawName, m.flags, m.host());
    m.mtime = times(m.dosTime, m.dosDate);
    ApplyExtraFields(m, extra, rawName, true);
  }
}

uint64_t ZipReader::HeaderPos(const Member& m) const {
  // The sum is signed because adjust_ can be negative. Base throws if the member names a volume
  // that was not opened.
  int64_t pos = int64_t(volumes_->Base(m.disk) + m.localOffset) + adjust_;
  if (pos < 0) throw ZipError(m.name + ": the member's position is damaged");
  return uint64_t(pos);
}

DataSpan ZipReader::Locate(const Member& m, ReadAhead* ahead) const {
  constexpr size_t kAhead = 64 << 10;
  auto read = [&](uint64_t pos, void* buffer, size_t size) {
    if (!ahead || size > kAhead) return volumes_->Read(pos, buffer, size);
    // A request not wholly inside the buffer replaces it with up to 64 KiB from `pos` on, which
    // suits callers that go through the archive in ascending order.
    if (pos < ahead->pos || pos + size > ahead->pos + ahead->bytes.size()) {
      uint64_t end = volumes_->Size();
      if (pos + size > end) return volumes_->Read(pos, buffer, size);  // reports the truncation
      ahead->pos = pos;
      ahead->bytes.resize(size_t(std::min<uint64_t>(kAhead, end - pos)));
      volumes_->Read(pos, ahead->bytes.data(), ahead->bytes.size());
    }
    std::memcpy(buffer, ahead->bytes.data() + (pos - ahead->pos), size);
  };
  DataSpan s;
  s.headerPos = HeaderPos(m);
  uint8_t h[kLocalSize];
  read(s.headerPos, h, sizeof h);
  ByteReader r(h, sizeof h);
  if (r.u32() != kLocalSig) throw ZipError(m.name + ": the member's local header is damaged");
  r.skip(2);
  uint16_t flags = r.u16();
  r.skip(18);
  uint16_t nameLen = r.u16(), extraLen = r.u16();
  // The lengths must come from the local header, as its extra field may differ from the central
  // one. The compressed size comes from the central record, because a local header with a
  // descriptor may hold zero.
  s.dataPos = s.headerPos + kLocalSize + nameLen + extraLen;
  s.end = s.dataPos + m.compressedSize;
  if (flags & kFlagDescriptor) {
    uint8_t d[4];
    bool zip64 = m.size >= k32Max || m.compressedSize >= k32Max;
    // A descriptor holds a 4-byte CRC and two sizes of 4 or 8 bytes each, with an optional 4-byte
    // signature in front. A signed one without ZIP64 therefore adds 16 bytes to the end.
    size_t len = zip64 ? 20 : 12;
    if (s.end + 4 <= volumes_->Size()) {
      read(s.end, d, 4);
      if (ByteReader(d, 4).u32() == kDescriptorSig) len += 4;
    }
    s.end += len;
  }
  return s;
}

// Opens only the file given, and returns the members found before the first header or data that
// cannot be followed.
std::vector<Member> ScanLocalHeaders(const std::string& hostPath) {
  VolumeSet v(hostPath);
  std::vector<Member> found;
  DosTimeReader times;
  uint64_t pos = 0, size = v.Size();
  // A self-extractor's program comes first: start at the first local header signature.
  {
    std::string head(std::min<uint64_t>(size, 1 << 20), '\0');
    v.Read(0, head.data(), head.size());
    size_t at = head.find("PK\x03\x04", 0, 4);
    if (at == std::string::npos) return found;
    pos = at;
  }
  while (pos + kLocalSize <= size) {
    uint8_t h[kLocalSize];
    v.Read(pos, h, sizeof h);
    ByteReader r(h, sizeof h);
    if (r.u32() != kLocalSig) break;
    Member m;
    m.versionNeeded = r.u16();
    m.flags = r.u16();
    m.method = r.u16();
    m.dosTime = r.u16();
    m.dosDate = r.u16();
    m.crc = r.u32();
    m.compressedSize = r.u32();
    m.size = r.u32();
    uint16_t nameLen = r.u16(), extraLen = r.u16();
    if (pos + kLocalSize + nameLen + extraLen > size) break;
    std::string raw(nameLen, '\0'), extra(extraLen, '\0');
    v.Read(pos + kLocalSize, raw.data(), nameLen);
    v.Read(pos + kLocalSize + nameLen, extra.data(), extraLen);
    // Local headers do not record the host, so FAT is assumed. Non-ASCII names without the UTF-8
    // flag are therefore read as code page 437.
    m.versionMadeBy = uint16_t(kHostFat << 8 | 20);
    m.name = NameFromArchive(raw, m.flags, kHostFat);
    m.mtime = times(m.dosTime, m.dosDate);
    m.localOffset = pos;
    ApplyExtraFields(m, extra, raw, false);
    uint64_t data = pos + kLocalSize + nameLen + extraLen;
    uint64_t next = data + m.compressedSize;
    if (m.flags & kFlagDescriptor) {
      // The sizes follow the data: find the descriptor whose compressed size matches its distance.
      if (!FindDescriptor(v, data, m)) break;
      // FindDescriptor matches only the signed form with 32-bit sizes, which is 16 bytes long.
      next = data + m.compressedSize + 16;
    }
    // A last member whose data are cut off is left out of the result.
    if (next > size) break;
    pos = next;
    found.push_back(std::move(m));
  }
  return found;
}

}  // namespace kxzip
