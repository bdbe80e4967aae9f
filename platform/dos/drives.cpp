// The drive table: letters for host directories, classified from the mount table.
#include <dirent.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"
#include "platform/dos/lookup.h"
#include "platform/kernel.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/settings_directory.h"
#include "platform/kernel/text_out.h"

namespace {

constexpr char kPlatformIni[] = "PLATFORM.INI";

struct Mount {
  std::string source, dir, type;
  bool readOnly = false;
};

// The mount table escapes blanks and the like as \ooo.
std::string Unoctal(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The host's mount table; KX_MOUNTS names another file of that form (for tests).
const char* MountTableFile() {
  const char* table = std::getenv("KX_MOUNTS");
  return table && *table ? table : "/proc/self/mounts";
}

std::vector<Mount> ParseMounts(const std::string& text) {
  std::vector<Mount> mounts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    Mount m;
    std::string options;
    if (!(f >> m.source >> m.dir >> m.type >> options)) continue;
    m.source = Unoctal(m.source);
    m.dir = Unoctal(m.dir);
    m.readOnly = ("," + options + ",").find(",ro,") != std::string::npos;
    // A later mount on the same directory hides the earlier one.
    mounts.erase(std::remove_if(mounts.begin(), mounts.end(), [&](const Mount& o) { return o.dir == m.dir; }),
                 mounts.end());
    mounts.push_back(m);
  }
  return mounts;
}

bool Under(const std::string& path, const std::string& dir) {
  if (dir == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

bool RemovableDevice(const std::string& source) {
  if (source.compare(0, 5, "/dev/") != 0) return false;
  char real[PATH_MAX];
  std::string dev = realpath(source.c_str(), real) ? std::string(real) : source;
  std::string name = dev.substr(dev.rfind('/') + 1);
  // A partition's flag lives with its whole disk, one level up in /sys/class/block.
  for (const std::string& flag : {"/sys/class/block/" + name + "/removable", "/sys/class/block/" + name + "/../removable"}) {
    std::ifstream f(flag);
    int v = 0;
    if (f >> v) return v == 1;
  }
  return false;
}

// The class a mount gives its drive; DRIVE_FIXED for one that needs no letter of its own.
UINT ClassOf(const Mount& m) {
  static const char* const network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                        "glusterfs", "9p", "davfs", "fuse.sshfs", "fuse.davfs2", "fuse.rclone"};
  for (const char* t : network)
    if (m.type == t) return DRIVE_REMOTE;
  if (m.type == "iso9660" || m.type == "udf" || m.source.compare(0, 7, "/dev/sr") == 0) return DRIVE_CDROM;
  for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"})
    if (Under(m.dir, system) && !Under(m.dir, "/run/media")) return DRIVE_FIXED;
  // A RAM file system only helps as a drive when files can be put on it.
  if ((m.type == "tmpfs" || m.type == "ramfs") && !m.readOnly) return DRIVE_RAMDISK;
  if (RemovableDevice(m.source)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

// The mount holding a host directory: the deepest mount point above it.
const Mount* MountOf(const std::vector<Mount>& mounts, const std::string& dir) {
  const Mount* best = nullptr;
  for (const Mount& m : mounts)
    if (Under(dir, m.dir) && (!best || m.dir.size() > best->dir.size())) best = &m;
  return best;
}

UINT TypeByName(const std::string& name, UINT fallback) {
  static const std::map<std::string, UINT> names = {{"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED},
                                                    {"remote", DRIVE_REMOTE},       {"cdrom", DRIVE_CDROM},
                                                    {"ramdisk", DRIVE_RAMDISK}};
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = names.find(lower);
  return it == names.end() ? fallback : it->second;
}

std::string Profile(const char* section, const char* key) {
  char buf[4096];
  GetPrivateProfileString(section, key, "", buf, sizeof buf, kPlatformIni);
  return buf;
}

std::vector<KxDrive> Configured(const std::vector<Mount>& mounts) {
  std::vector<KxDrive> drives;
  char keys[4096];
  int n = GetPrivateProfileString("Drives", nullptr, "", keys, sizeof keys, kPlatformIni);
  for (const char* k = keys; k < keys + n && *k; k += std::strlen(k) + 1) {
    if (std::strlen(k) != 1 || !std::isalpha(static_cast<unsigned char>(*k))) continue;
    std::string root = Profile("Drives", k);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || root[0] != '/') continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
    if (std::any_of(drives.begin(), drives.end(), [&](const KxDrive& d) { return d.letter == letter; })) continue;
    const Mount* m = MountOf(mounts, root);
    UINT type = m ? ClassOf(*m) : DRIVE_FIXED;
    drives.push_back({letter, root, TypeByName(Profile("Drive Types", k), type),
                      m && ClassOf(*m) == DRIVE_REMOTE ? m->source : ""});
  }
  return drives;
}

// C: for the root, then a letter for each medium, share and RAM file system. A mount keeps the
// letter it had (`letters`, by mount point) while it stays mounted, so a mount coming or going never
// moves another drive to a new letter; new ones take the first free letters from D: on.
std::vector<KxDrive> Default(const std::vector<Mount>& mounts, std::map<std::string, char>& letters) {
  std::vector<KxDrive> drives = {{'C', "/", DRIVE_FIXED, ""}};
  std::vector<const Mount*> extra;
  for (const Mount& m : mounts)
    if (m.dir != "/" && ClassOf(m) != DRIVE_FIXED) extra.push_back(&m);
  std::sort(extra.begin(), extra.end(), [](const Mount* a, const Mount* b) { return a->dir < b->dir; });
  std::map<std::string, char> kept;
  std::set<char> taken = {'C'};
  for (const Mount* m : extra) {
    auto old = letters.find(m->dir);
    if (old != letters.end() && taken.insert(old->second).second) kept[m->dir] = old->second;
  }
  char next = 'D';
  for (const Mount* m : extra) {
    if (!kept.count(m->dir)) {
      while (next <= 'Z' && taken.count(next)) ++next;
      if (next > 'Z') continue;
      taken.insert(next);
      kept[m->dir] = next;
    }
    UINT type = ClassOf(*m);
    drives.push_back({kept[m->dir], m->dir, type, type == DRIVE_REMOTE ? m->source : ""});
  }
  letters = kept;
  return drives;
}

// Tells whether PLATFORM.INI may have changed since the last question: an inotify watch on the
// settings directory, read without blocking, notices every writer at once, this process and others.
class SettingsWatch {
 public:
  ~SettingsWatch() { Stop(); }
  void Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    lost_ = false;
  }
  void Start(const std::string& dir) {
    Stop();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), kEvents) < 0) Stop();
  }
  bool Watching() const { return fd_ >= 0; }
  // Whether an event since the last call touched the file; false when not watching.
  bool Changed() {
    if (fd_ < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // The reader finds the file without regard to case, so any spelling counts.
        bool ours = e->len > 0 && strcasecmp(e->name, kPlatformIni) == 0;
        if (ours || (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))) changed = true;
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) lost_ = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return changed;
  }
  // The directory went away or moved: the watch must be set up again.
  bool Lost() const { return lost_; }

 private:
  int fd_ = -1;
  bool lost_ = false;
};

