#include "kx52/catalogue/arj_format.h"

#include "kx52/catalogue/rows.h"

#include <cstring>
#include <ctime>

namespace {

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// True when count bytes at offset lie inside the source; unsigned so that no sum wraps.
bool Fits(const ByteSource& source, int64_t offset, uint64_t count) {
  return offset >= 0 && uint64_t(offset) + count <= uint64_t(source.size);
}

bool ReadExactly(const ByteSource& source, int64_t offset, BYTE* buffer, size_t count) {
  return Fits(source, offset, count) && source.read(offset, buffer, count);
}

}  // namespace

ArjRead ReadArjHeader(const ByteSource& source, int64_t offset, BYTE* block, size_t blockSize,
                      ArjHeader& header) {
  BYTE id[ARJ_ID_SIZE];
  if (!ReadExactly(source, offset, id, 2)) return ArjRead::Truncated;
  if (Word(id) != ARJ_HEADER_ID) return ArjRead::BadId;
  if (!ReadExactly(source, offset + 2, id + 2, 2)) return ArjRead::Truncated;
  const WORD basicSize = Word(id + 2);
  if (basicSize == 0) return ArjRead::End;
  if (basicSize > blockSize || basicSize < ARJ_FIXED_SIZE) return ArjRead::Damaged;

  const int64_t basicOffset = offset + ARJ_ID_SIZE;
  if (!ReadExactly(source, basicOffset, block, basicSize)) return ArjRead::Truncated;
  const BYTE firstSize = block[0];
  if (firstSize < ARJ_FIXED_SIZE || firstSize >= basicSize) return ArjRead::Damaged;

  header.firstSize = firstSize;
  header.hostOs = block[3];
  header.flags = block[4];
  header.method = block[5];
  header.fileType = block[6];
  header.stamp = Dword(block + 8);
  // The main header keeps dates and security fields where members keep their sizes, and has no
  // packed data; an empty member has none either, whatever its compressed size says.
  const bool sized = header.fileType != ARJ_MAIN;
  header.originalSize = sized ? Dword(block + 16) : 0;
  header.compressedSize = sized && header.originalSize != 0 ? Dword(block + 12) : 0;

  // The name and comment follow the first header, whatever extra data it holds.
  const char* text = reinterpret_cast<const char*>(block + firstSize);
  const size_t textSize = basicSize - firstSize;
  const char* nameEnd = static_cast<const char*>(std::memchr(text, 0, textSize));
  if (!nameEnd) return ArjRead::Damaged;
  header.name.assign(text, nameEnd);
  const char* comment = nameEnd + 1;
  const size_t commentRoom = textSize - (comment - text);
  const char* commentEnd = static_cast<const char*>(std::memchr(comment, 0, commentRoom));
  header.comment.assign(comment, commentEnd ? commentEnd : comment + commentRoom);
  header.nameOffset = basicOffset + firstSize;

  // Extended headers: size, that many bytes, their CRC; a size of 0 ends them. Skipped unread.
  int64_t at = basicOffset + basicSize + ARJ_CRC_SIZE;
  for (;;) {
    BYTE size[2];
    if (!ReadExactly(source, at, size, 2)) return ArjRead::Truncated;
    at += 2;
    const WORD extended = Word(size);
    if (extended == 0) break;
    if (!Fits(source, at, extended + ARJ_CRC_SIZE)) return ArjRead::Truncated;
    at += extended + ARJ_CRC_SIZE;
  }
  if (!Fits(source, at, header.compressedSize)) return ArjRead::Truncated;
  header.dataOffset = at;
  header.nextOffset = at + header.compressedSize;
  return ArjRead::Header;
}

ArjTime ArjHeaderTime(const ArjHeader& header) {
  if (header.hostOs == ARJ_HOST_UNIX) {
    const std::time_t when = std::time_t(header.stamp);
    std::tm local{};
    if (localtime_r(&when, &local)) {
      return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min};
    }
  }
  const DosStamp s = DosStampFields(HIWORD(header.stamp), LOWORD(header.stamp));
  return {s.month, s.day, s.year, s.hour, s.minute};
}
