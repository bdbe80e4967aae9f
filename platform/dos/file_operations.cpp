// Making and removing directories, deleting and renaming files, by DOS path.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"

namespace {

// Resolves a DOS path for an operation; sets errno the way DOS reports a bad path.
bool Host(const char* dos, KxDosPath& path) {
  if (dos && KxResolveDos(dos, path)) return true;
  errno = ENOENT;
  return false;
}

// Empties the directory open as `dir`, which is on device `device`. Stops at the first failure.
int RemoveInside(int dir, dev_t device) {
  int listing = dup(dir);
  DIR* d = listing < 0 ? nullptr : fdopendir(listing);
  if (!d) {
    if (listing >= 0) close(listing);
    return -1;
  }
  // Read whole before anything is removed, so removal cannot disturb the reading.
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone by itself
      return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) return -1;
      continue;
    }
    if (st.st_dev != device) {
      errno = EXDEV;
      return -1;
    }
    int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return -1;
    // What was opened is checked again: the entry may have changed since it was looked at.
    struct stat opened{};
    bool same = fstat(sub, &opened) == 0 && opened.st_dev == device && opened.st_ino == st.st_ino;
    if (!same) errno = opened.st_dev != device ? EXDEV : EAGAIN;
    int result = same ? RemoveInside(sub, device) : -1;
    int saved = errno;
    close(sub);
    errno = saved;
    if (result != 0 || unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) return -1;
  }
  return 0;
}

}  // namespace

int _mkdir(const char* path) {
  KxDosPath p;
  return Host(path, p) && mkdir(p.host.c_str(), 0777) == 0 ? 0 : -1;
}

int _rmdir(const char* path) {
  KxDosPath p;
  if (!Host(path, p)) return -1;
  // The root of a drive is never removed, nor the directory a drive stands in.
  if (p.parts.empty()) {
    errno = EACCES;
    return -1;
  }
  return rmdir(p.host.c_str()) == 0 ? 0 : -1;
}

int _unlink(const char* path) {
  KxDosPath p;
  if (!Host(path, p)) return -1;
  struct stat st;
  if (lstat(p.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EACCES;
    return -1;
  }
  return unlink(p.host.c_str()) == 0 ? 0 : -1;
}

int _rename(const char* oldPath, const char* newPath) {
  KxDosPath from, to;
  if (!Host(oldPath, from) || !Host(newPath, to)) return -1;
  if (from.letter != to.letter) {
    errno = EXDEV;
    return -1;
  }
  if (from.parts.empty()) {
    errno = EACCES;
    return -1;
  }
  // The same file under another case: the name takes the spelling given.
  if (from.host == to.host) {
    std::string given(newPath);
    given = given.substr(given.find_last_of("\\/:") + 1);
    if (given.empty() || given == "." || given == "..") return 0;
    std::string target = to.host.substr(0, to.host.rfind('/') + 1) + given;
    return target == from.host || rename(from.host.c_str(), target.c_str()) == 0 ? 0 : -1;
  }
  // Never replace an existing file: the kernel refuses atomically where it can.
  if (renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;
  if (lstat(to.host.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.host.c_str(), to.host.c_str()) == 0 ? 0 : -1;
}

int KxRemoveTree(const char* path) {
  KxDosPath p;
  if (!Host(path, p)) return -1;
  if (p.parts.empty()) {
    errno = EACCES;
    return -1;
  }
  struct stat st;
  if (lstat(p.host.c_str(), &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) return unlink(p.host.c_str()) == 0 ? 0 : -1;
  int top = open(p.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) return -1;
  int result = fstat(top, &st) == 0 ? RemoveInside(top, st.st_dev) : -1;
  int saved = errno;
  close(top);
  if (result != 0) {
    errno = saved;
    return -1;
  }
  return rmdir(p.host.c_str()) == 0 ? 0 : -1;
}

int KxCopyFileFacts(const char* from, const char* to) {
  KxDosPath source, target;
  if (!Host(from, source) || !Host(to, target)) return -1;
  struct stat st, other;
  if (lstat(source.host.c_str(), &st) != 0 || lstat(target.host.c_str(), &other) != 0) return -1;
  if (S_ISLNK(st.st_mode) || S_ISLNK(other.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  // Neither call follows a link that appears at the name meanwhile.
  if (fchmodat(AT_FDCWD, target.host.c_str(), st.st_mode & 0777, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return utimensat(AT_FDCWD, target.host.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -1;
}