// A stamp of a file's identity, times and size; empty when it does not exist. A file changed
// within its time stamps' resolution may change again unseen: `settled` is false for it.
std::string Stamp(const std::string& path, bool& settled) {
  struct stat st;
  settled = true;
  if (stat(path.c_str(), &st) != 0) return {};
  settled = KxStampSettled(st.st_mtim) && KxStampSettled(st.st_ctim);
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + ":" + std::to_string(st.st_size);
}

constexpr auto kDefaultWatchDelay = std::chrono::seconds(1);

// The one drive table of the program. It is built again when PLATFORM.INI changes, when the
// settings directory or the mount table's file is another one, and when the mount table's contents
// change (read again at most once a second), so media put in while the program runs get their
// letter. Between those every question, from any window, is answered from the same table.
// In the table's first second the settings file is looked at on each question; from then on the
// settings watch tells of changes with no file system call. Short runs (a listing, a test) never
// set the watch up: releasing one at exit waits on the kernel for many milliseconds.
class Table {
 public:
  static Table& Get() {
    static Table t;
    return t;
  }
  // Runs `use` on the table with the lock held, so one call sees one table throughout.
  template <typename Use>
  auto With(Use use) {
    std::lock_guard<std::mutex> guard(lock_);
    Refresh();
    return use(drives_, mounts_);
  }
  unsigned Generation() {
    return With([this](const std::vector<KxDrive>&, const std::vector<Mount>&) { return generation_; });
  }
  // Starts the table anew, as at the program's start, with the watch set up `delay` after it.
  void WatchAfter(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> guard(lock_);
    delay_ = delay;
    key_.clear();
  }

