// Member names as stored in an archive, turned into the UTF-8 text the program works in.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kx52/catalogue/rows.h"
#include "platform/dos.h"

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
size_t Utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  size_t n;
  uint32_t cp;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
  return overlong || invalid ? 0 : n;
}

}  // namespace

std::string MemberNameFromBytes(std::string_view bytes, bool utf8) {
  std::string out;
  MemberNameFromBytes(bytes, utf8, out);
  return out;
}

void MemberNameFromBytes(std::string_view bytes, bool utf8, std::string& out) {
  out.clear();
  out.reserve(bytes.size());
  std::string oem;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    std::string_view piece;
    size_t used = 1;
    if (KxIsControlChar(b)) {  // a tab, CR or LF would split the row
      piece = "_";
    } else if (b < 0x80) {
      // A run of plain ASCII goes over in one piece.
      auto plain = [](char c) { return static_cast<unsigned char>(c - 0x20) < 0x5F; };  // ' ' to '~'
      while (used < bytes.size() - i && plain(bytes[i + used])) ++used;
      piece = bytes.substr(i, used);
    } else if (!utf8) {
      oem = KxOemToUtf8(bytes.substr(i, 1));
      piece = oem;
    } else if (size_t n = Utf8Length(bytes, i)) {
      piece = bytes.substr(i, n);
      used = n;
    } else {
      piece = "_";
    }
    out += piece;
    i += used;
  }
}

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // ASCII eight bytes at a time: names are mostly plain.
    uint64_t word;
    if (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = Utf8Length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ShownMemberName(std::string_view storedName) {
  std::string shown;
  ShownMemberName(storedName, shown);
  return shown;
}

void ShownMemberName(std::string_view storedName, std::string& out) {
  out.resize(storedName.size());
  std::transform(storedName.begin(), storedName.end(), out.begin(), [](char c) {
    return c == '/' ? '\\' : static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  });
}
