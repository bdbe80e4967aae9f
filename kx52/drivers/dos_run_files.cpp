#include "kx52/drivers/dos_run_files.h"

#include <fcntl.h>
#include <signal.h>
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
constexpr char kOwnerFile[] = "kx5owner";

// Writes `text` to the temp directory's file `name` whole or not at all, replacing a link there.
void WriteWhole(std::string_view tempDir, const char* name, const std::string& text) {
  KxReplaceFile(TempFilePath(tempDir, name), text, 0600, false);
}

// The temp directory's file `name`, at most `size` - 1 bytes; empty when it cannot be read.
std::string ReadSmall(std::string_view tempDir, const char* name, size_t size) {
  int fd = open(TempFilePath(tempDir, name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(size - 1, '\0');
  ssize_t n = read(fd, text.data(), text.size());
  close(fd);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

}  // namespace

std::string CommandFilePath(std::string_view tempDir) { return TempFilePath(tempDir, "cmndargs"); }

std::string RunFileIdentity(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

void WriteRunStatus(std::string_view tempDir, int status) { WriteWhole(tempDir, kStatusFile, std::to_string(status)); }

void WriteRunOwner(std::string_view tempDir, const std::string& identity) {
  WriteWhole(tempDir, kOwnerFile, std::to_string(getpid()) + " " + identity);
}

void RemoveRunOwner(std::string_view tempDir) { unlink(TempFilePath(tempDir, kOwnerFile).c_str()); }

bool StopDosRun(std::string_view tempDir) {
  std::string path = CommandFilePath(tempDir);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // the run is over
  struct stat held;
  bool stopped = false;
  if (fstat(fd, &held) != 0) {
    stopped = true;
  } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // No launcher holds it yet: withdrawn, the launcher finds it unlinked and runs nothing.
    struct stat named;
    if (stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
      unlink(path.c_str());
    flock(fd, LOCK_UN);
    stopped = true;
  } else {
    // Only the launcher that holds this very `cmndargs` is signalled, never a process named by an
    // owner file left from another run.
    std::string owner = ReadSmall(tempDir, kOwnerFile, 64);
    size_t blank = owner.find(' ');
    char* end = nullptr;
    long pid = blank == std::string::npos ? 0 : strtol(owner.c_str(), &end, 10);
    if (pid > 1 && end == owner.c_str() + blank && owner.substr(blank + 1) == RunFileIdentity(held))
      stopped = kill(static_cast<pid_t>(pid), SIGTERM) == 0;
  }
  close(fd);
  return stopped;
}

std::optional<int> TakeRunStatus(std::string_view tempDir) {
  std::string text = ReadSmall(tempDir, kStatusFile, 16);
  unlink(TempFilePath(tempDir, kStatusFile).c_str());
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long status = strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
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
