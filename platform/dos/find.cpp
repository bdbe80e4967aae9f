// Find first and next: a snapshot of one directory, filtered by attribute and wildcard; a name
// without wildcards is looked up on its own.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/attribute_rules.h"
#include "platform/dos/drive_state.h"
#include "platform/dos/find_entries.h"
#include "platform/dos/lookup.h"

namespace {

struct Search {
  std::vector<KxFoundEntry> entries;
  size_t next = 0;
};

// Searches the program abandons are dropped, oldest first, once there are this many.
constexpr size_t kMostSearches = 256;

class Searches {
 public:
  static Searches& Get() {
    static Searches s;
    return s;
  }
  std::mutex lock;
  std::map<unsigned, Search> live;
  unsigned nextId = 1;
};

bool Fill(Search& s, _find_t* found) {
  if (s.next >= s.entries.size()) return false;
  const KxFoundEntry& e = s.entries[s.next++];
  found->attrib = static_cast<char>(e.attrib);
  found->wr_date = e.date;
  found->wr_time = e.time;
  found->size = e.size;
  found->link = e.link;
  found->device = e.device;
  std::snprintf(found->name, sizeof found->name, "%s", e.name.c_str());
  return true;
}

bool MatchFrom(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                               std::tolower(static_cast<unsigned char>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool KxWildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (MatchFrom(pattern, name)) return true;
  // "NAME.*" also finds NAME without an extension, as DOS does.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

namespace {

// The entry of `name` in host directory `dir`, unless the attribute mask leaves it out. A link
// shows its target's facts; a dangling one is an empty file.
bool EntryOf(const std::string& dir, const std::string& name, unsigned attributes, KxFoundEntry& entry) {
  std::string host = KxJoinHost(dir, name);
  struct stat own, st;
  if (lstat(host.c_str(), &own) != 0) return false;
  bool link = S_ISLNK(own.st_mode);
  if (!link) st = own;
  else if (stat(host.c_str(), &st) != 0) (st = own).st_size = 0;
  unsigned attrib = KxAttributesOf(host, name, st);
  if (attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~attributes) return false;
  entry = KxFoundEntry{name, attrib, 0, 0, S_ISDIR(st.st_mode) ? 0 : static_cast<long>(st.st_size), link,
                       static_cast<unsigned long>(own.st_dev)};
  KxUnixToDosTime(st.st_mtim.tv_sec, &entry.date, &entry.time);
  return true;
}

// A directory entry that is plainly not a directory (nor a link that may lead to one).
bool NotADirectory(const dirent& e) { return e.d_type != DT_DIR && e.d_type != DT_LNK && e.d_type != DT_UNKNOWN; }

// Every entry of a directory that the mask and the attributes admit, in case-blind name order; with
// `directoriesOnly`, plain files are passed over unread.

template <typename Admits>
unsigned Scan(const KxDosPath& where, Admits admits, unsigned attributes, bool directoriesOnly,
              std::vector<KxFoundEntry>& entries) {
  DIR* d = opendir(where.host.c_str());
  if (!d) return 3;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // A name with a backslash cannot be written as a DOS path, so it is not offered.
    if (name.find('\\') != std::string::npos) continue;
    if ((name == "." || name == "..") && where.parts.empty()) continue;
    if ((directoriesOnly && NotADirectory(*e)) || !admits(name)) continue;
    KxFoundEntry entry;
    if (EntryOf(where.host, name, attributes, entry)) entries.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(), [](const KxFoundEntry& a, const KxFoundEntry& b) {
    int c = strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return 0;
}

enum class Lookup { kFound, kMissing, kUndecided };

// A name without wildcards, looked up without reading the directory: the remembered case-blind
// lookup and one stat. Undecided when the spelling found is left out by its attributes or cannot be
// read, since a twin differing in case may still qualify.
Lookup FindName(const KxDosPath& where, const std::string& name, unsigned attributes,
                std::vector<KxFoundEntry>& entries) {
  std::string spelled = KxMatchName(where.host, name);
  struct stat st;
  if (lstat(KxJoinHost(where.host, spelled).c_str(), &st) != 0) return Lookup::kMissing;
  KxFoundEntry entry;
  if (!EntryOf(where.host, spelled, attributes, entry)) return Lookup::kUndecided;
  entries.push_back(std::move(entry));
  return Lookup::kFound;
}

bool IsLiteral(const std::string& mask) {
  return mask.find_first_of("*?") == std::string::npos && mask != "." && mask != "..";
}

// The entries of `where` that `admits` takes: looked up by `name` alone when it is a plain name,
// the directory read when that cannot decide. 0, or 3 when the directory cannot be read.
template <typename Admits>
unsigned LookUpOrScan(const KxDosPath& where, const std::string* name, Admits admits, unsigned attributes,
                      bool directoriesOnly, std::vector<KxFoundEntry>& entries) {
  Lookup lookup = name ? FindName(where, *name, attributes, entries) : Lookup::kUndecided;
  if (lookup == Lookup::kMissing) {
    struct stat st;
    return stat(where.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : 3;
  }
  return lookup == Lookup::kUndecided ? Scan(where, admits, attributes, directoriesOnly, entries) : 0;
}

}  // namespace

unsigned KxFindEntries(std::string_view pattern, unsigned attributes, bool directoriesOnly,
                       std::vector<KxFoundEntry>& entries) {
  entries.clear();
  size_t cut = pattern.find_last_of("\\/:");
  std::string dir(cut == std::string_view::npos ? "" : pattern.substr(0, cut + 1));
  std::string mask(cut == std::string_view::npos ? pattern : pattern.substr(cut + 1));
  if (mask.empty()) mask = "*.*";
  KxDosPath where;
  if (!KxResolveDos(dir, where)) return 3;
  if (attributes & _A_VOLID) {
    // The volume label lives in the root directory of its drive.
    std::string label = where.parts.empty() ? KxVolumeLabel(static_cast<unsigned>(where.letter - 'A' + 1)) : "";
    if (!label.empty()) entries.push_back({label, _A_VOLID, 0, 0, 0});
  } else {
    // Directories alone are scanned for: a file may hold the name of a directory but for case.
    bool literal = IsLiteral(mask) && !directoriesOnly;
    auto matches = [&](const std::string& n) { return KxWildcardMatch(mask, n); };
    if (LookUpOrScan(where, literal ? &mask : nullptr, matches, attributes, directoriesOnly, entries) != 0) return 3;
  }
  if (directoriesOnly)
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const KxFoundEntry& e) { return !(e.attrib & _A_SUBDIR); }),
                  entries.end());
  return entries.empty() ? 2 : 0;
}

unsigned _dos_findfirst(const char* pattern, unsigned attributes, _find_t* found) {
  if (!pattern || !found) return 2;
  Search search;
  if (unsigned result = KxFindEntries(pattern, attributes, false, search.entries)) return result;
  Searches& all = Searches::Get();
  std::lock_guard<std::mutex> guard(all.lock);
  if (all.live.size() >= kMostSearches) all.live.erase(all.live.begin());
  unsigned id = all.nextId++;
  Search& s = all.live[id] = std::move(search);
  found->search = id;
  Fill(s, found);
  if (s.next >= s.entries.size()) all.live.erase(id);
  return 0;
}

unsigned KxFindName(const char* directory, const char* name, unsigned attributes, _find_t* found) {
  if (!directory || !name || !found) return 2;
  KxDosPath where;
  if (!KxResolveDos(directory, where)) return 3;
  std::string literal(name);
  if (literal.empty() || literal == "." || literal == ".." || literal.find('/') != std::string::npos) return 2;
  Search search;
  auto equals = [&](const std::string& n) { return strcasecmp(n.c_str(), literal.c_str()) == 0; };
  if (LookUpOrScan(where, &literal, equals, attributes, false, search.entries) != 0) return 3;
  found->search = 0;  // no search stays open
  return Fill(search, found) ? 0 : 2;
}

unsigned _dos_findnext(_find_t* found) {
  if (!found) return 18;
  Searches& all = Searches::Get();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = all.live.find(found->search);
  if (it == all.live.end() || !Fill(it->second, found)) return 18;
  if (it->second.next >= it->second.entries.size()) all.live.erase(it);
  return 0;
}

void _dos_findclose(_find_t* found) {
  if (!found) return;
  Searches& all = Searches::Get();
  std::lock_guard<std::mutex> guard(all.lock);
  all.live.erase(found->search);
}
