#include "progman/desktop_entry.h"

#include <cctype>

namespace kx5 {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";
constexpr size_t kMostBaseChars = 64;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (extra > 3 || (extra > 0 && i + extra >= text.size())) return false;
    if (extra == 1 && c < 0xc2) return false;  // overlong
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

std::string EscapeValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  bool quote = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out = quote ? "\"" : "";
  for (char c : argument) {
    if (c == '%') out += '%';
    else if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::optional<std::string> ExecValue(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  std::string line;
  for (const std::string& argument : arguments) {
    if (argument.empty() || !IsUtf8(argument)) return std::nullopt;
    for (unsigned char c : argument)
      if (IsControl(c) && c != '\t' && c != '\n') return std::nullopt;
    if (!line.empty()) line += ' ';
    line += QuoteExecArgument(argument);
  }
  return EscapeValue(line);
}

std::string SafeBaseName(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_') out += static_cast<char>(std::tolower(u));
    else if (!out.empty() && out.back() != '-') out += '-';
    if (out.size() == kMostBaseChars) break;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace kx5
