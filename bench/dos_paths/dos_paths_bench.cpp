// Times DosPathToHost for upper-cased DOS paths of every file in one directory of mixed-case names,
// the way a directory listing looks each of its files up, and the same for paths that name no file.
// Usage: bench_dos_paths WORK_DIR [FILES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [FILES]\n", argv[0]);
    return 2;
  }
  fs::path dir = fs::path(argv[1]) / "Mixed Case Dir";
  int files = argc > 2 ? std::atoi(argv[2]) : 5000;
  fs::remove_all(argv[1]);
  fs::create_directories(dir);
  setenv("KX_WINDIR", (fs::path(argv[1]) / "windir").c_str(), 1);
  std::vector<std::string> upper, missing;
  for (int i = 0; i < files; ++i) {
    std::string name = "File_" + std::to_string(i) + ".Txt";
    std::ofstream(dir / name) << i;
    std::string dos = HostPathToDos((dir / name).string());
    for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper.push_back(dos);
    missing.push_back(dos + ".NEW");
  }
  auto time = [](const std::vector<std::string>& paths, const char* what) {
    std::string host;
    size_t found = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& p : paths)
      if (DosPathToHost(p, host) && fs::path(host).filename().string()[0] == 'F') ++found;
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %6zu paths  %9.1f us each  (%zu resolved to a file name)\n", what, paths.size(),
                us / double(paths.size()), found);
  };
  std::printf("directory of %d files\n", files);
  time(upper, "upper-cased names of existing files");
  time(upper, "the same again");
  time(std::vector<std::string>(missing.begin(), missing.begin() + std::min<size_t>(missing.size(), 200)),
       "names that do not exist (200)");
  // Once the directory has stood still a moment, its remembered listing answers for absent names.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  time(missing, "the same in a settled directory");
  fs::remove_all(argv[1]);
  return 0;
}
