/*
 * Replaces a file by building its successor under a temporary name in the same directory, so that
 * one rename swaps old for new. KxWriteFileAtomically follows a link and picks the mode,
 * KxReplaceFile fills the temporary file and KxRenameOver finishes it; a failure after its
 * creation removes it and keeps errno. KxCreateBeside and KxRenameOver also serve callers who fill
 * the file themselves between the two calls.
 */
#include "platform/kernel/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a write should replace: the target of a link, so the link itself survives.
std::string Target(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

// Read without changing it: umask() would briefly clear it for every other thread.
mode_t ProcessUmask() {
  std::string status;
  if (KxReadWholeFile("/proc/self/status", status)) {
    size_t at = status.find("Umask:");
    // Six is the length of "Umask:"; strtoul skips the blank after it and reads the digits as
    // octal.
    if (at != std::string::npos) return static_cast<mode_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
  }
  return 022;
}

}  // namespace

int KxCreateBeside(const std::string& hostPath, std::string& temp) {
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  // The temporary name must fit where the longest name does.
  constexpr size_t kMostBase = NAME_MAX - sizeof ".XXXXXX";
  // NAME_MAX of 255 less the 8 bytes of ".XXXXXX" with its terminator leaves 247, so dot, base and
  // suffix come to at most 255. /a/b.ini gives /a/.b.ini.XXXXXX, whose X's mkostemp overwrites in
  // place.
  temp = dir + (dir == "/" ? "" : "/") + "." + base.substr(0, kMostBase) + ".XXXXXX";
  return mkostemp(temp.data(), O_CLOEXEC);
}

bool KxRenameOver(int fd, const std::string& temp, const std::string& hostPath, mode_t mode, bool durable) {
  bool ok = fchmod(fd, mode) == 0 && (!durable || fsync(fd) == 0);
  // The descriptor is closed on every path, and an error reported only at close still stops the
  // rename.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), hostPath.c_str()) == 0;
  // The directory is not flushed: the rename is atomic without that.
  if (!ok) {
    int error = errno;
    unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

mode_t KxReplacementMode(const std::string& hostPath) {
  struct stat old;
  // With a umask of 022 a new file's 0666 becomes 0644.
  return lstat(hostPath.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0666 & ~ProcessUmask();
}

bool KxReplaceFile(const std::string& hostPath, std::string_view data, mode_t mode, bool durable) {
  std::string temp;
  int fd = KxCreateBeside(hostPath, temp);
  if (fd < 0) return false;
  if (!WriteAll(fd, data)) {
    int error = errno;
    close(fd);
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  return KxRenameOver(fd, temp, hostPath, mode, durable);
}

bool KxWriteFileAtomically(const std::string& hostPath, std::string_view data, bool durable) {
  std::string target = Target(hostPath);
  return KxReplaceFile(target, data, KxReplacementMode(target), durable);
}

bool KxReadWholeFile(const std::string& hostPath, std::string& data) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  data.clear();
  char chunk[65536];
  // Reading to the end instead of asking for the size also works for /proc files, which report a
  // size of 0.
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    data.append(chunk, static_cast<size_t>(n));
  }
}
