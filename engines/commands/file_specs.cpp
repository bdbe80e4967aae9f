/*
 * Turns the names given to a command into host files to add, or into a test for the members of an
 * archive. GatherFiles splits each name into a directory and a pattern, tries it as a literal
 * entry first, and collects through nested lambdas that share one result and the sets of excluded
 * and already seen inodes. MemberFilter settles in its constructor how exactly each name is met by
 * the member list, and its call operator then only looks names up, so it has to be built from the
 * members it will be asked about. Both share the same case folding and wildcard matcher.
 */
#include "engines/commands/file_specs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "platform/dos.h"

namespace kxengine {
namespace {

// The cast matters: tolower is undefined for negative values other than EOF, which bytes from 0x80
// up would be where char is signed.
char Fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Matches without recursion by remembering just the latest '*' and where its run ends. On a
// mismatch that '*' takes one more character and matching resumes behind it: for "*ab" against
// "aab" the 'b' first meets the second 'a', so the run grows to "a" and "ab" then fits.
bool Glob(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(s[si]))) {
      pi++;
      si++;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}

std::string Cwd() {
  // Any length: a working directory may be deeper than a fixed buffer.
  char* cwd = getcwd(nullptr, 0);
  // Without a readable working directory "/" stands in, and StoredName then just strips leading
  // slashes.
  std::string path = cwd ? cwd : "/";
  free(cwd);
  return path;
}

std::string Join(const std::string& dir, const std::string& name) {
  // The test for a closing '/' keeps the root from giving "//name".
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string Trim(std::string s) {
  // CR is stripped here because list files are read in binary mode; blanks inside the line stay,
  // so names may hold spaces.
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
  return s.substr(i);
}

}  // namespace

// For a host path, trailing slashes go but the root keeps its own: "/a//" becomes "/a" and "/"
// stays. Whether the path exists is not looked at.
bool ResolvePath(std::string_view path, std::string& host) {
  if (!path.empty() && path[0] == '/') {
    host = std::string(path);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return true;
  }
  return DosPathToHost(path, host);
}

char RemovableDriveOf(std::string_view dosPath) {
  if (dosPath.empty() || dosPath[0] == '/') return 0;
  // _getdrive counts from 1 for A, hence the -1, while the GetDriveType call below is given 0 for
  // A.
  char letter = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath[0] : char('A' + _getdrive() - 1);
  letter = char(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'A' || letter > 'Z') return 0;
  return GetDriveType(letter - 'A') == DRIVE_REMOVABLE ? letter : 0;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "README.*" fails against "README" here, then fits "README." below, where '*' takes an empty
  // run.
  if (Glob(pattern, name)) return true;
  // DOS gives every name an extension, empty when there is none.
  return name.find('.') == std::string_view::npos && Glob(pattern, std::string(name) + ".");
}

// Appends to `out`, so after a failure it may already hold the names before the bad list. A lone
// "@" is an ordinary name, and lines read from a list are not expanded again, even when they start
// with '@'.
bool ExpandLists(const std::vector<std::string>& specs, std::vector<std::string>& out,
                 std::string& error) {
  for (const std::string& s : specs) {
    if (s.size() < 2 || s[0] != '@') {
      out.push_back(s);
      continue;
    }
    std::string host;
    std::ifstream in;
    if (ResolvePath(s.substr(1), host)) in.open(host, std::ios::binary);
    if (!in) {
      error = "Cannot read the list file " + s.substr(1) + ": nothing was done.";
      return false;
    }
    std::string line;
    while (std::getline(in, line)) {
      line = Trim(line);
      if (!line.empty()) out.push_back(line);
    }
  }
  return true;
}

namespace {

// A member name or a name asked for, as compared: '/' separators, no trailing '/'.
std::string Normal(std::string_view s) {
  std::string n(s);
  std::replace(n.begin(), n.end(), '\\', '/');
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

std::string FoldCase(std::string s) {
  for (char& c : s) c = Fold(c);
  return s;
}

// Without a '/', rfind gives npos and adding 1 wraps to 0, so the whole name comes back.
std::string BaseOf(const std::string& n) { return n.substr(n.rfind('/') + 1); }

}  // namespace

// Each name is stored at the first level where some member bears it, so a looser level is not
// tried once a stricter one fits. With members "A.TXT" and "a.txt", the name "a.txt" settles at
// kExact and picks one, while "A.txt" settles at kFolded and picks both.
MemberFilter::MemberFilter(const std::vector<std::string>& specs,
                           const std::vector<kxzip::Member>& members) {
  all_ = specs.empty();
  if (all_) return;  // every member: no names to look up
  std::set<std::string> present[kLevels];
  for (const kxzip::Member& m : members) {
    std::string n = Normal(m.name);
    present[kExact].insert(n);
    present[kFolded].insert(FoldCase(n));
    present[kExactBase].insert(BaseOf(n));
    present[kFoldedBase].insert(FoldCase(BaseOf(n)));
  }
  for (const std::string& spec : specs) {
    std::string key = Normal(spec);
    bool plain = key.find('/') == std::string::npos;
    // One key per level, in the order of the Level enum; the loop below relies on that order
    // running from strict to loose.
    std::string keys[kLevels] = {key, FoldCase(key), key, FoldCase(key)};
    int last = plain ? kFoldedBase : kFolded;  // last components answer only a plain name
    int level = kExact;
    while (level <= last && !present[level].count(keys[level])) level++;
    // A name that no member bears and that holds no wildcard is dropped here. `all_` stays false,
    // so a filter left with no names at all picks nothing rather than everything.
    if (level <= last) literal_[level].insert(keys[level]);
    else if (HasWildcard(key)) (plain ? baseGlobs_ : globs_).push_back(key);
  }
}

// One hit at any level is enough, because the constructor has already decided which level each
// name may use.
bool MemberFilter::operator()(std::string_view name) const {
  if (all_) return true;
  std::string n = Normal(name), folded = FoldCase(n);
  std::string base = BaseOf(n), foldedBase = FoldCase(base);
  const std::string* keys[kLevels] = {&n, &folded, &base, &foldedBase};
  for (int level = 0; level < kLevels; level++)
    if (literal_[level].count(*keys[level])) return true;
  for (const std::string& g : globs_)
    if (MatchWildcard(g, n)) return true;
  for (const std::string& g : baseGlobs_)
    if (MatchWildcard(g, base)) return true;
  return false;
}

std::string StoredName(const std::string& host, bool storePaths, const std::string& cwd) {
  if (!storePaths) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
  }
  // The '/' after the prefix is required so that a sibling is not taken for a child: with `cwd`
  // "/home/u", "/home/u/d/f" gives "d/f", but "/home/user/f" gives "home/user/f".
  if (cwd != "/" && host.size() > cwd.size() && host.compare(0, cwd.size(), cwd) == 0 &&
      host[cwd.size()] == '/')
    return host.substr(cwd.size() + 1);
  size_t i = 0;
  while (i < host.size() && host[i] == '/') i++;
  return host.substr(i);
}

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string Why(int error) { return std::strerror(error); }

// The names in a directory, sorted, without "." and ".."; false (errno set) when it cannot be read.
bool Entries(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names->push_back(n);
  }
  closedir(d);
  // Directory order varies between file systems; sorting makes the order of gathered files
  // repeatable.
  std::sort(names->begin(), names->end());
  return true;
}

