// File and member specifications: DOS or host paths, DOS wildcards, list files.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "engines/zip/format.h"

namespace kxengine {

// A DOS path (drive, backslashes, any case) or a host path (starting with '/') to a host path.
// False when the path names a drive that is not mapped or climbs above its root.
bool ResolvePath(std::string_view path, std::string& host);

// The letter of the removable drive that a DOS path names (the current drive for a path without
// one), else 0. Host paths are never on one.
char RemovableDriveOf(std::string_view dosPath);

// DOS wildcard match without regard to case: '*' any run, '?' one character; "*.*" and "NAME.*"
// also match names that have no extension.
bool MatchWildcard(std::string_view pattern, std::string_view name);
bool HasWildcard(std::string_view s);

// The specs with every "@listfile" replaced by the list's lines (CR LF or LF, blanks trimmed).
bool ExpandLists(const std::vector<std::string>& specs, std::vector<std::string>& out,
                 std::string& error);

// Which members answer the specs. A spec with a directory part is matched against the whole
// name; a plain name that some member bears in full picks that member alone (so "README.TXT" does
// not also pick "SUB/README.TXT"); other specs are matched against the last component. No specs:
// all members answer.
class MemberFilter {
 public:
  MemberFilter(const std::vector<std::string>& specs, const std::vector<kxzip::Member>& members);
  bool operator()(std::string_view name) const;

 private:
  struct Spec {
    std::string pattern;
    bool whole;  // matched against the whole name
  };
  std::vector<Spec> specs_;
};

// A file found on disk for adding.
struct FoundFile {
  std::string host;    // host path
  std::string stored;  // the member name it gets
  struct stat st;
};

struct GatherOptions {
  bool recurse = false;
  bool storePaths = false;
  bool hidden = false;
  std::vector<std::string> exclude;  // host paths never added (the archive itself)
};

// Files that the specs name, each once, in the order found. Specs that match nothing are listed
// in `unmatched`.
std::vector<FoundFile> GatherFiles(const std::vector<std::string>& specs, const GatherOptions& o,
                                   std::vector<std::string>& unmatched);

// The member name for a host path: relative to the current directory when under it, else the
// absolute path without its leading '/'; just the last component without `storePaths`.
std::string StoredName(const std::string& host, bool storePaths);

}  // namespace kxengine
