/*
 * Holds the conversions behind the member record: system error messages, rarely present text,
 * UTF-8 checking, Unix mode and DOS times. Reading times back goes through a small cache of hour
 * starts, which spares most calls to mktime.
 */
#include "engines/zip/format.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engines/zip/error.h"

namespace kxzip {

void ThrowSystemError(const std::string& what, const std::string& path) {
  std::string msg = what;
  if (!path.empty()) msg += " " + path;
  msg += ": ";
  msg += std::strerror(errno);
  throw ZipError(msg);
}

RareText& RareText::operator=(std::string_view s) {
  if (s.empty()) text_.reset();
  else if (text_) text_->assign(s);
  else text_ = std::make_unique<std::string>(s);
  return *this;
}

RareText& RareText::operator+=(std::string_view s) {
  if (s.empty()) return *this;
  if (text_) text_->append(s);
  else text_ = std::make_unique<std::string>(s);
  return *this;
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    // The lead byte gives the length: 0xE2 starts three bytes, while a stray continuation byte
    // gives 0 and fails.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? b : b & (0x7f >> n);
    for (size_t k = 1; k < n; k++) {
      uint8_t c = uint8_t(s[i + k]);
      if ((c >> 6) != 2) return false;
      cp = cp << 6 | (c & 0x3f);
    }
    // Least code point for each length. The bytes C0 80 decode to 0, below 0x80, and are refused
    // as overlong.
    constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

uint32_t Member::unixMode() const {
  // Other hosts need not keep a Unix mode in the high word.
  if (host() != kHostUnix) return 0;
  return externalAttr >> 16;
}

void ToDosTime(time_t t, uint16_t& dosTime, uint16_t& dosDate) {
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;  // 1980-01-01, the earliest DOS date
    return;
  }
  // The year has seven bits, so 2107 is the last; later times become its final moment, 23:58:58 on
  // 31 December.
  if (tm.tm_year > 207) tm = {0, 58, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
  // Seconds are halved to fit five bits: 13:45:31 is stored with 15 and reads back as 13:45:30.
  dosTime = uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  dosDate = uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

namespace {

time_t LocalTime(uint16_t dosDate, int hour, int minute, int second) {
  struct tm tm {};
  tm.tm_sec = second;
  tm.tm_min = minute;
  tm.tm_hour = hour;
  tm.tm_mday = dosDate & 0x1f;
  tm.tm_mon = ((dosDate >> 5) & 0x0f) - 1;
  tm.tm_year = (dosDate >> 9) + 80;
  // Leaves it to mktime whether daylight saving time applies.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace

time_t DosTimeReader::operator()(uint16_t dosTime, uint16_t dosDate) {
  int second = (dosTime & 0x1f) * 2, minute = (dosTime >> 5) & 0x3f, hour = dosTime >> 11;
  // Date and hour take 21 bits, so no real key equals the UINT32_MAX of an empty slot.
  uint32_t key = uint32_t(dosDate) << 5 | uint32_t(hour);
  // Hours that share a slot replace each other, which costs only a fresh lookup.
  Hour& h = hours_[key % (sizeof hours_ / sizeof hours_[0])];
  if (h.key != key) {
    h.key = key;
    h.start = LocalTime(dosDate, hour, 0, 0);
    // Clocks change at most once in an hour: when its first and last seconds read back as
    // themselves, every second between does.
    auto readsAs = [&](time_t t, int m, int s) {
      struct tm back;
      return localtime_r(&t, &back) && back.tm_hour == hour && back.tm_min == m && back.tm_sec == s &&
             back.tm_mday == (dosDate & 0x1f);
    };
    h.even = readsAs(h.start, 0, 0) && readsAs(h.start + 3599, 59, 59);
  }
  // The fields can hold minute 63 or second 62; such values go to mktime, which carries them over.
  if (h.even && minute < 60 && second < 60) return h.start + minute * 60 + second;
  return LocalTime(dosDate, hour, minute, second);
}

}  // namespace kxzip
