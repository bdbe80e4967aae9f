// Splitting file names and matching them against DOS wildcard masks ("*.ZIP", "A?.TXT").
#pragma once

#include <string>
#include <string_view>

struct FileNameParts {
  std::string drive;      // up to and including the first colon
  std::string directory;  // up to and including the last separator, which is written as '\'
  std::string name;       // base name: after the directory, up to the last dot
  std::string extension;  // the last dot and what follows; empty without a dot
};

// Splits a name (only its first 260 characters are looked at).
FileNameParts SplitFileName(std::string_view path);

// 1 when the file name matches the mask, 0 otherwise. A mask with a directory matches only names
// in that directory; '*' matches the rest of a part, '?' one character or nothing at the end;
// letters compare without regard to case. A name without a base name (a dot-file) matches only a
// mask whose name and extension both begin with '*', so "*.*" matches every name; an empty file
// name (a directory's own entry) never matches.
int MatchFileMask(std::string_view fileName, std::string_view mask);

// A mask split once, for matching many names: views into the mask's text, which must outlive it.
struct SplitMask {
  std::string_view directory, name, extension;
};
SplitMask SplitFileMask(std::string_view mask);
int MatchFileMask(std::string_view fileName, const SplitMask& mask);
