/*
 * Converts between bytes and the text forms mail uses, on whole strings in memory. AppendBase64
 * does the base64 writing, for Base64Encode in one run and for AppendBase64Lines one line's bytes
 * at a time. The other way, DecodeWords finds the encoded words of a header value and passes each
 * to DecodeWord, which calls the base64 or quoted-printable decoder and brings the result to
 * UTF-8. The public decoders report no errors: what they cannot read is skipped or copied as it
 * stands.
 */
#include "mapi/mime_codec.h"

#include <strings.h>

#include <array>

namespace mailtext {

namespace {

// Three bytes become four letters, so a full line has 57 / 3 * 4 = 76 characters, its line end not
// counted.
constexpr size_t kLineChars = kBase64LineBytes / 3 * 4;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet are marked -1, since 0 is the value of 'A'.
constexpr std::array<int, 256> DecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<int, 256> kDecode = DecodeTable();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One encoded word's text ("charset?B?data"), or false when it is not one this reader knows.
bool DecodeWord(std::string_view word, std::string& out) {
  size_t q1 = word.find('?');
  if (q1 == std::string_view::npos || q1 + 2 >= word.size() || word[q1 + 2] != '?') return false;
  std::string charset(word.substr(0, q1));
  // "UTF-8*en" is compared as "UTF-8".
  if (size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);  // language tag
  const char encoding = word[q1 + 1];
  std::string_view data = word.substr(q1 + 3);
  std::string bytes;
  if (encoding == 'B' || encoding == 'b') {
    bytes = Base64Decode(data);
  } else if (encoding == 'Q' || encoding == 'q') {
    // Underscores become blanks before the decoding, so that a real underscore written as "=5F"
    // survives it.
    std::string spaced(data);
    for (char& c : spaced)
      if (c == '_') c = ' ';
    bytes = QuotedPrintableDecode(spaced);
  } else {
    return false;
  }
  // `out` grows only once the character set is known; on false it is as the caller gave it.
  if (strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "US-ASCII") == 0)
    out += bytes;
  else if (strcasecmp(charset.c_str(), "ISO-8859-1") == 0)
    out += Latin1ToUtf8(bytes);
  else
    return false;
  return true;
}

void AppendBase64(std::string& out, std::string_view bytes) {
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  // One or two bytes left over are filled up with '=' to four characters: "M" gives "TQ==", "Ma"
  // gives "TWE=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
}

}  // namespace

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Latin-1 values are code points, so two bytes suffice: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  AppendBase64(out, bytes);
  return out;
}

void AppendBase64Lines(std::string& out, std::string_view bytes) {
  // Room for every started line at 77 characters: 58 bytes need two lines, 154 characters at most.
  out.reserve(out.size() + (bytes.size() + kBase64LineBytes - 1) / kBase64LineBytes * (kLineChars + 1));
  // A full line's byte count divides by three, so '=' can appear in the last line only.
  for (size_t i = 0; i < bytes.size(); i += kBase64LineBytes) {
    AppendBase64(out, bytes.substr(i, kBase64LineBytes));
    out += '\n';
  }
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (unsigned char c : text) {
    if (c == '=') break;
    int d = kDecode[c];
    if (d < 0) continue;
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    // At most 6 bits wait between letters; older bits shifted up in `v` are cut off by the mask.
    // Bits short of a byte at the end are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

std::string QuotedPrintableDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    // The line end may be CR LF, LF or CR alone; the loop's own step passes the '='.
    if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {  // soft line break
      i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
      continue;
    }
    // An '=' without two hex digits after it stays in the text, and the characters behind it are
    // then read as usual.
    int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1, lo = hi >= 0 ? HexValue(text[i + 2]) : -1;
    if (lo < 0) {
      out += '=';
      continue;
    }
    out += static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  return out;
}

std::string DecodeWords(std::string_view value) {
  std::string out;
  size_t pos = 0;
  bool lastWasWord = false;
  while (pos < value.size()) {
    size_t start = value.find("=?", pos);
    // The "?=" that ends the word comes after "charset?E?".
    size_t marks = start == std::string_view::npos ? start : value.find('?', start + 2);
    // The search starts at the data, because in "=?UTF-8?Q?=41?=" the first "?=" belongs to the
    // data "=41" and not to the end of the word.
    size_t end = marks == std::string_view::npos || marks + 2 >= value.size() ? std::string_view::npos
                                                                              : value.find("?=", marks + 3);
    if (start == std::string_view::npos || end == std::string_view::npos) {
      out += value.substr(pos);
      break;
    }
    std::string_view between = value.substr(pos, start - pos);
    std::string decoded;
    const bool word = DecodeWord(value.substr(start + 2, end - start - 2), decoded);
    // Blanks between two encoded words are not part of the text.
    if (!(lastWasWord && word && between.find_first_not_of(" \t\r\n") == std::string_view::npos)) out += between;
    // A word that could not be decoded is copied with its "=?" and "?=", and counts as plain text
    // for the blanks that follow it.
    out += word ? decoded : std::string(value.substr(start, end + 2 - start));
    lastWasWord = word;
    pos = end + 2;
  }
  return out;
}

}  // namespace mailtext
