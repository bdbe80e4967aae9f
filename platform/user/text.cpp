// Text helpers of USER: case, character classes and wsprintf. Case rules are those of ASCII;
// other bytes (UTF-8 sequences) pass through unchanged.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/user.h"

LPSTR WINAPI AnsiUpper(LPSTR text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 32);
  return text;
}

LPSTR WINAPI AnsiLower(LPSTR text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p + 32);
  return text;
}

// Steps over one UTF-8 character.
LPSTR WINAPI AnsiNext(LPCSTR text) {
  if (!text || !*text) return const_cast<LPSTR>(text);
  const char* p = text + 1;
  while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
  return const_cast<LPSTR>(p);
}

LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR text) {
  if (!start || !text || text <= start) return const_cast<LPSTR>(start);
  const char* p = text - 1;
  while (p > start && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
  return const_cast<LPSTR>(p);
}

BOOL WINAPI IsCharAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
BOOL WINAPI IsCharAlphaNumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
BOOL WINAPI IsCharUpper(char c) { return c >= 'A' && c <= 'Z'; }
BOOL WINAPI IsCharLower(char c) { return c >= 'a' && c <= 'z'; }

// The output never exceeds the 1024 bytes the interface promises its callers.
int WINAPI wsprintf(LPSTR buffer, LPCSTR format, ...) {
  if (!buffer || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, 1024, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  return n < 1024 ? n : 1023;
}
