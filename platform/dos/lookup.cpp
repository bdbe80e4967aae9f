// Case-blind name lookup, with the names of recently searched directories remembered. On local
// file systems the kernel reports every name made or removed in a remembered directory, so its
// listing stays exact while the directory fills (a copy of many files into one directory reads it
// once, not once a file); elsewhere a listing is trusted only while the directory's time stamp
// says nothing changed.
#include "platform/dos/lookup.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <mutex>
#include <set>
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
  // Kept up to date by the kernel's reports (-1: not watched).
  int watch = -1;
  // Folded name to its spellings on disk; of names differing only in case the smallest answers.
  std::unordered_map<std::string, std::set<std::string>> names;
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

void Add(Listing& listing, const std::string& name) { listing.names[Fold(name)].insert(name); }

void Remove(Listing& listing, const std::string& name) {
  auto it = listing.names.find(Fold(name));
  if (it == listing.names.end()) return;
  it->second.erase(name);
  if (it->second.empty()) listing.names.erase(it);
}

// The remembered listings, by host directory, and which watch reports on which.
struct Known {
  std::unordered_map<std::string, Listing> listings;
  std::map<int, std::string> watched;
  int reports = -2;  // the kernel's report channel; -1 when there is none

  // Watched only where every change is seen by this kernel: not over a network or a FUSE file
  // system, whose other clients change names unreported.
  int watch(const std::string& dir) {
    if (reports == -2) reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    struct statfs fs;
    if (reports < 0 || statfs(dir.c_str(), &fs) != 0) return -1;
    switch (static_cast<unsigned long>(fs.f_type)) {
      case EXT4_SUPER_MAGIC: case XFS_SUPER_MAGIC: case BTRFS_SUPER_MAGIC: case TMPFS_MAGIC: break;
      default: return -1;
    }
    int w = inotify_add_watch(reports, dir.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR);
    // One directory by two paths has one watch: such a listing falls back on the time stamp.
    if (w < 0 || watched.count(w)) return -1;
    watched[w] = dir;
    return w;
  }
  void forget(const std::string& dir) {
    auto it = listings.find(dir);
    if (it == listings.end()) return;
    if (it->second.watch >= 0) {
      inotify_rm_watch(reports, it->second.watch);
      watched.erase(it->second.watch);
    }
    listings.erase(it);
  }
  void forgetAll() {
    while (!listings.empty()) forget(listings.begin()->first);
  }
  // Brings the watched listings up to date with what the kernel reported.
  void catchUp() {
    if (reports < 0 || watched.empty()) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(reports, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) {
          forgetAll();
          continue;
        }
        auto w = watched.find(e->wd);
        if (w == watched.end()) continue;
        const std::string dir = w->second;
        auto l = listings.find(dir);
        if (l == listings.end()) continue;
        std::string name = e->len ? e->name : "";
        if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
          Add(l->second, name);
        } else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
          Remove(l->second, name);
        } else {
          forget(dir);  // the directory itself went, or the watch ended
        }
      }
    }
  }
};

bool Read(Known& known, const std::string& dir, const struct stat& st, bool watch, Listing& listing) {
  // An unwatched listing answers only for names it has: a miss reads the directory again. Once the
  // directory changed it is watched (where the kernel reports every change) or trusted by its time
  // stamp.
  listing = Listing{st.st_dev, st.st_ino, st.st_mtim, watch && KxStampSettled(st.st_mtim), -1, {}};
  // Watched before reading, so nothing made while it is read goes unreported.
  if (watch) listing.watch = known.watch(dir);
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) Add(listing, e->d_name);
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
  static Known known;
  std::lock_guard<std::mutex> guard(lock);
  known.catchUp();
  std::string key = Fold(name);
  auto it = known.listings.find(dir);
  // A remembered listing answers for names it has that are still there. A name it lacks may have
  // come within the resolution of the directory's time stamp, unless the listing is settled or
  // watched.
  bool watched = it != known.listings.end() && it->second.watch >= 0 && it->second.dev == st.st_dev &&
                 it->second.ino == st.st_ino;
  if (it != known.listings.end() && (watched || Same(it->second, st))) {
    auto hit = it->second.names.find(key);
    if (hit != it->second.names.end() && Exists(KxJoinHost(dir, *hit->second.begin()))) return *hit->second.begin();
    if (hit == it->second.names.end() && (watched || it->second.settled)) return name;
  }
  // Only a directory seen changing is watched: a program that looks names up and ends never pays
  // for a watch, whose release at exit can take milliseconds.
  bool again = it != known.listings.end() && !Same(it->second, st);
  known.forget(dir);
  if (known.listings.size() >= kMostDirectories) known.forgetAll();
  Listing& listing = known.listings[dir];
  if (!Read(known, dir, st, again, listing)) {
    known.forget(dir);
    return name;
  }
  auto hit = listing.names.find(key);
  return hit == listing.names.end() ? name : *hit->second.begin();
}
