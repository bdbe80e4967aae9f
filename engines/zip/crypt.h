// Traditional PKWARE encryption, as Info-ZIP writes with -P.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kxzip {

class TraditionalCipher {
 public:
  explicit TraditionalCipher(std::string_view password);

  void Encrypt(uint8_t* data, size_t size);
  void Decrypt(uint8_t* data, size_t size);

  // The 12-byte header that starts an encrypted member; its last byte is `check`.
  void MakeHeader(uint8_t header[12], uint8_t check);
  // Decrypts a member's header; true when its last byte equals `check`.
  bool OpenHeader(const uint8_t header[12], uint8_t check);

 private:
  void Update(uint8_t plain);
  uint8_t Stream() const;
  uint32_t k0_ = 0x12345678, k1_ = 0x23456789, k2_ = 0x34567890;
};

}  // namespace kxzip
