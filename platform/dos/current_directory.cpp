// The current drive and each drive's current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"
#include "platform/kernel/text_out.h"

namespace {

// Keeps a current drive and a current directory for each drive, as DOS does, over the host
// process's single working directory. The state is filled from that working directory on first
// use, and one mutex guards it. Functions that change it resolve and check the path first, take
// the lock, and record the new place only after a needed chdir has worked. The lock is not
// recursive, so code holding it must call Drive and Parts, not KxCurrentDrive or KxCurrentParts.
class Current {
 public:
  static Current& Get() {
    static Current c;
    return c;
  }
  std::mutex lock;

  // Begins where the host process stands, so relative paths on the first drive mean what they did.
  void Start() {
    if (drive_) return;
    char cwd[PATH_MAX];
    std::string dos = getcwd(cwd, sizeof cwd) ? HostPathToDos(cwd) : "";
    if (dos.size() < 3) {
      std::vector<KxDrive> drives = KxDrives();
      drive_ = drives.empty() ? 'C' : drives.front().letter;
      return;
    }
    drive_ = dos[0];
    std::vector<std::string>& parts = dirs_[drive_];
    size_t i = 3;
    while (i < dos.size()) {
      size_t j = dos.find('\\', i);
      if (j == std::string::npos) j = dos.size();
      parts.push_back(dos.substr(i, j - i));
      i = j + 1;
    }
  }
  char Drive() {
    Start();
    return drive_;
  }
  void SetDrive(char d) { drive_ = d; }
  // The reference points into the shared map, so use it only under the lock. A drive not seen
  // before gets an empty list, its root.
  std::vector<std::string>& Parts(char letter) {
    Start();
    return dirs_[letter];
  }

 private:
  char drive_ = 0;
  std::map<char, std::vector<std::string>> dirs_;
};

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Text(char letter, const std::vector<std::string>& parts) {
  std::string dos = std::string(1, letter) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) dos += (i ? "\\" : "") + parts[i];
  return dos;
}

}  // namespace

char KxCurrentDrive() {
  Current& c = Current::Get();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.Drive();
}

std::vector<std::string> KxCurrentParts(char letter) {
  Current& c = Current::Get();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.Parts(letter);
}

int _getdrive() { return KxCurrentDrive() - 'A' + 1; }

int _chdrive(int drive) {
  if (drive < 1 || drive > 26) return -1;
  char letter = static_cast<char>('A' + drive - 1);
  // A share that does not answer is a drive that is not ready, not one to wait for.
  if (!KxDriveAnswers(letter)) return -1;
  KxDosPath path;
  // The drive's own current directory, or its root when that directory has gone.
  if (!KxResolveDos(std::string(1, letter) + ":", path)) return -1;
  if (!IsDirectory(path.host)) {
    if (!KxResolveDos(std::string(1, letter) + ":\\", path) || !IsDirectory(path.host)) return -1;
  }
  // Done before the table is touched, so a failure leaves the recorded drive and directory as they
  // were.
  if (chdir(path.host.c_str()) != 0) return -1;
  Current& c = Current::Get();
  std::lock_guard<std::mutex> guard(c.lock);
  c.SetDrive(letter);
  c.Parts(letter) = path.parts;
  return 0;
}

char* _getdcwd(int drive, char* buffer, int size) {
  char letter = drive == 0 ? KxCurrentDrive() : static_cast<char>('A' + drive - 1);
  std::string root;
  // Drive 0 is the current one and 1 is A:. The range test comes first, so a letter made from a
  // bad number is never looked up.
  if (drive < 0 || drive > 26 || !KxDriveRoot(letter, root)) {
    errno = EACCES;
    return nullptr;
  }
  std::string text = Text(letter, KxCurrentParts(letter));
  // The terminator needs room too: C:\home has 7 characters and needs a size of 8. No buffer is
  // allocated for a null one.
  if (!buffer || static_cast<int>(text.size()) + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  KxCopyOut(text, buffer, size);
  return buffer;
}

char* _getcwd(char* buffer, int size) { return _getdcwd(0, buffer, size); }

int _chdir(const char* path) {
  KxDosPath resolved;
  if (!path || !KxResolveDos(path, resolved) || !IsDirectory(resolved.host)) {
    errno = ENOENT;
    return -1;
  }
  Current& c = Current::Get();
  std::lock_guard<std::mutex> guard(c.lock);
  // The host directory follows only the current drive. A new directory on another drive is just
  // recorded, and _chdrive moves there later.
  if (resolved.letter == c.Drive() && chdir(resolved.host.c_str()) != 0) return -1;
  c.Parts(resolved.letter) = resolved.parts;
  return 0;
}
