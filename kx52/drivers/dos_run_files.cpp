#include "kx52/drivers/dos_run_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/kernel/atomic_file.h"

namespace {

std::string TempFilePath(std::string_view tempDir, const char* name) {
  if (!tempDir.empty() && tempDir[0] == '/') {  // a host path, as a host program gets its arguments
    std::string host(tempDir);
    if (host.back() != '/') host += '/';
    return host + name;
  }
  std::string dos(tempDir);
  if (dos.empty() || (dos.back() != '\\' && dos.back() != '/')) dos += '\\';
  std::string host;
  if (!DosPathToHost(dos + name, host)) return dos + name;
  return host;
}

constexpr char kStatusFile[] = "kx5status";

}  // namespace

std::string CommandFilePath(std::string_view tempDir) { return TempFilePath(tempDir, "cmndargs"); }

void WriteRunStatus(std::string_view tempDir, int status) {
  KxReplaceFile(TempFilePath(tempDir, kStatusFile), std::to_string(status), 0600, false);
}

std::optional<int> TakeRunStatus(std::string_view tempDir) {
  std::string path = TempFilePath(tempDir, kStatusFile);
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[16] = {};
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  unlink(path.c_str());
  if (n <= 0) return std::nullopt;
  char* end = nullptr;
  long status = strtol(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return static_cast<int>(status);
}

void ClearRunStatus(std::string_view tempDir) { unlink(TempFilePath(tempDir, kStatusFile).c_str()); }

bool DosRunPending(std::string_view tempDir, std::chrono::milliseconds startGrace) {
  std::string path = CommandFilePath(tempDir);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  bool pending = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat held, named;
    fstat(fd, &held);
    auto written = std::chrono::seconds(held.st_mtim.tv_sec) + std::chrono::nanoseconds(held.st_mtim.tv_nsec);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    if (now - written >= startGrace) {
      pending = false;
      if (stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
        unlink(path.c_str());
    }
    flock(fd, LOCK_UN);
  }
  close(fd);
  return pending;
}
