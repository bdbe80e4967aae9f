// DOS paths of any text: a path on a drive never names a host file outside that drive's directory,
// and the DOS spelling of what it names leads back to the same host path.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"

namespace {

const std::string& Tree() {
  static std::string tree = [] {
    char tmpl[] = "/tmp/kxpathfuzzXXXXXX";
    std::string root = mkdtemp(tmpl);
    std::string t = root + "/tree";
    std::filesystem::create_directories(t + "/Mixed/SubDir");
    std::filesystem::create_directories(t + "/UPPER/lower");
    std::ofstream(t + "/Mixed/ReadMe.Txt") << "x";
    std::filesystem::create_directories(root + "/windir");
    std::ofstream(root + "/windir/PLATFORM.INI") << "[Drives]\nT=" << t << "\n";
    setenv("KX_WINDIR", (root + "/windir").c_str(), 1);
    _chdrive(20);
    _chdir("T:\\Mixed");
    return t;
  }();
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& tree = Tree();
  std::string dos(reinterpret_cast<const char*>(data), size);
  if (dos.find('\0') != std::string::npos) return 0;
  std::string host;
  if (!DosPathToHost(dos, host)) return 0;
  // T: is the only drive: whatever resolves lies inside it.
  if (host != tree && host.compare(0, tree.size() + 1, tree + "/") != 0) abort();
  std::string again;
  if (!DosPathToHost(HostPathToDos(host), again) || again != host) abort();
  return 0;
}
