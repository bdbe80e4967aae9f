#include "engines/zip/member_data.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engines/zip/codec.h"
#include "engines/zip/crypt.h"
#include "engines/zip/error.h"
#include "engines/zip/format.h"

namespace kxzip {
namespace {

constexpr uint64_t kWholeLimit = 32ull << 20;  // larger members are inflated in pieces
constexpr size_t kPiece = 1 << 20;

uint8_t CheckByte(const Member& m) {
  return (m.flags & kFlagDescriptor) ? uint8_t(m.dosTime >> 8) : uint8_t(m.crc >> 24);
}

bool DecodesWhole(const Member& m) {
  return m.method == kMethodDeflated && m.compressedSize <= kWholeLimit && m.size <= 2 * kWholeLimit;
}

}  // namespace

uint64_t DecodeMemory(const Member& m) {
  return DecodesWhole(m) ? m.compressedSize + m.size : 2 * kPiece + (1 << 18);
}

const char* FaultText(Fault f) {
  switch (f) {
    case Fault::None: return "OK";
    case Fault::NeedPassword: return "encrypted, no password given";
    case Fault::WrongPassword: return "wrong password";
    case Fault::Crc: return "CRC error (damaged data or wrong password)";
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
  if (m.compressedSize < kCryptHeaderSize) return false;
  uint8_t header[kCryptHeaderSize];
  r.Read(span.dataPos, header, sizeof header);
  TraditionalCipher cipher(password);
  return cipher.OpenHeader(header, CheckByte(m));
}

namespace {

Fault Decode(const ZipReader& r, const Member& m, const DataSpan& span, std::string_view password,
             const DataSink& sink, const std::atomic<bool>* cancel) {
  if (m.method != kMethodStored && m.method != kMethodDeflated) return Fault::Unsupported;
  if (span.dataPos + m.compressedSize > r.volumes().Size()) return Fault::Truncated;
  uint64_t pos = span.dataPos, left = m.compressedSize;
  std::unique_ptr<TraditionalCipher> cipher;
  if (m.encrypted()) {
    if (password.empty()) return Fault::NeedPassword;
    if (left < kCryptHeaderSize) return Fault::Damaged;
    uint8_t header[kCryptHeaderSize];
    r.Read(pos, header, sizeof header);
    cipher = std::make_unique<TraditionalCipher>(password);
    if (!cipher->OpenHeader(header, CheckByte(m))) return Fault::WrongPassword;
    // OpenHeader worked on a copy; run the header through the cipher for its state.
    cipher = std::make_unique<TraditionalCipher>(password);
    cipher->Decrypt(header, sizeof header);
    pos += kCryptHeaderSize;
    left -= kCryptHeaderSize;
  }
  // Sizes that no data of this length can give: refused before anything is allocated.
  constexpr uint64_t kMaxDeflateRatio = 1032;
  if (m.method == kMethodStored && m.size != left) return Fault::Size;
  if (m.method == kMethodDeflated && m.size / kMaxDeflateRatio > left + 1) return Fault::Size;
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

  if (DecodesWhole(m)) {
    std::string in(size_t(left), '\0');
    r.Read(pos, in.data(), in.size());
    if (cipher) cipher->Decrypt(reinterpret_cast<uint8_t*>(in.data()), in.size());
    std::vector<uint8_t> out(size_t(m.size));
    if (!InflateWhole(in, out.data(), out.size())) {
      // Not inflatable, or not exactly the declared size: a whole stream whose CRC is the
      // recorded one only has a wrong size on record, anything else is damaged data.
      StreamInflater probe;
      uint32_t whole = 0;
      bool ok = probe.Feed(in.data(), in.size(), [&](const uint8_t* p, size_t k) { whole = Crc32(whole, p, k); });
      return ok && probe.finished() && whole == m.crc ? Fault::Size : Fault::Damaged;
    }
    deliver(out.data(), out.size());
  } else {
    StreamInflater inflater;
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(left, kPiece)));
    while (left > 0) {
      if (cancel && cancel->load()) return Fault::Cancelled;
      size_t n = size_t(std::min<uint64_t>(left, buf.size()));
      r.Read(pos, buf.data(), n);
      if (cipher) cipher->Decrypt(buf.data(), n);
      pos += n;
      left -= n;
      if (m.method == kMethodStored) {
        deliver(buf.data(), n);
      } else if (!inflater.Feed(buf.data(), n, deliver)) {
        return Fault::Damaged;
      }
      // Stored data have the declared size, so only inflating can run past it.
      if (tooLong) return Fault::Damaged;
      if (m.method == kMethodDeflated && inflater.finished()) break;
    }
    if (m.method == kMethodDeflated && !inflater.finished()) return Fault::Damaged;
  }
  if (produced != m.size) return crc == m.crc ? Fault::Size : Fault::Damaged;
  if (crc != m.crc) return Fault::Crc;
  return Fault::None;
}

}  // namespace

Fault DecodeMember(const ZipReader& r, const Member& m, const DataSpan& span,
                   std::string_view password, const DataSink& sink,
                   const std::atomic<bool>* cancel) {
  Fault f = Decode(r, m, span, password, sink, cancel);
  // Garbage after a header that a wrong password opened by chance (1 in 256) looks damaged.
  if (m.encrypted() && (f == Fault::Damaged || f == Fault::Size)) return Fault::Crc;
  return f;
}

}  // namespace kxzip
