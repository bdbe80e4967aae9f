// Times RefreshDirectoryPane of an archive window, to its repainted pane, on the headless back end over a directory of 200 subdirectories and
// 1,000 or 10,000 files of mixed-case names, with the masks "*.*" and "*.exe; *.zip; *.*", and the
// listing alone (the list box's LB_DIR for the same patterns) to show where the time goes.
// Usage: bench_directory_pane WORK_DIR [FILES...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "kx52/core/frame.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/directory_pane.h"
#include "kx52/windows/list_classes.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

const char* const kExtensions[] = {".Txt", ".ZIP", ".exe", ".doc", ".arj"};

// A directory of `files` files and 200 subdirectories, mapped as drive C:.
void MakeTree(const fs::path& work, int files) {
  fs::remove_all(work);
  fs::path dir = work / "c" / "Big";
  fs::create_directories(dir);
  for (int i = 0; i < 200; ++i) fs::create_directories(dir / ("Sub_" + std::to_string(i)));
  for (int i = 0; i < files; ++i) std::ofstream(dir / ("File_" + std::to_string(i) + kExtensions[i % 5])) << i;
  std::ofstream(work / "PLATFORM.INI") << "[Drives]\nC=" << (work / "c").string() << "\n";
}

// The list box's own listing of the same patterns, without formatting.
double ListOnly(HWND list, const std::vector<const char*>& patterns) {
  auto start = Clock::now();
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const char* p : patterns) SendMessage(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(p));
  SendMessage(list, LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES, reinterpret_cast<LPARAM>("*.*"));
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  return Milliseconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [FILES...]\n", argv[0]);
    return 2;
  }
  fs::path work = argv[1];
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000};
  setenv("KX_WINDIR", work.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", work.c_str(), 1);
  struct Mask {
    const char* text;
    std::vector<const char*> patterns;
  };
  const Mask masks[] = {{"*.*", {"*.*"}}, {"*.exe; *.zip; *.*", {"*.exe", "*.zip", "*.*"}}};
  std::printf("%-8s %-20s %6s %14s %14s %14s\n", "files", "mask", "rows", "refresh ms", "again ms", "listing ms");
  for (int files : sizes) {
    MakeTree(work, files);
    _chdrive(3);
    _chdir("C:\\");
    HWND window = bench::MakeArchiveWindow("C:\\BIG", "");
    _chdir("C:\\");
    if (window == kNoArchiveWindow) {
      std::fprintf(stderr, "no archive window\n");
      return 1;
    }
    WindowSlot& slot = *SlotOfWindow(window);
    int index = static_cast<int>(&slot - WindowTable.data());
    HWND list = slot.directoryList;
    for (const Mask& mask : masks) {
      SetField(slot.directoryMask, mask.text);
      KxTestClearMessageBoxes();
      auto start = Clock::now();
      BOOL ok = RefreshDirectoryPane(index);
      KxTestRunUntilIdle();
      double first = Milliseconds(start);
      start = Clock::now();
      RefreshDirectoryPane(index);
      KxTestRunUntilIdle();
      double again = Milliseconds(start);
      int rows = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
      _chdir("C:\\BIG");
      double listing = ListOnly(list, mask.patterns);
      _chdir("C:\\");
      std::printf("%-8d %-20s %6d %14.1f %14.1f %14.1f%s\n", files, mask.text, rows, first, again, listing,
                  ok ? "" : "  (refresh failed)");
    }
    DestroyWindow(frameWindow);
    ResetSharedRecords();
  }
  fs::remove_all(work);
  return 0;
}
