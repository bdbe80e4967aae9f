#include "kx52/drivers/temp_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kx52/core/records.h"
#include "platform/dos.h"

namespace {

constexpr int kMostCopies = 16;
constexpr char kLockName[] = "kx5lock";

// The lock of the directory this copy took; held until the program ends.
int heldLock = -1;

// The directory at the host path made or found, a real directory of this user set to 0700, and
// locked for this copy.
bool TakeDirectory(const std::string& host) {
  if (mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int dir = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  struct stat st;
  bool ours = fstat(dir, &st) == 0 && st.st_uid == geteuid() && fchmod(dir, 0700) == 0;
  int lock = ours ? openat(dir, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  close(dir);
  if (lock < 0) return false;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return false;
  }
  if (heldLock >= 0) close(heldLock);
  heldLock = lock;
  return true;
}

}  // namespace

bool PrepareTempDirectory(std::string_view programDirectory) {
  std::string base = std::string(programDirectory) + "\\KX5TEMP";
  SetField(Paths.tempDirectory, base);
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    std::string dos = copy == 1 ? base : base + "." + std::to_string(copy);
    std::string host;
    if (DosPathToHost(dos, host) && TakeDirectory(host)) {
      SetField(Paths.tempDirectory, dos);
      return true;
    }
  }
  return false;
}
