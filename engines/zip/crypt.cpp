/*
 * Implements a byte-wise stream cipher driven by three 32-bit keys. The password stirs the keys at
 * construction, and each plaintext byte stirs them again, so an object serves one member: header
 * first, then the data in order.
 */
#include "engines/zip/crypt.h"

#include <sys/random.h>

#include <array>
#include <cstring>

#include "engines/zip/error.h"

namespace kxzip {
namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t CrcStep(uint32_t crc, uint8_t b) { return kCrcTable[(crc ^ b) & 0xff] ^ (crc >> 8); }

}  // namespace

TraditionalCipher::TraditionalCipher(std::string_view password) {
  for (char c : password) Update(uint8_t(c));
}

void TraditionalCipher::Update(uint8_t plain) {
  // The order matters: `k1_` takes the new `k0_`, and `k2_` the top byte of the new `k1_`.
  k0_ = CrcStep(k0_, plain);
  k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
  k2_ = CrcStep(k2_, uint8_t(k1_ >> 24));
}

uint8_t TraditionalCipher::Stream() const {
  uint32_t t = (k2_ | 2) & 0xffff;
  return uint8_t((t * (t ^ 1)) >> 8);
}

void TraditionalCipher::Encrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) {
    // Kept aside because Update needs the plaintext after its place is overwritten.
    uint8_t p = data[i];
    data[i] = p ^ Stream();
    Update(p);
  }
}

void TraditionalCipher::Decrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) {
    uint8_t p = data[i] ^ Stream();
    data[i] = p;
    Update(p);
  }
}

void TraditionalCipher::MakeHeader(uint8_t header[12], uint8_t check) {
  if (getrandom(header, 11, 0) != 11) throw ZipError("no random bytes for the encryption header");
  header[11] = check;
  Encrypt(header, 12);
}

bool TraditionalCipher::OpenHeader(const uint8_t header[12], uint8_t check) {
  uint8_t h[12];
  std::memcpy(h, header, 12);
  // Works on a copy but advances the keys, leaving them ready for the data. A one-byte check lets
  // about one wrong password in 256 through.
  Decrypt(h, 12);
  return h[11] == check;
}

}  // namespace kxzip
