/*
 * Copies a text and changes the case of its letters, one byte at a time.
 */
#include "kx52/core/letter_case.h"

#include <cctype>

std::string LowerCase(std::string_view text) {
  std::string out(text);
  // The unsigned cast keeps bytes above 127 from reaching tolower as negative numbers.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
