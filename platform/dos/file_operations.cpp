// Making and removing directories, deleting and renaming files, by DOS path.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"

namespace {

// Resolves a DOS path for an operation; sets errno the way DOS reports a bad path.
bool Host(const char* dos, KxDosPath& path) {
  if (dos && KxResolveDos(dos, path)) return true;
  errno = ENOENT;
  return false;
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
