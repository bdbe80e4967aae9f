// Private profile files of any content: every section and key reads back, a write reads back what it
// wrote, and no comment line is lost by it.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "platform/dos.h"
#include "platform/kernel.h"

namespace {

std::string Dir() {
  static std::string dir = [] {
    std::string d = ScratchDir();
    setenv("KX_WINDIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}

std::vector<std::string> Names(const char* section, const std::string& file) {
  static char buf[1 << 16];
  int n = GetPrivateProfileString(section, nullptr, "", buf, sizeof buf, file.c_str());
  std::vector<std::string> names;
  for (const char* p = buf; p < buf + n && *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

std::vector<std::string> Comments(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  // A file of mixed line ends is written with the first line's: compare the lines without them.
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') out.push_back(line);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string host = Dir() + "/fuzz.ini";
  std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
  std::string file = HostPathToDos(host);
  char value[512];
  std::vector<std::string> sections = Names(nullptr, file);
  for (const std::string& s : sections) {
    for (const std::string& k : Names(s.c_str(), file)) {
      GetPrivateProfileString(s.c_str(), k.c_str(), "", value, sizeof value, file.c_str());
      GetPrivateProfileInt(s.c_str(), k.c_str(), 0, file.c_str());
    }
  }
  const char* section = sections.empty() ? "Fuzz" : sections.front().c_str();
  if (WritePrivateProfileString(section, "FuzzKey", "v123", file.c_str())) {
    GetPrivateProfileString(section, "fuzzkey", "", value, sizeof value, file.c_str());
    if (std::strcmp(value, "v123") != 0) abort();
    std::ifstream in(host, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> before = Comments(text), now = Comments(after);
    // Every comment line of the file is still there after the write.
    for (const std::string& c : before)
      if (std::find(now.begin(), now.end(), c) == now.end()) abort();
  }
  WritePrivateProfileString(section, "FuzzKey", nullptr, file.c_str());
  return 0;
}
