#include "kx52/core/paths.h"

#include <array>
#include <cctype>
#include <cstring>

#include "kx52/core/records.h"
#include "platform/dos.h"
#include "platform/kernel.h"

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
  std::array<char, kPathField> copy{};
  SetField(copy, directory);
  return _chdir(copy.data()) == 0 ? 0 : -1;
}

std::string DirectoryPart(std::string_view name, bool keepSeparator) {
  size_t slash = name.find_last_of('\\');
  if (slash == std::string_view::npos) return "";
  std::string directory(name.substr(0, keepSeparator ? slash + 1 : slash));
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return directory;
}

void EnterDirectoryOf(std::string_view name, bool keepSeparator) {
  std::string directory = DirectoryPart(name, keepSeparator);
  if (!directory.empty()) ChangeToDirectory(directory.data());
}
