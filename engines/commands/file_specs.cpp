#include "engines/commands/file_specs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "platform/dos.h"

namespace kxengine {
namespace {

char Fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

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
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
  return s.substr(i);
}

}  // namespace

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
  char letter = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath[0] : char('A' + _getdrive() - 1);
  letter = char(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'A' || letter > 'Z') return 0;
  return GetDriveType(letter - 'A') == DRIVE_REMOVABLE ? letter : 0;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (Glob(pattern, name)) return true;
  // DOS gives every name an extension, empty when there is none.
  return name.find('.') == std::string_view::npos && Glob(pattern, std::string(name) + ".");
}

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

std::string Folded(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  for (char& c : s) c = Fold(c);
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

MemberFilter::MemberFilter(const std::vector<std::string>& specs,
                           const std::vector<kxzip::Member>& members) {
  std::set<std::string> names;
  for (const kxzip::Member& m : members) names.insert(Folded(m.name));
  for (const std::string& spec : specs) {
    std::string p = Folded(spec);
    bool whole = p.find('/') != std::string::npos || (!HasWildcard(p) && names.count(p));
    specs_.push_back({p, whole});
  }
}

bool MemberFilter::operator()(std::string_view name) const {
  if (specs_.empty()) return true;
  std::string n = Folded(std::string(name));
  size_t slash = n.rfind('/');
  std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  for (const Spec& s : specs_)
    if (MatchWildcard(s.pattern, s.whole ? n : base)) return true;
  return false;
}

std::string StoredName(const std::string& host, bool storePaths) {
  if (!storePaths) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
  }
  std::string cwd = Cwd();
  if (cwd != "/" && host.size() > cwd.size() && host.compare(0, cwd.size(), cwd) == 0 &&
      host[cwd.size()] == '/')
    return host.substr(cwd.size() + 1);
  size_t i = 0;
  while (i < host.size() && host[i] == '/') i++;
  return host.substr(i);
}

std::vector<FoundFile> GatherFiles(const std::vector<std::string>& specs, const GatherOptions& o,
                                   std::vector<std::string>& unmatched) {
  std::vector<FoundFile> found;
  // Files are told apart by device and inode, so no spelling or link adds one twice, and the
  // archive never goes into itself.
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& x : o.exclude) {
    struct stat st;
    if (stat(x.c_str(), &st) == 0) seen.insert({st.st_dev, st.st_ino});
  }
  auto add = [&](const std::string& host, const struct stat& st) {
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    found.push_back({host, StoredName(host, o.storePaths), st});
  };
  // Files of `dir` matching `pattern`, and with recursion those of its subdirectories.
  auto walk = [&](auto&& self, const std::string& dir, const std::string& pattern) -> void {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (!o.hidden && n[0] == '.') continue;
      names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<std::string> subdirs;
    for (const std::string& n : names) {
      std::string p = Join(dir, n);
      struct stat st;
      if (lstat(p.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        subdirs.push_back(p);  // a link to a directory is not entered: no loops, no escapes
        continue;
      }
      if (S_ISLNK(st.st_mode) && (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) continue;
      if (S_ISREG(st.st_mode) && MatchWildcard(pattern, n)) add(p, st);
    }
    if (o.recurse)
      for (const std::string& sub : subdirs) self(self, sub, pattern);
  };
  for (const std::string& spec : specs) {
    size_t before = found.size();
    std::string s = spec;
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t slash = s.rfind('/');
    std::string dirPart = slash == std::string::npos ? "" : s.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? s : s.substr(slash + 1);
    if (dirPart.empty() && s.size() >= 2 && s[1] == ':') {
      dirPart = s.substr(0, 2);
      pattern = s.substr(2);
    }
    std::string dirHost;
    bool resolved = ResolvePath(dirPart.empty() ? "." : dirPart, dirHost);
    if (resolved && !HasWildcard(pattern)) {
      std::string host = Join(dirHost, pattern);
      std::string real;
      if (ResolvePath(spec[0] == '/' ? spec : dirPart + pattern, real)) host = real;
      struct stat st;
      if (stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) walk(walk, host, "*.*");
        else if (S_ISREG(st.st_mode)) add(host, st);
      }
    } else if (resolved) {
      walk(walk, dirHost, pattern);
    }
    if (found.size() == before) unmatched.push_back(spec);
  }
  return found;
}

}  // namespace kxengine
