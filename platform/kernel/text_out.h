// Copying a result text into a caller's fixed-size buffer, the way every Win16 call returns text.
#pragma once

#include <cstring>
#include <string_view>

// Copies at most size - 1 bytes and a terminating zero; returns the count copied.
inline int KxCopyOut(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  if (n) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// The Win16 directory calls: the length copied, or the size needed when the buffer is too small.
inline unsigned KxCopyOutOrNeed(std::string_view text, char* buffer, unsigned size) {
  if (!buffer || text.size() + 1 > size) return static_cast<unsigned>(text.size() + 1);
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<unsigned>(text.size());
}
