/*
 * Opens a file only its user can read, writes text to a descriptor in full, and blocks the calling
 * thread for a pause.
 */
#include "kx52/drivers/engine_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "platform/testing.h"

int CreatePrivateFile(std::string_view dosPath) {
  std::string host;
  if (!DosPathToHost(dosPath, host)) return -1;
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  // A file that was there already keeps its mode through O_CREAT: it is made private first.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || fchmod(fd, 0600) != 0) {
    close(fd);
    return -1;
  }
  // The caller owns the descriptor and must close it.
  return fd;
}

bool WriteWhole(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After 4 of 10 bytes, the next write starts at offset 4 and asks for 6.
    done += static_cast<size_t>(n);
  }
  return true;
}

void PauseMilliseconds(DWORD ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The sleep is real even when headless; the test clock then advances as well.
  if (KxTestIsHeadless()) KxTestAdvanceClock(ms);
}
