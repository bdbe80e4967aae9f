/*
 * Turns one in-memory buffer into a member: compress if that helps, checksum, optionally encrypt,
 * then hand the result to the writer. Method, flags, CRC and both sizes are settled before the
 * member is begun, so BeginMember already gets the final figures.
 */
#include "engines/zip/add_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "engines/zip/codec.h"
#include "engines/zip/crypt.h"

namespace kxzip {

void AddBuffer(ZipWriter& w, Member m, std::string_view data, const AddOptions& options) {
  std::string packed;
  // Level 0 never reaches the compressor; empty or incompressible data make DeflateWhole return
  // false, and the original bytes are stored.
  bool deflated = options.level > 0 && DeflateWhole(data, options.level, packed);
  std::string_view stored = deflated ? std::string_view(packed) : data;
  m.method = deflated ? kMethodDeflated : kMethodStored;
  m.crc = Crc32(0, data.data(), data.size());
  m.size = data.size();
  bool encrypt = !options.password.empty();
  if (encrypt) m.flags |= kFlagEncrypted;
  // The encryption header counts as stored data: 100 packed bytes give 112.
  m.compressedSize = stored.size() + (encrypt ? kCryptHeaderSize : 0);
  bool zip64 = m.size >= k32Max || m.compressedSize >= k32Max;
  w.BeginMember(m, zip64);
  if (encrypt) {
    TraditionalCipher cipher(options.password);
    uint8_t header[kCryptHeaderSize];
    // The check byte is the top byte of the CRC, 0xAA for 0xAABBCCDD, so the CRC must be known
    // first.
    cipher.MakeHeader(header, uint8_t(m.crc >> 24));
    w.WriteData(header, sizeof header);
    // Encryption works in place, and `stored` may view the caller's buffer.
    std::string copy(stored);
    cipher.Encrypt(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
    w.WriteData(copy.data(), copy.size());
  } else {
    w.WriteData(stored.data(), stored.size());
  }
  w.EndMember(m.crc, m.compressedSize, m.size);
}

Member MemberForFile(const std::string& name, const struct stat& st) {
  Member m;
  m.name = name;
  bool dir = S_ISDIR(st.st_mode);
  if (dir && (m.name.empty() || m.name.back() != '/')) m.name += '/';
  m.versionMadeBy = (kHostUnix << 8) | 30;
  m.mtime = st.st_mtime;
  m.hasUnixTime = true;
  ToDosTime(st.st_mtime, m.dosTime, m.dosDate);
  // Unix mode in the high word; the DOS directory and read-only bits in the low byte.
  m.externalAttr = uint32_t(st.st_mode & 0xffff) << 16;
  if (dir) m.externalAttr |= 0x10;
  if (!(st.st_mode & S_IWUSR)) m.externalAttr |= 0x01;
  // Flag 11 only on names that need it and are UTF-8 indeed; other bytes are stored as they are.
  bool ascii = std::all_of(m.name.begin(), m.name.end(), [](char c) { return uint8_t(c) < 0x80; });
  if (!ascii && IsUtf8(m.name)) m.flags |= kFlagUtf8;
  return m;
}

}  // namespace kxzip
