/*
 * Encrypts, decrypts and authenticates AES members with OpenSSL. One derivation from password and
 * salt yields the cipher key, the HMAC key and a short verifier. The cipher turns a running
 * counter into key stream that is XORed over the data, while the HMAC runs over the encrypted
 * bytes. Both carry their position from call to call, so the pieces of a member must come in order
 * and the HMAC is taken last.
 */
#include "engines/zip/aes.h"

#include <openssl/crypto.h>
#include <openssl/params.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "engines/zip/bytes.h"
#include "engines/zip/error.h"

namespace kxzip {
namespace {

constexpr int kIterations = 1000;
constexpr size_t kBlock = 16;
constexpr size_t kStreamBlocks = 256;  // key stream made this many blocks at a time

}  // namespace

std::optional<AesField> FindAesField(std::string_view extra) {
  ByteReader r(extra);
  while (r.has(4)) {
    uint16_t id = r.u16(), size = r.u16();
    // Tested before bytes(), which would throw: a field longer than what is left yields no AES
    // field instead of an error.
    if (!r.has(size)) return std::nullopt;
    // Taking the whole field moves `r` to the next header, whatever `field` goes on to read.
    ByteReader field(r.bytes(size));
    if (id != kExtraAes) continue;
    if (size < 7) return std::nullopt;
    AesField f;
    f.version = field.u16();
    std::string_view vendor = field.bytes(2);
    f.strength = field.u8();
    f.method = field.u16();
    // The bound on strength also bounds the key size to 32 bytes, which the key buffer in
    // AesCipher relies on.
    if ((f.version != 1 && f.version != 2) || vendor != "AE" || f.strength < 1 || f.strength > 3)
      return std::nullopt;
    return f;
  }
  return std::nullopt;
}

std::string AesFieldBytes(const AesField& f) {
  ByteWriter w;
  w.u16(kExtraAes);
  // Payload length: version 2, vendor 2, strength 1 and method 2 bytes.
  w.u16(7);
  w.u16(f.version);
  w.u8('A');
  w.u8('E');
  w.u8(f.strength);
  w.u16(f.method);
  return w.str();
}

uint16_t DataMethod(const Member& m) {
  if (m.method != kMethodAes) return m.method;
  std::optional<AesField> f = FindAesField(m.centralExtra);
  return f ? f->method : kMethodAes;
}

struct AesCipher::State {
  EVP_CIPHER_CTX* aes = nullptr;  // the block cipher alone: the counter is little-endian
  EVP_MAC* macType = nullptr;
  EVP_MAC_CTX* mac = nullptr;
  uint64_t counter = 0;           // blocks of key stream made
  uint8_t stream[kStreamBlocks * kBlock];
  // Starting as fully spent makes the first Crypt call fill the buffer.
  size_t used = sizeof stream;    // bytes of `stream` already spent
  bool done = false;

  ~State() {
    OPENSSL_cleanse(stream, sizeof stream);
    EVP_CIPHER_CTX_free(aes);
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(macType);
  }

  void Refill() {
    uint8_t counters[sizeof stream] = {};
    for (size_t b = 0; b < kStreamBlocks; b++) {
      // Incremented before use, so the first block encrypts counter 1, laid out as 01 00 00 and so
      // on; the upper eight bytes of each block stay zero.
      uint64_t c = ++counter;
      for (int i = 0; i < 8; i++) counters[b * kBlock + i] = uint8_t(c >> (8 * i));
    }
    int out = 0;
    if (!EVP_EncryptUpdate(aes, stream, &out, counters, sizeof counters) || out != int(sizeof stream))
      throw ZipError("the AES cipher failed");
    used = 0;
  }
};

AesCipher::AesCipher(std::string_view password, const AesField& f, const uint8_t* salt)
    : state_(std::make_unique<State>()) {
  size_t keySize = f.keySize();
  // Holds cipher key, HMAC key and verifier in that order; at strength 3 that is 32 + 32 + 2 = 66
  // bytes, the full array.
  uint8_t keys[2 * 32 + kAesVerifierSize];
  size_t derived = 2 * keySize + kAesVerifierSize;
  // A destructor does the wiping so that the keys are also cleared when a step below throws.
  struct Wipe {
    uint8_t* p;
    size_t n;
    ~Wipe() { OPENSSL_cleanse(p, n); }
  } wipe{keys, sizeof keys};
  if (!PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), salt, int(f.saltSize()),
                              kIterations, int(derived), keys))
    throw ZipError("the AES keys could not be derived");
  const EVP_CIPHER* type = keySize == 16 ? EVP_aes_128_ecb() : keySize == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
  State& s = *state_;
  s.aes = EVP_CIPHER_CTX_new();
  s.macType = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  s.mac = s.macType ? EVP_MAC_CTX_new(s.macType) : nullptr;
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
  // Padding is off so that Refill gets exactly as many bytes as it puts in.
  if (!s.aes || !s.mac || !EVP_EncryptInit_ex(s.aes, type, nullptr, keys, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(s.aes, 0) || !EVP_MAC_init(s.mac, keys + keySize, keySize, params))
    throw ZipError("the AES cipher could not be set up");
  std::memcpy(verifier_, keys + 2 * keySize, kAesVerifierSize);
}

