// Times copying a directory of big and small files (1 GiB unless told) through the program's Copy
// (TransferDiskFiles, as a drop between directory panes runs it), without and with a progress
// window whose messages are taken between reads, beside `cp -r` of the same directory. Every round
// copies into a new directory; the medians of the rounds are shown. The copies are checked against
// the source, so a fast copy that is wrong does not count.
// Usage: bench_copy WORK_DIR [MIB [ROUNDS]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kx52/core/records.h"
#include "kx52/windows/disk_operations.h"
#include "platform/dos.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Bytes that do not compress or repeat, so no layer below can shortcut the copy.
void WriteNoise(const fs::path& path, uint64_t bytes, uint64_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<uint64_t> block(1 << 16);
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint64_t left = bytes; left;) {
    for (uint64_t& w : block) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      w = x;
    }
    uint64_t n = std::min<uint64_t>(left, block.size() * sizeof block[0]);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
    left -= n;
  }
}

// Three quarters in four big files, the rest in small files of 4 KiB to 256 KiB.
std::vector<std::string> MakeSource(const fs::path& src, uint64_t total) {
  fs::create_directories(src);
  std::vector<std::string> names;
  uint64_t big = total * 3 / 4 / 4, left = total - big * 4;
  for (int i = 0; i < 4; ++i) {
    names.push_back("Big File " + std::to_string(i) + ".bin");
    WriteNoise(src / names.back(), big, uint64_t(i) + 1);
  }
  for (uint64_t i = 0; left; ++i) {
    uint64_t size = std::min<uint64_t>(left, 4096 << (i % 7));
    names.push_back("small_" + std::to_string(i) + ".dat");
    WriteNoise(src / names.back(), size, i + 100);
    left -= size;
  }
  return names;
}

bool SameFiles(const fs::path& a, const fs::path& b, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (!fs::exists(b / n) || fs::file_size(a / n) != fs::file_size(b / n)) return false;
  // The contents of one big and one small file, byte for byte.
  std::string cmp = "cmp -s '" + (a / names.front()).string() + "' '" + (b / names.front()).string() + "' && cmp -s '" +
                    (a / names.back()).string() + "' '" + (b / names.back()).string() + "'";
  return std::system(cmp.c_str()) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [MIB [ROUNDS]]\n", argv[0]);
    return 2;
  }
  fs::path work = argv[1];
  uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  fs::remove_all(work);
  fs::create_directories(work / "c");
  std::ofstream(work / "PLATFORM.INI") << "[Drives]\nC=" << (work / "c").string() << "\n";
  setenv("KX_WINDIR", work.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", work.c_str(), 1);
  std::vector<std::string> names = MakeSource(work / "c" / "SRC", mib << 20);
  ConfirmFlags = 0;

  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BenchProgress";
  RegisterClass(&wc);
  HWND progress = CreateWindow("BenchProgress", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, 0, 0, 0, nullptr);

  struct Way {
    const char* name;
    std::vector<double> seconds;
  } ways[] = {{"Copy", {}}, {"Copy with progress", {}}, {"cp -r", {}}};
  for (int round = 0; round < rounds; ++round) {
    for (int w = 0; w < 3; ++w) {
      std::string dir = "DST" + std::to_string(w);
      fs::remove_all(work / "c" / dir);
      if (w < 2) fs::create_directories(work / "c" / dir);
      std::system("sync");
      auto start = Clock::now();
      bool ok;
      if (w < 2) {
        ok = TransferDiskFiles(0, w == 1 ? progress : 0, "C:\\SRC", names, "C:\\" + dir, false) == names.size();
      } else {
        ok = std::system(("cp -r '" + (work / "c" / "SRC").string() + "' '" + (work / "c" / dir).string() + "'").c_str()) == 0;
      }
      double s = std::chrono::duration<double>(Clock::now() - start).count();
      if (!ok || !SameFiles(work / "c" / "SRC", work / "c" / dir, names)) {
        std::fprintf(stderr, "%s: the copy is not the source\n", ways[w].name);
        return 1;
      }
      ways[w].seconds.push_back(s);
      fs::remove_all(work / "c" / dir);
    }
  }
  std::printf("%llu MiB in %zu files, %d rounds (medians)\n", static_cast<unsigned long long>(mib), names.size(), rounds);
  std::printf("%-20s %10s %10s %8s\n", "way", "seconds", "MiB/s", "vs cp");
  double cp = Median(ways[2].seconds);
  for (const Way& w : ways) {
    double s = Median(w.seconds);
    std::printf("%-20s %10.3f %10.1f %8.2f\n", w.name, s, double(mib) / s, s / cp);
  }
  fs::remove_all(work);
  return 0;
}
