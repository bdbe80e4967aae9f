// File and member specifications: DOS or host paths, DOS wildcards, list files.
#pragma once

#include <sys/stat.h>

#include <set>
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

// The names with every "@listfile" replaced by the list's lines (CR LF or LF, blanks trimmed).
bool ExpandLists(const std::vector<std::string>& specs, std::vector<std::string>& out,
                 std::string& error);

// Which members answer the names given: the one selection rule of every command that picks members.
// A name picks members as exactly as it can: the member whose whole name it is, in the same case;
// failing that, in another case; failing that (a plain name), the members whose last component it
// is, same case first. Only when no member bears the name literally are '*' and '?' wildcards (DOS
// rules, any case), matched against the whole name when the name has a directory part, else
// against the last component. '\' and '/' both separate; a directory's trailing '/' is not
// needed. No names: all members answer.
class MemberFilter {
 public:
  MemberFilter(const std::vector<std::string>& specs, const std::vector<kxzip::Member>& members);
  bool operator()(std::string_view name) const;

 private:
  enum Level { kExact, kFolded, kExactBase, kFoldedBase, kLevels };
  bool all_ = false;
  std::set<std::string> literal_[kLevels];  // names picked at each level
  std::vector<std::string> globs_, baseGlobs_;
};

// A file found on disk for adding.
struct FoundFile {
  std::string host;    // host path
  std::string stored;  // the member name it gets
  struct stat st;      // of the entry itself: a symbolic link is a link
};

struct GatherOptions {
  bool recurse = false;
  bool storePaths = false;
  bool hidden = false;
  std::vector<std::string> exclude;  // host paths never added (the archive itself)
};

struct Gathered {
  std::vector<FoundFile> files;        // in the order found
  std::vector<std::string> unmatched;  // names that match nothing
  std::vector<std::string> leftOut;    // "what: why" for each entry found but not added
  bool hiddenSkipped = false;          // some hidden entry was passed over (no -w)
};

// The files the given names stand for. Every name is kept: two spellings that differ in case, and hard
// links, are separate files; a file reached twice under one member name comes once. Symbolic links
// are gathered as links (stored as link members, their target as data), never followed, so a
// recursion never leaves its tree or loops. Entries that cannot be stored (FIFOs, sockets,
// devices, names holding '\', unreadable directories, paths the host cannot open) are left out
// with the reason. With recursion, stored paths and all files asked for, an empty directory is
// gathered too (its stored name ends in '/').
Gathered GatherFiles(const std::vector<std::string>& specs, const GatherOptions& o);

// The member name for a host path: relative to `cwd` (the current directory) when under it, else
// the absolute path without its leading '/'; just the last component without `storePaths`.
std::string StoredName(const std::string& host, bool storePaths, const std::string& cwd);

}  // namespace kxengine