 private:
  void Refresh() {
    std::string dir = KxSettingsDirectoryName();
    std::string key = dir + '\n' + MountTableFile();
    auto now = std::chrono::steady_clock::now();
    bool stale = watch_.Changed();
    if (key != key_ || watch_.Lost()) {
      // Another settings directory is another configuration: no letter is kept from the last one.
      if (key.compare(0, dir.size() + 1, key_, 0, dir.size() + 1) != 0) letters_.clear();
      KxSettingsDirectory();
      if (key != key_) since_ = now;
      watch_.Stop();
      watched_ = false;
      key_ = key;
      stale = true;
    }
    if (!watched_ && now - since_ >= delay_) {
      watch_.Start(dir);
      watched_ = true;
      stale = true;  // a change just before the watch began is not among its events
    }
    std::string ini = dir + "/" + KxMatchName(dir, kPlatformIni);
    bool settled = true;
    // Before the watch, the settings file is looked at on each question; without one (it could
    // not be set up), with the mount table once a second.
    std::string stamp = watched_ ? "" : Stamp(ini, settled);
    stale = stale || !settled || stamp != stamp_;
    if (!stale && now - checked_ < std::chrono::seconds(1)) return;
    checked_ = now;
    std::string mountText;
    KxReadWholeFile(MountTableFile(), mountText);
    if (watched_ && !watch_.Watching()) {
      stamp = Stamp(ini, settled);
      stale = stale || !settled || stamp != stamp_;
    }
    if (!stale && mountText == mountText_) return;
    stamp_ = stamp;
    mountText_ = mountText;
    mounts_ = ParseMounts(mountText);
    std::vector<KxDrive> configured = Configured(mounts_);
    std::vector<KxDrive> drives = configured.empty() ? Default(mounts_, letters_) : configured;
    std::sort(drives.begin(), drives.end(), [](const KxDrive& a, const KxDrive& b) { return a.letter < b.letter; });
    auto same = [](const KxDrive& a, const KxDrive& b) {
      return a.letter == b.letter && a.root == b.root && a.type == b.type && a.remote == b.remote;
    };
    if (!std::equal(drives.begin(), drives.end(), drives_.begin(), drives_.end(), same)) ++generation_;
    drives_ = std::move(drives);
  }

  std::mutex lock_;
  std::string key_, stamp_, mountText_;
  SettingsWatch watch_;
  bool watched_ = false;  // the watch was set up (or tried) for this settings directory
  std::chrono::milliseconds delay_ = kDefaultWatchDelay;
  std::chrono::steady_clock::time_point since_, checked_;
  std::map<std::string, char> letters_;
  unsigned generation_ = 0;
  std::vector<Mount> mounts_;
  std::vector<KxDrive> drives_;
};

bool DriveOf(unsigned number, KxDrive& drive) {
  if (number < 1 || number > 26) return false;
  char letter = static_cast<char>('A' + number - 1);
  return Table::Get().With([&](const std::vector<KxDrive>& drives, const std::vector<Mount>&) {
    for (const KxDrive& d : drives)
      if (d.letter == letter) {
        drive = d;
        return true;
      }
    return false;
  });
}

std::string LabelOfDevice(const std::string& source) {
  char real[PATH_MAX];
  if (source.compare(0, 5, "/dev/") != 0 || !realpath(source.c_str(), real)) return {};
  std::string dev = real;
  DIR* d = opendir("/dev/disk/by-label");
  if (!d) return {};
  std::string label;
  while (dirent* e = readdir(d)) {
    char target[PATH_MAX];
    std::string link = std::string("/dev/disk/by-label/") + e->d_name;
    if (e->d_name[0] != '.' && realpath(link.c_str(), target) && dev == target) {
      // udev writes a blank as \x20.
      std::string name = e->d_name;
      for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size()) {
          label += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 3;
        } else {
          label += name[i];
        }
      }
      break;
    }
  }
  closedir(d);
  return label;
}

// A drive on a network file system, whatever class the settings give it.
bool Network(const KxDrive& d) { return d.type == DRIVE_REMOTE || !d.remote.empty(); }

}  // namespace

std::vector<KxDrive> KxDrives() {
  return Table::Get().With([](const std::vector<KxDrive>& drives, const std::vector<Mount>&) { return drives; });
}

unsigned KxDriveTableGeneration() { return Table::Get().Generation(); }

void KxSetSettingsWatchDelay(int ms) {
  Table::Get().WatchAfter(ms >= 0 ? std::chrono::milliseconds(ms) : kDefaultWatchDelay);
}

bool KxDriveRoot(char letter, std::string& root) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  KxDrive d;
  if (letter < 'A' || letter > 'Z' || !DriveOf(static_cast<unsigned>(letter - 'A' + 1), d)) return false;
  root = d.root;
  return true;
}

