/*
 * Finds, builds and tests DOS paths and moves the process between drives and directories. Several
 * functions build on one another: ProgramFilePath starts from ProgramPath, and EnterDirectoryOf
 * passes DirectoryPart's result to ChangeToDirectory. The current drive and directory are state of
 * the whole process, so a change here affects later relative paths everywhere. Reads of unknown
 * length retry with a larger buffer rather than return a cut name.
 */
#include "kx52/core/paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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
  // The colon counts as a separator too, so "C:KX.EXE" keeps "C:"; a path with neither separator
  // leaves only the file name.
  size_t separator = path.find_last_of("\\:");
  path.resize(separator == std::string::npos ? 0 : separator + 1);
  return path.append(fileName);
}

int ChangeToDirectory(const char* path) {
  const char* directory = path;
  // Names keep their case: on a case-sensitive disk an upper-cased path can name another directory.
  if (const char* colon = std::strchr(path, ':')) {
    if (colon > path) {
      // Drives are numbered from 1: 'c' becomes 'C' - 'A' + 1 = 3.
      int drive = std::toupper(static_cast<unsigned char>(colon[-1])) - 'A' + 1;
      if (drive != _getdrive()) _chdrive(drive);
      // Asking for the drive again shows whether the switch worked, before any directory is
      // changed.
      if (drive != _getdrive()) return -1;
    }
    directory = colon[1] ? colon + 1 : "\\";
  }
  // The whole path or nothing: a path cut to fit could name another directory.
  return _chdir(directory) == 0 ? 0 : -1;
}

std::string CurrentDosDirectory(char letter) {
  int drive = letter ? std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1 : 0;
  for (std::vector<char> buffer(PATH_MAX + 4);; buffer.resize(buffer.size() * 2)) {
    if (_getdcwd(drive, buffer.data(), static_cast<int>(buffer.size()))) return buffer.data();
    if (errno != ERANGE) return {};
  }
}

std::string ExactDosPath(std::string_view path) {
  std::string host;
  if (path.empty() || !DosPathToHost(path, host)) return std::string(path);
  std::string exact = HostPathToDos(host);
  return exact.empty() ? std::string(path) : exact;
}

unsigned DriveConnection(char letter, std::string& remote) {
  const char local[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), ':', 0};
  for (UINT size = 128;;) {
    remote.assign(size, '\0');
    const UINT given = size;
    const UINT answer = WNetGetConnection(local, remote.data(), &size);
    if (answer == WN_MORE_DATA) {
      // Doubling at least, from 128 to 256, keeps the loop moving even if the platform leaves the
      // size unchanged.
      size = std::max(size, given * 2);
      continue;
    }
    remote.resize(answer == WN_SUCCESS ? std::strlen(remote.c_str()) : 0);
    return answer;
  }
}

bool IsExistingFile(std::string_view dosPath) {
  unsigned attributes = 0;
  std::string path(dosPath);
  return _dos_getfileattr(path.c_str(), &attributes) == 0 && !(attributes & _A_SUBDIR);
}

bool IsExistingDirectory(std::string_view dosPath) {
  unsigned attributes = 0;
  std::string path(dosPath);
  return _dos_getfileattr(path.c_str(), &attributes) == 0 && (attributes & _A_SUBDIR);
}

std::string DirectoryPart(std::string_view name, bool keepSeparator) {
  size_t slash = name.find_last_of('\\');
  if (slash == std::string_view::npos) return "";
  std::string directory(name.substr(0, keepSeparator ? slash + 1 : slash));
  // Without its separator "C:\A.ZIP" gives "C:", which in DOS means that drive's current
  // directory, so the root's backslash is put back.
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return directory;
}

void EnterDirectoryOf(std::string_view name, bool keepSeparator) {
  std::string directory = DirectoryPart(name, keepSeparator);
  if (!directory.empty()) ChangeToDirectory(directory.data());
}

std::string AbsoluteDosPath(std::string_view path, std::string_view base) {
  if (path.size() >= 2 && path[1] == ':') return std::string(path);
  // The first two characters of base are its drive: "\X" against "C:\DIR" gives "C:\X".
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return std::string(base.substr(0, 2)).append(path);
  std::string joined(base);
  if (!joined.empty() && joined.back() != '\\') joined += '\\';
  return joined.append(path);
}

