/*
 * Tells from the lock on `cmndargs` and its age whether a run is still going, and clears away a
 * file left behind. CommandFilePath gives the path to look at.
 */
#include "launcher/pending.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

std::string CommandFilePath(std::string_view tempDir) {
  std::string dos(tempDir);
  if (dos.empty() || (dos.back() != '\\' && dos.back() != '/')) dos += '\\';
  std::string host;
  if (!DosPathToHost(dos + "cmndargs", host)) return dos + "cmndargs";
  return host;
}

bool DosRunPending(std::string_view tempDir, std::chrono::milliseconds startGrace) {
  std::string path = CommandFilePath(tempDir);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing file means that the run is over; after other errors it counts as pending.
  if (fd < 0) return errno != ENOENT;
  bool pending = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat held, named;
    fstat(fd, &held);
    auto written = std::chrono::seconds(held.st_mtim.tv_sec) + std::chrono::nanoseconds(held.st_mtim.tv_nsec);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    if (now - written >= startGrace) {
      pending = false;
      // The name may by now belong to a newly written file, which must not be removed; device and
      // inode tell the two apart.
      if (stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
        unlink(path.c_str());
    }
    flock(fd, LOCK_UN);
  }
  close(fd);
  return pending;
}
