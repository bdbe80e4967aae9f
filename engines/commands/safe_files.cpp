/*
 * Writes archives and extracted members so that the final name is given only to complete content,
 * and refuses names and links that would lead out of the target directory. PendingArchive and
 * TargetDir::File both fill an unnamed or temporary file and rename it over the target in a last
 * call, Commit or Finish; destroyed before that, they leave the old file as it was. TargetDir
 * opens each path level by level from one root handle, without following links, and keeps a locked
 * cache of directory handles. It does not look for ".." itself, so names have to pass
 * SafeRelativeName first.
 */
#include "engines/commands/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

#include "engines/zip/error.h"

namespace kxengine {
namespace {

using kxzip::ThrowSystemError;
using kxzip::ZipError;

// "a.zip" gives ".", "/a.zip" gives "/" and "/x/a.zip" gives "/x".
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempName(const std::string& base) {
  // One generator per thread, so no lock is needed. A clash is still possible in principle; the
  // calls that create these names fail on an existing one instead of reusing it.
  static thread_local std::mt19937_64 rng(std::random_device{}());
  char buf[32];
  std::snprintf(buf, sizeof buf, ".kx%012llx", static_cast<unsigned long long>(rng() & 0xffffffffffffull));
  return base + buf;
}

// The process's umask as the kernel reports it; asked with umask() only where it does not say,
// since asking changes it for a moment for every thread.
mode_t CurrentUmask() {
  // The value is octal: "Umask: 0022" yields 022, read from behind the six characters of the
  // label.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Gives the unnamed file `fd` the name `name` in `dirfd`.
bool NameUnnamed(int fd, int dirfd, const std::string& name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  // The /proc entry is itself a link to the open file, so it has to be followed. linkat does not
  // replace an existing name, which is why callers link to a temporary name and then rename.
  return linkat(AT_FDCWD, proc, dirfd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A link at `rel` to `target` stays inside the tree when the target is relative and climbs, with
// ".." first only, no higher than the link's own directory: such a climb passes only through real
// directories (nothing is written through a link), and a descent then never climbs again, so no
// chain of links inside the tree leads out of it.
bool LinkStaysInside(const std::string& rel, const std::string& target) {
  if (target.empty() || target[0] == '/' || target.find('\0') != std::string::npos) return false;
  // The number of slashes is the depth of the link's directory: for "a/b/l" it is 2, so "../../x"
  // passes and "../../../x" does not. "x/../y" is refused too, for climbing after a descent.
  size_t depth = size_t(std::count(rel.begin(), rel.end(), '/')), up = 0;
  bool descended = false;
  for (size_t i = 0; i <= target.size();) {
    size_t j = std::min(target.find('/', i), target.size());
    std::string_view comp(target.data() + i, j - i);
    if (comp == "..") {
      if (descended || ++up > depth) return false;
    } else if (!comp.empty() && comp != ".") {
      descended = true;
    }
    i = j + 1;
  }
  return true;
}

void WriteAll(int fd, const char* p, size_t n, const std::string& what) {
  // write may take fewer bytes than asked or be interrupted by a signal; both just continue with
  // the rest.
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError("cannot write", what);
    }
    p += w;
    n -= size_t(w);
  }
}

}  // namespace

PendingArchive::PendingArchive(const std::string& target, const std::string& scratchDir)
    : target_(target) {
  std::string dir = DirOf(target);
  struct stat a, b;
  // The scratch directory serves only on the same device as the archive, since neither a hard link
  // nor a rename can cross file systems.
  bool scratch = !scratchDir.empty() && stat(scratchDir.c_str(), &b) == 0 &&
                 stat(dir.c_str(), &a) == 0 && a.st_dev == b.st_dev;
  std::string where = scratch ? scratchDir : dir;
  // Readable by the owner alone until Commit sets the final permissions.
  fd_ = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && scratch) {
    where = dir;
    fd_ = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd_ < 0) {
    // No unnamed files here: a named one beside the archive, removed on every failure path.
    named_ = TempName(target);
    fd_ = open(named_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) ThrowSystemError("cannot create a temporary file in", dir);
  }
}

PendingArchive::~PendingArchive() {
  // An unnamed file vanishes with its last descriptor; only a named one has to be unlinked, and
  // not after a commit, when it has become the archive.
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !named_.empty()) unlink(named_.c_str());
}

void PendingArchive::Commit(time_t mtime) {
  struct stat old;
  // A replaced archive passes its permissions on; a new one gets 0666 less the umask, so 0644 with
  // 022.
  mode_t mode = stat(target_.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
  if (fchmod(fd_, mode) != 0) ThrowSystemError("cannot set the permissions of", target_);
  if (mtime) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    futimens(fd_, times);
  }
  // The data must reach the disk before the rename, or a crash could leave the archive's name on
  // incomplete content.
  if (fsync(fd_) != 0) ThrowSystemError("cannot write", target_);
  std::string name = named_;
  if (name.empty()) {
    name = TempName(target_);
    if (!NameUnnamed(fd_, AT_FDCWD, name)) ThrowSystemError("cannot write", target_);
  }
  if (rename(name.c_str(), target_.c_str()) != 0) {
    // unlink may change errno, which the error message needs.
    int e = errno;
    unlink(name.c_str());
    errno = e;
    ThrowSystemError("cannot replace", target_);
  }
  committed_ = true;
}

