// Find first and next: a snapshot of one directory, filtered by attribute and wildcard.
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

namespace {

struct Entry {
  std::string name;
  unsigned attrib;
  WORD date, time;
  long size;
};

struct Search {
  std::vector<Entry> entries;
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
  const Entry& e = s.entries[s.next++];
  found->attrib = static_cast<char>(e.attrib);
  found->wr_date = e.date;
  found->wr_time = e.time;
  found->size = e.size;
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

unsigned _dos_findfirst(const char* pattern, unsigned attributes, _find_t* found) {
  if (!pattern || !found) return 2;
  std::string_view text(pattern);
  size_t cut = text.find_last_of("\\/:");
  std::string dir(cut == std::string_view::npos ? "" : text.substr(0, cut + 1));
  std::string mask(cut == std::string_view::npos ? text : text.substr(cut + 1));
  if (mask.empty()) mask = "*.*";
  KxDosPath where;
  if (!KxResolveDos(dir, where)) return 3;
  Search search;
  if (attributes & _A_VOLID) {
    // The volume label lives in the root directory of its drive.
    std::string label = where.parts.empty() ? KxVolumeLabel(static_cast<unsigned>(where.letter - 'A' + 1)) : "";
    if (label.empty()) return 2;
    search.entries.push_back({label, _A_VOLID, 0, 0, 0});
  } else {
    DIR* d = opendir(where.host.c_str());
    if (!d) return 3;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // A name with a backslash cannot be written as a DOS path, so it is not offered.
      if (name.find('\\') != std::string::npos) continue;
      if ((name == "." || name == "..") && where.parts.empty()) continue;
      std::string host = where.host + (where.host == "/" ? "" : "/") + name;
      struct stat st;
      if (stat(host.c_str(), &st) != 0) continue;
      unsigned attrib = KxAttributesOf(host, name, st);
      if (attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~attributes) continue;
      if (!KxWildcardMatch(mask, name)) continue;
      Entry entry{name, attrib, 0, 0, S_ISDIR(st.st_mode) ? 0 : static_cast<long>(st.st_size)};
      KxUnixToDosTime(st.st_mtim.tv_sec, &entry.date, &entry.time);
      search.entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(search.entries.begin(), search.entries.end(), [](const Entry& a, const Entry& b) {
      int c = strcasecmp(a.name.c_str(), b.name.c_str());
      return c != 0 ? c < 0 : a.name < b.name;
    });
  }
  if (search.entries.empty()) return 2;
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
