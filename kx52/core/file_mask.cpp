#include "kx52/core/file_mask.h"

#include <algorithm>


namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Upper(x) == Upper(y);
         });
}

// Bytes of the character that starts at s[i]: a whole UTF-8 sequence counts as one.
size_t CharLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

bool MatchPart(std::string_view name, std::string_view mask) {
  size_t i = 0;
  for (size_t m = 0; m < mask.size(); ++m) {
    if (mask[m] == '*') return true;
    if (mask[m] == '?') {
      if (i < name.size()) i += CharLength(name, i);
      continue;
    }
    if (i >= name.size() || Upper(name[i]) != Upper(mask[m])) return false;
    ++i;
  }
  return i == name.size();
}

}  // namespace

namespace {

// The parts as views of the name; the directory ends in its own separator, '\\' or '/'.
struct PartViews {
  std::string_view drive, directory, name, extension;
};

PartViews SplitViews(std::string_view path) {
  PartViews parts;
  size_t colon = path.find(':');
  size_t rest = 0;
  if (colon != std::string_view::npos) {
    parts.drive = path.substr(0, colon + 1);
    rest = colon + 1;
  }
  size_t separator = path.rfind('\\');
  if (separator == std::string_view::npos) separator = path.rfind('/');
  if (separator != std::string_view::npos && separator >= rest) {
    parts.directory = path.substr(0, separator + 1);
    rest = separator + 1;
  }
  std::string_view file = path.substr(rest);
  size_t dot = file.rfind('.');
  parts.name = file.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = file.substr(dot);
  return parts;
}

// Directories compare without regard to case; their final separators are both written '\\'.
bool SameDirectory(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && SameText(a.substr(0, a.size() - 1), b.substr(0, b.size() - 1));
}

}  // namespace

FileNameParts SplitFileName(std::string_view path) {
  PartViews v = SplitViews(path);
  FileNameParts parts{std::string(v.drive), std::string(v.directory), std::string(v.name), std::string(v.extension)};
  if (!parts.directory.empty()) parts.directory.back() = '\\';
  return parts;
}

SplitMask SplitFileMask(std::string_view mask) {
  PartViews v = SplitViews(mask);
  return {v.directory, v.name, v.extension};
}

int MatchFileMask(std::string_view fileName, std::string_view mask) {
  return MatchFileMask(fileName, SplitFileMask(mask));
}

int MatchFileMask(std::string_view fileName, const SplitMask& pattern) {
  PartViews name = SplitViews(fileName);
  if (!pattern.directory.empty() && !SameDirectory(name.directory, pattern.directory)) return 0;
  if (pattern.name.empty()) return 0;
  std::string_view nameExt = name.extension, maskExt = pattern.extension;
  if (!nameExt.empty()) nameExt.remove_prefix(1);
  if (!maskExt.empty()) maskExt.remove_prefix(1);
  // A dot-file has no base name: only a mask that takes every name ("*.*") shows it, so ".ZIP"
  // stays no ZIP archive.
  if (name.name.empty()) return !name.extension.empty() && pattern.name[0] == '*' && maskExt.substr(0, 1) == "*";
  if (!MatchPart(name.name, pattern.name)) return 0;
  if (name.extension.empty() && pattern.extension.empty()) return 1;
  return MatchPart(nameExt, maskExt) ? 1 : 0;
}
