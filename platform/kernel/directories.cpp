// Where the platform keeps its settings and where the program's files live.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/kernel/settings_directory.h"
#include "platform/kernel/text_out.h"

namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

// A base directory from an XDG variable, or its default under the home directory.
std::string XdgDir(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  if (v && v[0] == '/') return v;
  return Home() + "/" + fallback;
}

void MakeDirectories(const std::string& path, mode_t mode) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), mode);
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An installed program directory the user cannot write is mirrored by links in a per-user one, so
// the settings file and the temporary directory beside the program always have a writable home.
std::string PerUserProgramDirectory(const std::string& installed) {
  std::string dir = XdgDir("XDG_DATA_HOME", ".local/share") + "/kestrix";
  MakeDirectories(dir, 0700);
  if (DIR* d = opendir(installed.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string link = dir + "/" + name;
      struct stat st;
      if (lstat(link.c_str(), &st) != 0) symlink((installed + "/" + name).c_str(), link.c_str());
    }
    closedir(d);
  }
  return dir;
}

}  // namespace

std::string KxSettingsDirectoryName() {
  const char* windir = std::getenv("KX_WINDIR");
  std::string dir = windir && *windir ? std::string(windir) : XdgDir("XDG_CONFIG_HOME", ".config") + "/kestrix";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string KxSettingsDirectory() {
  std::string dir = KxSettingsDirectoryName();
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) MakeDirectories(dir, 0700);
  return dir;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  return KxCopyOutOrNeed(HostPathToDos(KxSettingsDirectory()), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return GetWindowsDirectory(buffer, size); }

std::string KxProgramDirectory() {
  static std::once_flag once;
  static std::string dir;
  std::call_once(once, [] {
    std::string installed = DirName(ExecutablePath());
    dir = access(installed.c_str(), W_OK) == 0 ? installed : PerUserProgramDirectory(installed);
  });
  return dir;
}

std::string KxProgramPath() {
  std::string exe = ExecutablePath();
  return KxProgramDirectory() + "/" + exe.substr(exe.rfind('/') + 1);
}
