// Arbitrary engine command texts: splitting and parsing must end cleanly, whatever they hold.
#include <cstdint>
#include <string>
#include <string_view>

#include "engines/commands/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> items = kxengine::SplitCommandText(text);
  kxengine::ZipCommand zip;
  kxengine::UnzipCommand unzip;
  std::string error;
  bool a = kxengine::ParseZipCommand(items, zip, error);
  bool b = kxengine::ParseUnzipCommand(items, unzip, error);
  return a && b && zip.archive.empty() ? 1 : 0;
}
