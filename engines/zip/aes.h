// AES members (method 99): the 0x9901 extra field, keys from PBKDF2-HMAC-SHA1 over the password and
// a salt, AES in counter mode and the 10-byte HMAC-SHA1 of the encrypted data that ends the member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engines/zip/format.h"

namespace kxzip {

constexpr uint16_t kMethodAes = 99;
constexpr uint16_t kExtraAes = 0x9901;
constexpr size_t kAesVerifierSize = 2;
constexpr size_t kAesMacSize = 10;

// What the 0x9901 field says. AE-1 members keep their CRC; AE-2 members record CRC 0 and rely on
// the HMAC alone.
struct AesField {
  uint16_t version = 2;   // 1 = AE-1, 2 = AE-2
  uint8_t strength = 3;   // 1, 2, 3 = AES-128, 192, 256
  uint16_t method = kMethodDeflated;  // the compression method inside

  size_t saltSize() const { return 4 + 4 * size_t(strength); }
  size_t keySize() const { return 8 + 8 * size_t(strength); }
  // Bytes the encryption adds to the compressed data: salt, verifier and HMAC.
  size_t overhead() const { return saltSize() + kAesVerifierSize + kAesMacSize; }
};

// The AES field among `extra` (a record's extra fields); none when absent or not well-formed.
std::optional<AesField> FindAesField(std::string_view extra);
// The field as a record carries it.
std::string AesFieldBytes(const AesField& f);
// The compression method of the member's data: the one inside the AES field for AES members.
// Absent or damaged AES fields give kMethodAes, which no decoder knows.
uint16_t DataMethod(const Member& m);

// One member's encryption or decryption. Keys are wiped when it goes.
class AesCipher {
 public:
  // Derives the keys from the password and the member's salt (f.saltSize() bytes).
  AesCipher(std::string_view password, const AesField& f, const uint8_t* salt);
  ~AesCipher();
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  // The 2-byte password verifier the keys give, stored after the salt.
  const uint8_t* verifier() const { return verifier_; }
  bool Verifies(const uint8_t stored[kAesVerifierSize]) const;
  // Both take the data in order, in pieces of any size; the HMAC covers the encrypted bytes.
  void Encrypt(uint8_t* data, size_t size);
  void Decrypt(uint8_t* data, size_t size);
  // Only feeds encrypted bytes to the HMAC (the rest of a member that failed to decode).
  void Authenticate(const uint8_t* data, size_t size);
  // The HMAC of everything so far; call once, after the last piece.
  void Mac(uint8_t out[kAesMacSize]);
  // True when `stored` equals the HMAC (compared in constant time).
  bool MacMatches(const uint8_t stored[kAesMacSize]);

  // Fills `salt` from the system's random generator; throws ZipError when it has none.
  static void RandomSalt(uint8_t* salt, size_t size);

 private:
  void Crypt(uint8_t* data, size_t size);
  struct State;
  std::unique_ptr<State> state_;
  uint8_t verifier_[kAesVerifierSize] = {};
};

// Writing one member as AES-256, AE-2: Seal turns `m` (its compression method, CRC and
// compressed size set) into the AES member the writer is to begin; then the header, the data
// through Encrypt and the trailer follow in order.
class AesSealer {
 public:
  explicit AesSealer(std::string_view password);
  void Seal(Member& m) const;
  // Salt and verifier, the first bytes of the stored data.
  const std::string& header() const { return header_; }
  void Encrypt(uint8_t* data, size_t size) { cipher_->Encrypt(data, size); }
  // The HMAC, the last bytes of the stored data.
  std::string Trailer();

 private:
  AesField field_;
  std::string header_;
  std::unique_ptr<AesCipher> cipher_;
};

}  // namespace kxzip