AesCipher::~AesCipher() = default;

bool AesCipher::Verifies(const uint8_t stored[kAesVerifierSize]) const {
  return CRYPTO_memcmp(stored, verifier_, kAesVerifierSize) == 0;
}

// XOR with the key stream is its own inverse, so this serves both directions. Leftover stream is
// kept for the next call: a first piece of 5000 bytes spends one buffer of 4096, refills, and
// leaves `used` at 904.
void AesCipher::Crypt(uint8_t* data, size_t size) {
  State& s = *state_;
  while (size > 0) {
    if (s.used == sizeof s.stream) s.Refill();
    size_t n = std::min(size, sizeof s.stream - s.used);
    for (size_t i = 0; i < n; i++) data[i] ^= s.stream[s.used + i];
    s.used += n;
    data += n;
    size -= n;
  }
}

void AesCipher::Authenticate(const uint8_t* data, size_t size) {
  if (size && !EVP_MAC_update(state_->mac, data, size)) throw ZipError("the HMAC failed");
}

// The HMAC covers encrypted bytes, so here it follows Crypt, while Decrypt has to feed it before
// Crypt overwrites them.
void AesCipher::Encrypt(uint8_t* data, size_t size) {
  Crypt(data, size);
  Authenticate(data, size);
}

void AesCipher::Decrypt(uint8_t* data, size_t size) {
  Authenticate(data, size);
  Crypt(data, size);
}

void AesCipher::Mac(uint8_t out[kAesMacSize]) {
  uint8_t full[EVP_MAX_MD_SIZE];
  size_t n = 0;
  // Finalising closes the HMAC, so a second call throws. SHA-1 gives 20 bytes, of which the first
  // 10 are kept.
  if (state_->done || !EVP_MAC_final(state_->mac, full, &n, sizeof full) || n < kAesMacSize)
    throw ZipError("the HMAC failed");
  state_->done = true;
  std::memcpy(out, full, kAesMacSize);
}

bool AesCipher::MacMatches(const uint8_t stored[kAesMacSize]) {
  uint8_t mine[kAesMacSize];
  Mac(mine);
  return CRYPTO_memcmp(mine, stored, kAesMacSize) == 0;
}

void AesCipher::RandomSalt(uint8_t* salt, size_t size) {
  if (RAND_bytes(salt, int(size)) != 1) throw ZipError("no random bytes for the AES salt");
}

AesSealer::AesSealer(std::string_view password) {
  uint8_t salt[16];
  // The salt must exist before the cipher, whose keys depend on it. With the default strength it
  // has 16 bytes, and the header 18 with the verifier.
  AesCipher::RandomSalt(salt, field_.saltSize());
  cipher_ = std::make_unique<AesCipher>(password, field_, salt);
  header_.assign(reinterpret_cast<const char*>(salt), field_.saltSize());
  header_.append(reinterpret_cast<const char*>(cipher_->verifier()), kAesVerifierSize);
}

void AesSealer::Seal(Member& m) const {
  AesField f = field_;
  // The real compression method moves into the extra field before the next line replaces it with
  // the AES marker.
  f.method = m.method;
  m.method = kMethodAes;
  m.flags |= kFlagEncrypted;
  m.crc = 0;  // AE-2: the HMAC stands for the CRC
  // At strength 3 the overhead is 16 + 2 + 10 = 28, so 100 compressed bytes become 128. A second
  // Seal on the same member would add it again.
  m.compressedSize += f.overhead();
  m.centralExtra += AesFieldBytes(f);
}

// Closes the HMAC, so it can be called once, after the last Encrypt.
std::string AesSealer::Trailer() {
  uint8_t mac[kAesMacSize];
  cipher_->Mac(mac);
  return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

}  // namespace kxzip
