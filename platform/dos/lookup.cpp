// Case-blind name lookup, with the names of recently searched directories remembered.
#include "platform/dos/lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  // Read well after the directory last changed: any later change moves its time stamp on, so a name
  // the listing lacks is really not there.
  bool settled = false;
  // Folded name to the spelling on disk; of names differing only in case, the smallest.
  std::unordered_map<std::string, std::string> names;
};

constexpr size_t kMostDirectories = 64;
// Far above the resolution of any file system's directory time stamps.
constexpr double kSettledSeconds = 0.5;

std::string Fold(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool Read(const std::string& dir, const struct stat& st, Listing& listing) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  listing = Listing{st.st_dev, st.st_ino, st.st_mtim, KxStampSettled(st.st_mtim), {}};
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    std::string& slot = listing.names[Fold(name)];
    if (slot.empty() || name < slot) slot = name;
  }
  closedir(d);
  return true;
}

bool Same(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
         l.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

bool KxStampSettled(const timespec& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec - stamp.tv_sec) + double(now.tv_nsec - stamp.tv_nsec) / 1e9 > kSettledSeconds;
}

std::string KxJoinHost(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string KxMatchName(const std::string& dir, const std::string& name) {
  if (Exists(KxJoinHost(dir, name))) return name;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return name;
  static std::mutex lock;
  static std::unordered_map<std::string, Listing> known;
  std::lock_guard<std::mutex> guard(lock);
  std::string key = Fold(name);
  auto it = known.find(dir);
  // A remembered listing answers for names it has that are still there. A name it lacks may have
  // come within the resolution of the directory's time stamp, unless the listing is settled.
  if (it != known.end() && Same(it->second, st)) {
    auto hit = it->second.names.find(key);
    if (hit != it->second.names.end() && Exists(KxJoinHost(dir, hit->second))) return hit->second;
    if (hit == it->second.names.end() && it->second.settled) return name;
  }
  if (known.size() >= kMostDirectories && !known.count(dir)) known.clear();
  Listing& listing = known[dir];
  if (!Read(dir, st, listing)) {
    known.erase(dir);
    return name;
  }
  auto hit = listing.names.find(key);
  return hit == listing.names.end() ? name : hit->second;
}
