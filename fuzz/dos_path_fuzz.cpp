// DOS paths of any text: a path on a drive never names a host file outside that drive's directory,
// and the DOS spelling of what it names leads back to the same host path.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch_dir.h"
#include "platform/dos.h"

namespace {

const std::string& Tree() {
  static std::string tree = [] {
    std::string root = ScratchDir();
    std::string t = root + "/tree";
    std::filesystem::create_directories(t + "/Mixed/SubDir");
    std::filesystem::create_directories(t + "/UPPER/lower");
    std::ofstream(t + "/Mixed/ReadMe.Txt") << "x";
    std::filesystem::create_directories(root + "/windir");
    std::ofstream(root + "/windir/PLATFORM.INI") << "[Drives]\nT=" << t << "\n";
    setenv("KX_WINDIR", (root + "/windir").c_str(), 1);
    // The DOS current directory is the platform's own; the process keeps its working directory,
    // where the fuzzer writes what it finds.
    std::filesystem::path here = std::filesystem::current_path();
    _chdrive(20);
    _chdir("T:\\Mixed");
    std::filesystem::current_path(here);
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
