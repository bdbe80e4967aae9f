#include "kx52/core/paths.h"

#include <array>
#include <cctype>
#include <cstring>

#include "kx52/core/records.h"
#include "platform/dos.h"
#include "platform/kernel.h"

namespace {

// The longest current directory the host can name.
constexpr int kLongestPath = 4096;

}  // namespace

std::string ProgramFilePath(std::string_view fileName) {
  std::array<char, kPathField> module{};
  GetModuleFileName(0, module.data(), kPathChars + 1);
  std::string path(FieldText(module));
  size_t separator = path.find_last_of("\\:");
  path.resize(separator == std::string::npos ? 0 : separator + 1);
  if (path.size() + fileName.size() > static_cast<size_t>(kPathChars)) return path + "?";
  return path.append(fileName);
}

int ChangeToDirectory(char* path) {
  for (char* c = path; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  const char* directory = path;
  if (const char* colon = std::strchr(path, ':')) {
    if (colon > path) {
      int drive = colon[-1] - 'A' + 1;
      if (drive != _getdrive()) _chdrive(drive);
      if (drive != _getdrive()) return -1;
    }
    directory = colon[1] ? colon + 1 : "\\";
  }
  // The whole path or nothing: a path cut to fit could name another directory.
  return _chdir(directory) == 0 ? 0 : -1;
}

std::string AbsoluteDosPath(std::string_view path, std::string_view base) {
  if (path.size() >= 2 && path[1] == ':') return std::string(path);
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return std::string(base.substr(0, 2)).append(path);
  std::string joined(base);
  if (!joined.empty() && joined.back() != '\\') joined += '\\';
  return joined.append(path);
}

std::string CurrentDirectory() {
  std::array<char, kLongestPath> buffer{};
  return _getcwd(buffer.data(), kLongestPath) ? std::string(FieldText(buffer)) : std::string();
}
