#include "kx52/core/paths.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/kernel.h"

std::string ProgramPath() {
  std::vector<char> module(PATH_MAX + 1, '\0');
  GetModuleFileName(0, module.data(), static_cast<int>(module.size()));
  return module.data();
}

std::string ProgramFilePath(std::string_view fileName) {
  std::string path = ProgramPath();
  size_t separator = path.find_last_of("\\:");
  path.resize(separator == std::string::npos ? 0 : separator + 1);
  return path.append(fileName);
}

int ChangeToDirectory(const char* path) {
  const char* directory = path;
  // Names keep their case: on a case-sensitive disk an upper-cased path can name another directory.
  if (const char* colon = std::strchr(path, ':')) {
    if (colon > path) {
      int drive = std::toupper(static_cast<unsigned char>(colon[-1])) - 'A' + 1;
      if (drive != _getdrive()) _chdrive(drive);
      if (drive != _getdrive()) return -1;
    }
    directory = colon[1] ? colon + 1 : "\\";
  }
  return _chdir(directory) == 0 ? 0 : -1;
}

std::string CurrentDosDirectory() {
  std::vector<char> buffer(PATH_MAX + 4);
  return _getcwd(buffer.data(), static_cast<int>(buffer.size())) ? std::string(buffer.data()) : std::string();
}

std::string ExactDosPath(std::string_view path) {
  std::string host;
  if (path.empty() || !DosPathToHost(path, host)) return std::string(path);
  std::string exact = HostPathToDos(host);
  return exact.empty() ? std::string(path) : exact;
}
