// Small RAR archives of stored (uncompressed) members, written by the tests themselves since no free
// tool writes RAR: version 5 (vint fields, CRC-32 headers) and 4.x (fixed fields, 16-bit header
// checks). Only what a reader needs: signature, archive header, file headers, end of archive.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rar {

struct Entry {
  std::string name;  // '/'-separated, as stored
  std::string data;
  bool directory = false;
};

constexpr uint32_t kUnixTime = 1700000000;  // 2023-11-14 22:13:20 UTC

inline uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline void Le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Seven bits a byte, lowest first; the top bit says another byte follows.
inline void Vint(std::string& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    out += static_cast<char>(value ? byte | 0x80 : byte);
  } while (value);
}

// A version 5 header: its CRC-32 over the size field and everything after it, the size counting
// from the type field.
inline std::string Header5(const std::string& fromType) {
  std::string sized;
  Vint(sized, fromType.size());
  sized += fromType;
  std::string out;
  Le(out, Crc(sized), 4);
  return out + sized;
}

inline std::string Rar5(const std::vector<Entry>& entries) {
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  std::string main;
  Vint(main, 1);  // main archive header
  Vint(main, 0);  // header flags
  Vint(main, 0);  // archive flags: one volume, not solid
  out += Header5(main);
  for (const Entry& e : entries) {
    std::string h;
    Vint(h, 2);     // file header
    Vint(h, 0x02);  // a data area follows, empty for a directory
    Vint(h, e.data.size());
    Vint(h, e.directory ? 0x01 | 0x02 : 0x02 | 0x04);  // directory; modification time; data CRC-32
    Vint(h, e.data.size());                           // unpacked size
    Vint(h, e.directory ? 040755 : 0100644);          // Unix mode
    Le(h, kUnixTime, 4);
    if (!e.directory) Le(h, Crc(e.data), 4);
    Vint(h, 0);  // compression: version 0, method 0 (store), smallest dictionary
    Vint(h, 1);  // host: Unix
    Vint(h, e.name.size());
    h += e.name;
    out += Header5(h) + e.data;
  }
  std::string end;
  Vint(end, 5);  // end of archive
  Vint(end, 0);
  Vint(end, 0);  // the last volume
  return out + Header5(end);
}

// A 4.x block: the low 16 bits of the CRC-32 of the header from its type byte on.
inline std::string Block4(uint8_t type, uint16_t flags, const std::string& fields) {
  std::string h(1, static_cast<char>(type));
  Le(h, flags, 2);
  Le(h, 2 + h.size() + 2 + fields.size(), 2);
  h += fields;
  std::string out;
  Le(out, Crc(h) & 0xffff, 2);
  return out + h;
}

inline std::string Rar4(const std::vector<Entry>& entries) {
  std::string out("Rar!\x1a\x07\x00", 7);
  out += Block4(0x73, 0, std::string(6, '\0'));  // archive header: two reserved fields
  // 2023-11-14 22:13:20 in MS-DOS form: the date in the high half, two-second steps in the time.
  const uint32_t dosTime = ((2023u - 1980) << 25) | (11u << 21) | (14u << 16) | (22u << 11) | (13u << 5) | 10u;
  for (const Entry& e : entries) {
    std::string f;
    Le(f, e.data.size(), 4);  // packed size
    Le(f, e.data.size(), 4);  // unpacked size
    f += '\x03';              // host: Unix
    Le(f, Crc(e.data), 4);
    Le(f, dosTime, 4);
    f += static_cast<char>(20);  // version needed: 2.0
    f += '\x30';                 // method: store
    Le(f, e.name.size(), 2);
    Le(f, e.directory ? 040755 : 0100644, 4);
    f += e.name;
    // 0x8000: the packed size above follows the header; 0xe0 in the dictionary bits: a directory.
    out += Block4(0x74, e.directory ? 0x80e0 : 0x8000, f) + e.data;
  }
  return out + Block4(0x7b, 0x4000, "");
}

}  // namespace rar
