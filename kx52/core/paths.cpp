#include "kx52/core/paths.h"

#include <array>

#include "kx52/core/records.h"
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
