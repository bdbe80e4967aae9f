// Times reading every key of a 40-section settings file one call at a time, as start-up does, and
// writing keys one call at a time, as saving the open windows at exit does.
// Usage: bench_profiles WORK_DIR
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR\n", argv[0]);
    return 2;
  }
  fs::remove_all(argv[1]);
  fs::create_directories(argv[1]);
  setenv("KX_WINDIR", argv[1], 1);
  {
    std::ofstream f(fs::path(argv[1]) / "kx52.ini");
    for (int s = 0; s < 40; ++s) {
      f << "; section " << s << "\n[Section" << s << "]\n";
      for (int k = 0; k < 10; ++k) f << "Key" << k << "=Value " << s << "/" << k << "\n";
    }
  }
  using Clock = std::chrono::steady_clock;
  auto report = [](const char* what, int n, Clock::time_point start) {
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::printf("%-40s %5d calls  %9.1f us each\n", what, n, us / n);
  };
  char buf[256];
  auto start = Clock::now();
  for (int i = 0; i < 400; ++i)
    GetPrivateProfileString(("Section" + std::to_string(i / 10)).c_str(), ("Key" + std::to_string(i % 10)).c_str(), "",
                            buf, sizeof buf, "kx52.ini");
  report("read a key (440-line file)", 400, start);
  start = Clock::now();
  for (int i = 0; i < 320; ++i)
    WritePrivateProfileString(("Window" + std::to_string(i / 10 + 1)).c_str(), ("Key" + std::to_string(i % 10)).c_str(),
                              "C:\\WORK\\ARCHIVE.ZIP", "kx52.ini");
  report("write a key (32 window sections)", 320, start);
  fs::remove_all(argv[1]);
  return 0;
}
