// Little-endian fields: a bounds-checked reader over a byte range and an appending writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engines/zip/error.h"

namespace kxzip {

// Borrows its bytes: the buffer must outlive the reader and the views that bytes() returns. Every
// read goes through take(), so running off the end throws ZipError and `pos_` never passes `n_`.
class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), n_(size) {}
  explicit ByteReader(std::string_view s) : ByteReader(s.data(), s.size()) {}

  size_t remaining() const { return n_ - pos_; }
  size_t position() const { return pos_; }
  // Compares with what is left rather than adding to `pos_`, so a huge count cannot wrap around.
  bool has(size_t count) const { return count <= remaining(); }

  uint8_t u8() { return *take(1); }
  uint16_t u16() {
    const uint8_t* b = take(2);
    return uint16_t(b[0] | b[1] << 8);
  }
  uint32_t u32() {
    const uint8_t* b = take(4);
    // Each byte is widened first; shifting the top one as a plain int could reach the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  uint64_t u64() {
    uint64_t lo = u32();
    return lo | uint64_t(u32()) << 32;
  }
  std::string_view bytes(size_t count) {
    const uint8_t* b = take(count);
    return {reinterpret_cast<const char*>(b), count};
  }
  void skip(size_t count) { take(count); }

 private:
  const uint8_t* take(size_t count) {
    // Throws before `pos_` moves.
    if (!has(count)) throw ZipError("a record of the archive is cut short");
    const uint8_t* b = p_ + pos_;
    pos_ += count;
    return b;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// Wider values are built from narrower ones, low half first: u32(0x01020304) appends 04 03 02 01.
class ByteWriter {
 public:
  void u8(uint8_t v) { s_.push_back(char(v)); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void bytes(std::string_view b) { s_.append(b); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

}  // namespace kxzip