bool KxDriveAnswers(char letter) {
  KxDrive d;
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return letter >= 'A' && letter <= 'Z' && DriveOf(static_cast<unsigned>(letter - 'A' + 1), d) &&
         KxReachDirectory(d.root, Network(d)) == KxReach::kAnswers;
}

UINT GetDriveType(int drive) {
  KxDrive d;
  if (drive < 0 || !DriveOf(static_cast<unsigned>(drive + 1), d)) return DRIVE_UNKNOWN;
  // A share that does not answer is still a network drive; WNetGetConnection tells it is down.
  return KxReachDirectory(d.root, Network(d)) == KxReach::kMissing ? DRIVE_NO_ROOT_DIR : d.type;
}

std::string KxVolumeLabel(unsigned drive) {
  KxDrive d;
  std::string source;
  bool known = Table::Get().With([&](const std::vector<KxDrive>& drives, const std::vector<Mount>& mounts) {
    for (const KxDrive& each : drives)
      if (drive >= 1 && drive <= 26 && each.letter == static_cast<char>('A' + drive - 1)) {
        d = each;
        const Mount* m = MountOf(mounts, d.root);
        source = m ? m->source : "";
        return true;
      }
    return false;
  });
  if (!known) return {};
  std::string label = LabelOfDevice(source);
  if (label.empty() && d.type == DRIVE_RAMDISK) label = "RAMDISK";
  return label;
}

bool KxDiskSpace(unsigned drive, uint64_t& freeBytes, uint64_t& totalBytes) {
  KxDrive d;
  struct statvfs vfs;
  if (!DriveOf(drive, d) || KxReachDirectory(d.root, Network(d)) != KxReach::kAnswers ||
      statvfs(d.root.c_str(), &vfs) != 0)
    return false;
  freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

bool KxDirectoryFreeSpace(std::string_view dosDirectory, uint64_t& freeBytes) {
  KxDosPath path;
  std::string root;
  if (!KxResolveDos(dosDirectory, path) || !KxDriveRoot(path.letter, root)) return false;
  struct statvfs vfs;
  // A directory to be made gets the space of the file system it will be made on, within the drive.
  while (statvfs(path.host.c_str(), &vfs) != 0) {
    if (errno != ENOENT || path.parts.empty()) return false;
    path.parts.pop_back();
    path.host = root;
    for (const std::string& part : path.parts) path.host = KxJoinHost(path.host, part);
  }
  freeBytes = (vfs.f_flag & ST_RDONLY) ? 0 : static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return true;
}

unsigned _dos_getdiskfree(unsigned drive, _diskfree_t* space) {
  if (!space) return 1;
  if (drive == 0) drive = static_cast<unsigned>(_getdrive());
  uint64_t freeBytes = 0, totalBytes = 0;
  if (!KxDiskSpace(drive, freeBytes, totalBytes)) return 15;  // invalid drive
  constexpr unsigned kSector = 512, kPerCluster = 8, kCluster = kSector * kPerCluster;
  constexpr uint64_t kMostClusters = 0xFFFFFFFFull / kCluster;
  space->bytes_per_sector = kSector;
  space->sectors_per_cluster = kPerCluster;
  space->avail_clusters = static_cast<unsigned>(std::min<uint64_t>(freeBytes / kCluster, kMostClusters));
  space->total_clusters = static_cast<unsigned>(std::min<uint64_t>(totalBytes / kCluster, kMostClusters));
  return 0;
}

UINT WNetGetConnection(LPCSTR localName, LPSTR remoteName, UINT* size) {
  if (!localName || !remoteName || !size) return WN_BAD_POINTER;
  if (std::strlen(localName) != 2 || localName[1] != ':' || !std::isalpha(static_cast<unsigned char>(localName[0])))
    return WN_BAD_LOCALNAME;
  KxDrive d;
  if (!DriveOf(static_cast<unsigned>(std::toupper(static_cast<unsigned char>(localName[0])) - 'A' + 1), d))
    return WN_BAD_LOCALNAME;
  if (d.type != DRIVE_REMOTE) return WN_NOT_CONNECTED;
  if (KxReachDirectory(d.root, true) != KxReach::kAnswers) return WN_NET_ERROR;
  UINT need = static_cast<UINT>(d.remote.size() + 1);
  if (*size < need) {
    *size = need;
    return WN_MORE_DATA;
  }
  KxCopyOut(d.remote, remoteName, static_cast<int>(*size));
  return WN_SUCCESS;
}