namespace {

// The relative path of a stored name, or why it has none.
std::string Relative(std::string_view stored, std::string& rel) {
  std::string s(stored);
  std::replace(s.begin(), s.end(), '\\', '/');
  rel.clear();
  // Tested after backslashes became slashes, so "\x" counts as absolute as well.
  if (!s.empty() && s[0] == '/') return "an absolute name would leave the target directory";
  if (s.size() >= 2 && s[1] == ':') return "a drive letter would leave the target directory";
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string comp = s.substr(i, j - i);
    // Refused wherever it stands, even in "a/../b", which would stay inside.
    if (comp == "..") return "a \"..\" in the name would leave the target directory";
    // Empty and "." components are dropped: "a//./b/" becomes "a/b".
    if (!comp.empty() && comp != ".") {
      if (!rel.empty()) rel += '/';
      rel += comp;
    }
    i = j + 1;
  }
  if (rel.empty()) return "the name \"" + std::string(stored) + "\" names no file";
  return "";
}

}  // namespace

bool SafeRelativeName(std::string_view stored, std::string& rel) {
  return Relative(stored, rel).empty();
}

std::string UnsafeNameReason(std::string_view stored) {
  std::string rel;
  return Relative(stored, rel);
}

// The umask is read once here and copied by each File, so extraction does not ask for it per
// member.
TargetDir::TargetDir(const std::string& hostDir) : umask_(CurrentUmask()), path_(hostDir) {
  root_ = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) ThrowSystemError("cannot open the target directory", hostDir);
}

TargetDir::~TargetDir() {
  for (const auto& [dir, fd] : open_) close(fd);
  if (root_ >= 0) close(root_);
}

// Returns a descriptor the caller must close and puts the last component in `leaf`. Without
// `create`, a missing level gives -1; a link or file in the way throws.
int TargetDir::OpenParent(const std::string& rel, bool create, std::string& leaf) const {
  constexpr size_t kMaxOpen = 256;  // directory handles kept, well below any descriptor limit
  size_t slash = rel.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : rel.substr(0, slash);
  if (!dir.empty()) {
    std::lock_guard<std::mutex> lock(openMu_);
    // For "a/b/c.txt" the key is "a/b". The caller gets a duplicate, so closing it leaves the
    // cached handle open.
    if (auto it = open_.find(dir); it != open_.end()) {
      leaf = rel.substr(slash + 1);
      return fcntl(it->second, F_DUPFD_CLOEXEC, 0);
    }
  }
  int fd = -1;  // the root until the first level is open
  size_t i = 0;
  while (true) {
    size_t j = rel.find('/', i);
    if (j == std::string::npos) {
      leaf = rel.substr(i);
      if (fd < 0) return dup(root_);
      std::lock_guard<std::mutex> lock(openMu_);
      // Checked again because the lock was released during the walk and another thread may have
      // added this directory. Once the cache is full, further directories are simply walked each
      // time.
      if (open_.size() < kMaxOpen && !open_.count(dir)) {
        int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (kept >= 0) open_.emplace(dir, kept);
      }
      return fd;
    }
    std::string comp = rel.substr(i, j - i);
    int at = fd >= 0 ? fd : root_;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // Most levels exist already (made for the member before): made only when missing.
    int next = openat(at, comp.c_str(), kFlags);
    if (next < 0 && errno == ENOENT && create) {
      // EEXIST means someone else made it in between; the openat below still insists on a real
      // directory.
      if (mkdirat(at, comp.c_str(), 0777) != 0 && errno != EEXIST) {
        if (fd >= 0) close(fd);
        ThrowSystemError("cannot create the directory", path_ + "/" + rel.substr(0, j));
      }
      next = openat(at, comp.c_str(), kFlags);
    }
    int e = errno;
    if (fd >= 0) close(fd);
    errno = e;
    if (next < 0) {
      if (!create && errno == ENOENT) return -1;
      if (errno == ELOOP || errno == ENOTDIR)
        throw ZipError(path_ + "/" + rel.substr(0, j) +
                       " is a link or a file, not a directory: nothing is written through it");
      ThrowSystemError("cannot open the directory", path_ + "/" + rel.substr(0, j));
    }
    fd = next;
    i = j + 1;
  }
}

