// Code page 437 and UTF-8.
#include <cstring>
#include <string>

#include "platform/dos.h"

namespace {

// The characters of bytes 0x80 to 0xFF of code page 437.
const char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are enough, since the callers' characters come from ASCII or kHigh, whose values all
// fit in 16 bits. U+20A7 becomes E2 82 A7.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of UTF-8 text; a malformed byte reads as U+FFFD and is passed over alone.
char32_t NextUtf8(std::string_view s, size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // Counts the continuation bytes the lead byte calls for; a stray continuation byte (0x80 to
  // 0xBF) gives -1.
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  // The index has already passed the lead byte, so a sequence cut off by the end of the text costs
  // only that byte, and the rest is read afresh.
  if (more < 0 || i + static_cast<size_t>(more) > s.size()) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t c = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    // The index has not moved past the lead byte yet, so the byte that broke the sequence is read
    // next as a start of its own.
    if ((t & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (t & 0x3F);
  }
  i += static_cast<size_t>(more);
  return c;
}

// Copies whole characters only, so a cut never leaves half a UTF-8 sequence.
int CopyWhole(const std::string& text, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // One byte of the size is kept for the terminator, which the returned length leaves out.
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memmove(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

std::string KxOemToUtf8(std::string_view oem) {
  std::string out;
  for (char ch : oem) {
    // A plain char may be negative, which would break both the comparison and the table index.
    unsigned char b = static_cast<unsigned char>(ch);
    AppendUtf8(out, b < 0x80 ? b : kHigh[b - 0x80]);
  }
  return out;
}

std::string KxUtf8ToOem(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextUtf8(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Stands for whatever the table lacks, U+FFFD from malformed input included.
    char byte = '?';
    for (int k = 0; k < 128; ++k)
      if (kHigh[k] == c) {
        // The reverse of the table index: U+20A7 sits at 30, giving byte 0x9E.
        byte = static_cast<char>(0x80 + k);
        break;
      }
    out += byte;
  }
  return out;
}

// A null source returns 0 and leaves the output untouched.
int OemToAnsi(LPCSTR oem, LPSTR ansi, int size) { return oem ? CopyWhole(KxOemToUtf8(oem), ansi, size) : 0; }

int AnsiToOem(LPCSTR ansi, LPSTR oem, int size) { return ansi ? CopyWhole(KxUtf8ToOem(ansi), oem, size) : 0; }
