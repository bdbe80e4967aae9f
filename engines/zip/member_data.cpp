#include "engines/zip/member_data.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "engines/zip/aes.h"
#include "engines/zip/codec.h"
#include "engines/zip/crypt.h"
#include "engines/zip/error.h"
#include "engines/zip/format.h"

namespace kxzip {
namespace {

constexpr uint64_t kWholeLimit = 8ull << 20;  // larger members are inflated in pieces
constexpr size_t kPiece = 1 << 20;
constexpr size_t kKeptScratch = 4 << 20;  // a thread keeps scratch buffers up to this size

// A thread's buffer for a member's bytes: grown when needed and never zero-filled (every byte used
// is written first), so a member costs no allocation, page faults or clearing of its size. A
// large one is given back after its member, so memory stays flat.
class Scratch {
 public:
  uint8_t* Get(size_t size) {
    if (size > size_) {
      data_.reset(new uint8_t[size]);
      size_ = size;
    }
    return data_.get();
  }
  void Trim() {
    if (size_ > kKeptScratch) {
      data_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

struct ThreadScratch {
  Scratch in, out;
};

ThreadScratch& Buffers() {
  thread_local ThreadScratch buffers;
  return buffers;
}

uint8_t CheckByte(const Member& m) {
  return (m.flags & kFlagDescriptor) ? uint8_t(m.dosTime >> 8) : uint8_t(m.crc >> 24);
}

bool DecodesWhole(const Member& m) {
  return DataMethod(m) == kMethodDeflated && m.compressedSize <= kWholeLimit && m.size <= 2 * kWholeLimit;
}

}  // namespace

uint64_t DecodeMemory(const Member& m) {
  if (DecodesWhole(m)) return m.compressedSize + m.size;
  // Stored bytes pass through one piece, with no inflater.
  if (DataMethod(m) == kMethodStored) return std::min<uint64_t>(m.compressedSize, kPiece);
  return 2 * kPiece + (1 << 18);
}

const char* FaultText(Fault f) {
  switch (f) {
    case Fault::None: return "OK";
    case Fault::NeedPassword: return "encrypted, no password given";
    case Fault::WrongPassword: return "wrong password";
    case Fault::Crc: return "CRC error (damaged data or wrong password)";
    case Fault::Mac: return "authentication failed (damaged or altered data)";
    case Fault::Size: return "size differs from the one recorded";
    case Fault::Damaged: return "damaged data";
    case Fault::Truncated: return "truncated (the archive ends inside it)";
    case Fault::Overlap: return "overlaps another member (possible zip bomb)";
    case Fault::Unsupported: return "compression method not supported";
    case Fault::Cancelled: return "cancelled";
  }
  return "failed";
}

bool PasswordFits(const ZipReader& r, const Member& m, const DataSpan& span,
                  std::string_view password) {
  if (!m.encrypted()) return true;
  if (m.method == kMethodAes) {
    std::optional<AesField> f = FindAesField(m.centralExtra);
    if (!f || m.compressedSize < f->overhead()) return false;
    uint8_t head[16 + kAesVerifierSize];
    r.Read(span.dataPos, head, f->saltSize() + kAesVerifierSize);
    return AesCipher(password, *f, head).Verifies(head + f->saltSize());
  }
  if (m.compressedSize < kCryptHeaderSize) return false;
  uint8_t header[kCryptHeaderSize];
  r.Read(span.dataPos, header, sizeof header);
  TraditionalCipher cipher(password);
  return cipher.OpenHeader(header, CheckByte(m));
}

namespace {

Fault Decode(const ZipReader& r, const Member& m, const DataSpan& span, std::string_view password,
             const DataSink& sink, const std::atomic<bool>* cancel, const HeldBytes* held) {
  uint16_t method = DataMethod(m);
  if (method != kMethodStored && method != kMethodDeflated) return Fault::Unsupported;
  if (span.dataPos + m.compressedSize > r.volumes().Size()) return Fault::Truncated;
  auto read = [&](uint64_t at, uint8_t* buffer, size_t size) {
    if (held && at >= held->pos && size <= held->size && at - held->pos <= held->size - size)
      std::memcpy(buffer, held->data + (at - held->pos), size);
    else
      r.Read(at, buffer, size);
  };
  uint64_t pos = span.dataPos, left = m.compressedSize;
  std::unique_ptr<TraditionalCipher> cipher;
  std::unique_ptr<AesCipher> aes;
  bool crcKept = true;  // AE-2 members record no CRC: their HMAC stands for it
  if (m.method == kMethodAes) {
    // Salt and verifier, the data, then the HMAC of the data as stored.
    if (password.empty()) return Fault::NeedPassword;
    AesField f = *FindAesField(m.centralExtra);
    if (left < f.overhead()) return Fault::Damaged;
    uint8_t head[16 + kAesVerifierSize];
    read(pos, head, f.saltSize() + kAesVerifierSize);
    aes = std::make_unique<AesCipher>(password, f, head);
    if (!aes->Verifies(head + f.saltSize())) return Fault::WrongPassword;
    crcKept = f.version == 1;
    pos += f.saltSize() + kAesVerifierSize;
    left -= f.overhead();
  } else if (m.encrypted()) {
    if (password.empty()) return Fault::NeedPassword;
    if (left < kCryptHeaderSize) return Fault::Damaged;
    uint8_t header[kCryptHeaderSize];
    read(pos, header, sizeof header);
    cipher = std::make_unique<TraditionalCipher>(password);
    if (!cipher->OpenHeader(header, CheckByte(m))) return Fault::WrongPassword;
    // OpenHeader worked on a copy; run the header through the cipher for its state.
    cipher = std::make_unique<TraditionalCipher>(password);
    cipher->Decrypt(header, sizeof header);
    pos += kCryptHeaderSize;
    left -= kCryptHeaderSize;
  }
  // Whatever else is wrong with an AES member, data that fail their HMAC are reported as such:
  // the bytes not yet read are run through it first.
  const uint64_t macPos = pos + left;
  auto checked = [&](Fault f) {
    if (!aes) return f;
    uint64_t at = pos;
    uint8_t buf[1 << 14];
    while (at < macPos) {
      size_t n = size_t(std::min<uint64_t>(macPos - at, sizeof buf));
      read(at, buf, n);
      aes->Authenticate(buf, n);
      at += n;
    }
    uint8_t mac[kAesMacSize];
    read(macPos, mac, sizeof mac);
    return aes->MacMatches(mac) ? f : Fault::Mac;
  };
  auto decrypt = [&](uint8_t* p, size_t n) {
    if (cipher) cipher->Decrypt(p, n);
    if (aes) aes->Decrypt(p, n);
  };
  // Sizes that no data of this length can give: refused before anything is allocated.
  constexpr uint64_t kMaxDeflateRatio = 1032;
  if (method == kMethodStored && m.size != left) return checked(Fault::Size);
  if (method == kMethodDeflated && m.size / kMaxDeflateRatio > left + 1) return checked(Fault::Size);
  uint32_t crc = 0;
  uint64_t produced = 0;
  bool tooLong = false;
  auto deliver = [&](const uint8_t* p, size_t n) {
    if (n > m.size - produced) {
      tooLong = true;
      n = size_t(m.size - produced);
    }
    crc = Crc32(crc, p, n);
    produced += n;
    if (n) sink(p, n);
  };

  ThreadScratch& scratch = Buffers();
  struct Trimmed {
    ThreadScratch& s;
    ~Trimmed() {
      s.in.Trim();
      s.out.Trim();
    }
  } trimmed{scratch};
  if (DecodesWhole(m)) {
    uint8_t* in = scratch.in.Get(size_t(left));
    read(pos, in, size_t(left));
    decrypt(in, size_t(left));
    pos += left;
    std::string_view packed(reinterpret_cast<const char*>(in), size_t(left));
    uint8_t* out = scratch.out.Get(std::max<size_t>(size_t(m.size), 1));
    if (!InflateWhole(packed, out, size_t(m.size))) {
      // Not inflatable, or not exactly the declared size: a whole stream whose CRC is the
      // recorded one only has a wrong size on record, anything else is damaged data.
      StreamInflater probe;
      uint32_t whole = 0;
      bool ok = probe.Feed(in, size_t(left), [&](const uint8_t* p, size_t k) { whole = Crc32(whole, p, k); });
      return checked(ok && probe.finished() && whole == m.crc ? Fault::Size : Fault::Damaged);
    }
    deliver(out, size_t(m.size));
  } else {
    // Stored members need no inflater (whose window would cost more than a small member).
    std::optional<StreamInflater> inflater;
    if (method == kMethodDeflated) inflater.emplace();
    size_t piece = size_t(std::min<uint64_t>(left, kPiece));
    uint8_t* buf = scratch.in.Get(std::max<size_t>(piece, 1));
    while (left > 0) {
      if (cancel && cancel->load()) return Fault::Cancelled;
      size_t n = size_t(std::min<uint64_t>(left, piece));
      read(pos, buf, n);
      decrypt(buf, n);
      pos += n;
      left -= n;
      if (!inflater) {
        deliver(buf, n);
      } else if (!inflater->Feed(buf, n, deliver)) {
        return checked(Fault::Damaged);
      }
      // Stored data have the declared size, so only inflating can run past it.
      if (tooLong) return checked(Fault::Damaged);
      if (inflater && inflater->finished()) break;
    }
    if (inflater && !inflater->finished()) return checked(Fault::Damaged);
  }
  if (produced != m.size) return checked(crc == m.crc || !crcKept ? Fault::Size : Fault::Damaged);
  if (crcKept && crc != m.crc) return checked(Fault::Crc);
  return checked(Fault::None);
}

}  // namespace

Fault DecodeMember(const ZipReader& r, const Member& m, const DataSpan& span,
                   std::string_view password, const DataSink& sink,
                   const std::atomic<bool>* cancel, const HeldBytes* held) {
  Fault f = Decode(r, m, span, password, sink, cancel, held);
  // Garbage after a header that a wrong password opened by chance (1 in 256) looks damaged.
  if (m.encrypted() && m.method != kMethodAes && (f == Fault::Damaged || f == Fault::Size))
    return Fault::Crc;
  return f;
}

}  // namespace kxzip
