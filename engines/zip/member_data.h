// A member's stored bytes to its data: decryption, inflation, and the checks that make a damaged
// or hostile member fail alone (CRC, declared size, truncation).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engines/zip/reader.h"

namespace kxzip {

enum class Fault {
  None,
  NeedPassword,   // encrypted and no password was given
  WrongPassword,  // the password's check byte does not match
  Crc,            // the data do not match their CRC (a wrong password can end here too)
  Mac,            // an AES member's data do not match their HMAC: damaged or altered
  Size,           // the data are longer or shorter than declared
  Damaged,        // the compressed data cannot be inflated
  Truncated,      // the stored bytes run past the end of the archive
  Overlap,        // the stored bytes overlap another member's (a zip bomb)
  Unsupported,    // a compression method this engine does not know
  Cancelled,
};

// The words for a fault, as reports show them after the member's name.
const char* FaultText(Fault f);

using DataSink = std::function<void(const uint8_t*, size_t)>;

// True when `password` opens the encrypted member (or the member is not encrypted).
bool PasswordFits(const ZipReader& r, const Member& m, const DataSpan& span,
                  std::string_view password);

// The memory DecodeMember needs for this member, to bound what runs at once.
uint64_t DecodeMemory(const Member& m);

// Archive bytes already read, from logical position `pos` on: the stored bytes of several small
// members lie close together, and one read serves them all.
struct HeldBytes {
  uint64_t pos = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Delivers the member's data to `sink` piece by piece, never more than its declared size.
// A sink may throw to stop (its exception passes through). Stored bytes inside `held` are taken
// from there instead of the archive.
Fault DecodeMember(const ZipReader& r, const Member& m, const DataSpan& span,
                   std::string_view password, const DataSink& sink,
                   const std::atomic<bool>* cancel = nullptr, const HeldBytes* held = nullptr);

}  // namespace kxzip
