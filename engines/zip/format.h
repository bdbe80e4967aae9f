// ZIP records: signatures, field layouts and the member description shared by reader and writer.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace kxzip {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr uint32_t kDescriptorSig = 0x08074b50;
constexpr uint32_t kSplitMarker = 0x08074b50;

constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64Size = 56;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kCryptHeaderSize = 12;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagDescriptor = 1 << 3;
constexpr uint16_t kFlagUtf8 = 1 << 11;

constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraTimestamp = 0x5455;
constexpr uint16_t kExtraUnixIds = 0x7875;
constexpr uint16_t kExtraUnicodePath = 0x7075;

constexpr uint8_t kHostFat = 0;
constexpr uint8_t kHostUnix = 3;

constexpr uint32_t k32Max = 0xffffffffu;
constexpr uint16_t k16Max = 0xffffu;

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF):
// only such names may carry flag 11.
bool IsUtf8(std::string_view s);

// Text that a record almost never holds (a member's comment, its other extra fields): one pointer in
// the record, and a string of its own only when there is text. Archives of 100,000 members carry
// 100,000 of each, nearly all empty.
class RareText {
 public:
  RareText() = default;
  explicit RareText(std::string_view s) { *this = s; }
  RareText(const RareText& o) : RareText(o.str()) {}
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& o) { return *this = std::string_view(o.str()); }
  RareText& operator=(RareText&&) noexcept = default;
  RareText& operator=(std::string_view s);
  RareText& operator+=(std::string_view s);

  const std::string& str() const { return text_ ? *text_ : kNone; }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return !text_; }
  size_t size() const { return text_ ? text_->size() : 0; }

 private:
  static inline const std::string kNone;
  std::unique_ptr<std::string> text_;  // null when empty
};

// One member as the central directory describes it. Sizes and offsets are the true 64-bit values
// after ZIP64 fields are applied; `name` is UTF-8 with '/' separators.
struct Member {
  std::string name;
  RareText comment;
  uint16_t versionMadeBy = (kHostUnix << 8) | 20;
  uint16_t versionNeeded = 20;
  uint16_t flags = 0;
  uint16_t method = kMethodDeflated;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint32_t disk = 0;
  uint16_t internalAttr = 0;
  bool hasUnixTime = false;  // in the gap after internalAttr: a record smaller by 8 bytes
  uint32_t externalAttr = 0;
  uint64_t localOffset = 0;  // in the volume `disk`
  time_t mtime = 0;          // from the extended timestamp when present, else from the DOS fields
  RareText centralExtra;  // the extra fields other than ZIP64, timestamp and unicode path

  bool encrypted() const { return (flags & kFlagEncrypted) != 0; }
  bool isDirectory() const { return !name.empty() && name.back() == '/'; }
  uint8_t host() const { return versionMadeBy >> 8; }
  // Unix permission bits when the member carries them, else 0.
  uint32_t unixMode() const;
  // A symbolic link, its target as the data (Unix file type bits 0120000).
  bool isSymlink() const { return (unixMode() & 0170000) == 0120000; }
};

// DOS date and time (local time, two-second steps) to and from time_t.
void ToDosTime(time_t t, uint16_t& dosTime, uint16_t& dosDate);

// DOS times to time_t for the members of one archive, read one after the other. mktime looks at the
// time zone file on every call, and archives have thousands of members: the start of each hour is
// found once, and a time in an hour without a change of clocks is counted from there (an hour with
// one is left to mktime). One reader serves one reading of an archive, so a later change of time
// zone is seen by the next.
class DosTimeReader {
 public:
  time_t operator()(uint16_t dosTime, uint16_t dosDate);

 private:
  struct Hour {
    uint32_t key = UINT32_MAX;
    time_t start = 0;
    bool even = false;  // no change of clocks inside the hour
  };
  Hour hours_[1024];
};

}  // namespace kxzip