// Here a directory that cannot be read looks just like an empty one.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  Entries(dir, &names);
  return names;
}

}  // namespace

Gathered GatherFiles(const std::vector<std::string>& specs, const GatherOptions& o) {
  Gathered g;
  // The archive never goes into itself, under any name.
  std::set<std::pair<dev_t, ino_t>> excluded;
  // Compared by device and inode. stat follows links, so a linked archive path excludes the file
  // it leads to; an archive that does not exist yet has nothing to exclude.
  for (const std::string& x : o.exclude) {
    struct stat st;
    if (stat(x.c_str(), &st) == 0) excluded.insert({st.st_dev, st.st_ino});
  }
  // A file reached twice under one member name comes once; hard links are names of their own.
  std::set<std::pair<std::pair<dev_t, ino_t>, std::string>> seen;
  const std::string cwd = Cwd();
  bool reached = false;  // the current name matched a file, new or brought by an earlier name
  auto add = [&](const std::string& host, const struct stat& st) {
    // Returns before `reached` is set, so a name that matches nothing but an excluded file is
    // reported as unmatched. A repeated file does set it, since its name did match.
    if (excluded.count({st.st_dev, st.st_ino})) return;
    std::string stored = StoredName(host, o.storePaths, cwd) + (S_ISDIR(st.st_mode) ? "/" : "");
    reached = true;
    if (!seen.insert({{st.st_dev, st.st_ino}, stored}).second) return;
    g.files.push_back({host, stored, st});
  };
  auto leaveOut = [&](const std::string& what, const std::string& why) {
    g.leftOut.push_back(what + ": " + why);
  };
  // Takes the entry at `p` (already lstat-ed) when it can be stored.
  auto take = [&](const std::string& p, const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) add(p, st);
    else leaveOut(p, std::string(KindOf(st.st_mode)) + ", not added");
  };
  // Entries of `dir` matching `pattern`, and with recursion those of its subdirectories.
  auto walk = [&](auto&& self, const std::string& dir, const std::string& pattern) -> void {
    std::vector<std::string> names;
    if (!Entries(dir, &names)) {
      // A missing directory is not recorded here; the name that led to it can then end up in
      // `unmatched`.
      if (errno != ENOENT) leaveOut(dir, "cannot be read (" + Why(errno) + "), nothing in it added");
      return;
    }
    // An empty directory of a tree stored with its paths is a member of its own, or it is lost.
    struct stat here;
    // `names` still includes hidden entries, so a directory holding nothing else does not count as
    // empty. The StoredName test keeps out the root, whose name would be empty.
    if (names.empty() && o.recurse && o.storePaths && (pattern == "*.*" || pattern == "*") &&
        lstat(dir.c_str(), &here) == 0 && !StoredName(dir, true, cwd).empty())
      add(dir, here);
    std::vector<std::string> subdirs;
    for (const std::string& n : names) {
      if (!o.hidden && n[0] == '.') {
        // With recursion any hidden entry counts, since it may be a directory with matching files
        // below; without it, only one the pattern would have picked.
        g.hiddenSkipped = g.hiddenSkipped || o.recurse || MatchWildcard(pattern, n);
        continue;
      }
      std::string p = Join(dir, n);
      struct stat st;
      if (lstat(p.c_str(), &st) != 0) {
        leaveOut(p, "cannot be read (" + Why(errno) + "), not added");
        continue;
      }
      bool isDir = S_ISDIR(st.st_mode);
      // The pattern applies to files alone: a recursive "*.c" enters subdirectories whatever their
      // names.
      if (!(isDir ? o.recurse : MatchWildcard(pattern, n))) continue;
      if (n.find('\\') != std::string::npos) {
        leaveOut(p, "the name holds a backslash, which DOS reads as a directory separator; not added");
        continue;
      }
      if (isDir) subdirs.push_back(p);  // a link to a directory is a link: not entered
      else take(p, st);
    }
    // Subdirectories wait until the files of this directory are taken, so those come first in the
    // result.
    for (const std::string& sub : subdirs) self(self, sub, pattern);
  };
  for (const std::string& spec : specs) {
    // Lets the end of the loop tell a name that found nothing from one whose entries were left
    // out, which already has its reason recorded.
    size_t left = g.leftOut.size();
    reached = false;
    std::string s = spec;
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t slash = s.rfind('/');
    // The slash stays in `dirPart`: for "/x" it is "/", where an empty string would mean the
    // current directory.
    std::string dirPart = slash == std::string::npos ? "" : s.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? s : s.substr(slash + 1);
    // "C:*.TXT" has no separator, so the drive is split off by hand: `dirPart` "C:" and pattern
    // "*.TXT".
    if (dirPart.empty() && s.size() >= 2 && s[1] == ':') {
      dirPart = s.substr(0, 2);
      pattern = s.substr(2);
    }
    std::string dirHost;
    bool resolved = ResolvePath(dirPart.empty() ? "." : dirPart, dirHost);
    std::string host = Join(dirHost, pattern);
    if (resolved && (pattern.empty() || pattern == "." || pattern == ".."))
      resolved = ResolvePath(spec[0] == '/' ? spec : dirPart + pattern, host);  // the directory itself
    struct stat st;
    if (!resolved) {
      // Nothing to look in: the name matches nothing.
    } else if (lstat(host.c_str(), &st) == 0) {
      // The name as given, even when it holds '*' or '?'.
      if (S_ISDIR(st.st_mode)) walk(walk, host, "*.*");
      else take(host, st);
    } else if (errno != ENOENT) {
      leaveOut(host, "cannot be read (" + Why(errno) + "), not added");
    } else if (!HasWildcard(pattern)) {
      // No entry of that exact name: each one that has it in another case.
      for (const std::string& n : Entries(dirHost)) {
        std::string p = Join(dirHost, n);
        // Several entries can answer, such as "README" and "ReadMe" for "readme". This lstat also
        // refills `st`, which is used below.
        if (FoldCase(n) != FoldCase(pattern) || lstat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) walk(walk, p, "*.*");
        else take(p, st);
      }
    } else {
      walk(walk, dirHost, pattern);
    }
    if (!reached && g.leftOut.size() == left) g.unmatched.push_back(spec);
  }
  return g;
}

}  // namespace kxengine
