// Transfer encodings of mail: base64 both ways, quoted-printable and encoded words (RFC 2047) read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailtext {

std::string Base64Encode(std::string_view bytes);
// Mail carries base64 in lines of 76 characters: 57 bytes each.
inline constexpr size_t kBase64LineBytes = 57;
// Appends the bytes in base64 lines, each with its line end, as mail bodies carry them.
void AppendBase64Lines(std::string& out, std::string_view bytes);
// Skips line breaks and other bytes outside the alphabet, as readers of mail must.
std::string Base64Decode(std::string_view text);
std::string QuotedPrintableDecode(std::string_view text);
// A header value with its encoded words decoded to UTF-8 (UTF-8, US-ASCII and ISO-8859-1 words;
// words in other character sets stay as written).
std::string DecodeWords(std::string_view value);
bool IsAscii(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);

}  // namespace mailtext