// Gives 0 for nothing there, 1 for a regular file, and 2 for anything else, including a link or
// file where a parent directory should be. `mtime` is set only when the entry itself was found.
int TargetDir::Probe(const std::string& rel, time_t& mtime) const {
  std::string leaf;
  int fd;
  try {
    fd = OpenParent(rel, false, leaf);
  } catch (const ZipError&) {
    return 2;
  }
  if (fd < 0) return 0;
  struct stat st;
  int r = fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW);
  close(fd);
  if (r != 0) return 0;
  mtime = st.st_mtime;
  return S_ISREG(st.st_mode) ? 1 : 2;
}

void TargetDir::MakeDirs(const std::string& rel, bool whole) {
  std::string leaf;
  // The added slash makes the last component a directory too: "a/b/" creates both levels, "a/b"
  // only "a".
  int fd = OpenParent(whole ? rel + "/" : rel, true, leaf);
  close(fd);
}

void TargetDir::MakeLink(const std::string& rel, const std::string& linkTarget) {
  if (!LinkStaysInside(rel, linkTarget))
    throw ZipError("a link to " + linkTarget + " could lead out of the target directory: not extracted");
  std::string leaf;
  int fd = OpenParent(rel, true, leaf);
  // Made beside its place and renamed into it, so it replaces a file but never a directory.
  std::string temp = TempName("");
  if (symlinkat(linkTarget.c_str(), fd, temp.c_str()) != 0) {
    close(fd);
    ThrowSystemError("cannot create", path_ + "/" + rel);
  }
  if (renameat(fd, temp.c_str(), fd, leaf.c_str()) != 0) {
    int e = errno;
    unlinkat(fd, temp.c_str(), 0);
    close(fd);
    errno = e;
    ThrowSystemError("cannot create", path_ + "/" + rel);
  }
  close(fd);
}

TargetDir::File::File(TargetDir& dir, const std::string& rel, uint64_t sizeHint)
    : umask_(dir.umask_), display_(dir.path_ + "/" + rel) {
  dirfd_ = dir.OpenParent(rel, true, name_);
  struct stat st;
  // Found out before any data is written, since the final rename could not replace a directory.
  if (fstatat(dirfd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    close(dirfd_);
    // The destructor does not run when a constructor throws, so the handle is closed here by hand.
    dirfd_ = -1;
    throw ZipError(display_ + " is a directory: the member is not extracted");
  }
  // Created in the member's own directory, so the later link and rename stay on one file system.
  fd_ = openat(dirfd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    temp_ = TempName("");
    fd_ = openat(dirfd_, temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd_ < 0) {
    temp_.clear();
    close(dirfd_);
    dirfd_ = -1;
    ThrowSystemError("cannot create", display_);
  }
  // A member no larger than its hint fits the buffer and is written once, in Finish: a hint of
  // 1000 reserves 1001 bytes. Larger ones get 1 MiB.
  buffer_.reserve(size_t(std::min<uint64_t>(sizeHint + 1, 1 << 20)));
}

TargetDir::File::~File() {
  if (fd_ >= 0) close(fd_);
  // Needs `dirfd_`, which is therefore closed last. After a successful Finish `temp_` is empty and
  // nothing is removed.
  if (!temp_.empty()) unlinkat(dirfd_, temp_.c_str(), 0);
  if (dirfd_ >= 0) close(dirfd_);
}

void TargetDir::File::Write(const void* data, size_t size) {
  // What is buffered goes out before a large piece is written directly, which keeps the bytes in
  // order.
  if (buffer_.size() + size > buffer_.capacity()) {
    WriteAll(fd_, buffer_.data(), buffer_.size(), display_);
    buffer_.clear();
  }
  if (size >= buffer_.capacity()) WriteAll(fd_, static_cast<const char*>(data), size, display_);
  else buffer_.append(static_cast<const char*>(data), size);
}

void TargetDir::File::Finish(time_t mtime, uint32_t mode) {
  WriteAll(fd_, buffer_.data(), buffer_.size(), display_);
  buffer_.clear();
  // Permissions as stored within the user's umask, but never set-id or sticky bits from an archive.
  fchmod(fd_, mode_t(mode ? mode & 0777 : 0666) & ~umask_);
  // Set after the last write, which would otherwise move the modification time again.
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  futimens(fd_, times);
  if (temp_.empty()) {
    std::string temp = TempName("");
    if (!NameUnnamed(fd_, dirfd_, temp)) ThrowSystemError("cannot create", display_);
    // Recorded only once the name exists, so the destructor removes it if a later step fails.
    temp_ = temp;
  }
  int closed = close(fd_);
  // Cleared before the result is checked, so the destructor does not close the descriptor again.
  // close can still report a delayed write error, and the old file is then not replaced.
  fd_ = -1;
  if (closed != 0) ThrowSystemError("cannot write", display_);
  if (renameat(dirfd_, temp_.c_str(), dirfd_, name_.c_str()) != 0) ThrowSystemError("cannot create", display_);
  temp_.clear();
}

}  // namespace kxengine
