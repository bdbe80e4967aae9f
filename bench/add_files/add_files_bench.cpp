// Times adding the files of a directory pane to a ZIP archive through the program: the selection
// of 10,000 files (1 to 4 KiB of text each) added by the internal zip engine, until the archive
// pane shows every member again; beside it the same files added by Info-ZIP's zip alone, to a copy
// of the same one-member archive.
// Usage: bench_add_files WORK_DIR KXDLL1 [FILES...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "kx52/core/frame.h"
#include "kx52/core/window_words.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/drivers/add_files.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/drivers/temp_directory.h"
#include "kx52/windows/archive_window.h"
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

// C:\SRC with `files` text files, C:\PROGRAM with the engine, and seed.zip holding one member.
void MakeTree(const fs::path& work, const fs::path& engine, int files) {
  fs::remove_all(work);
  fs::path src = work / "c" / "SRC";
  fs::create_directories(src);
  fs::create_directories(work / "c" / "PROGRAM");
  fs::copy_file(engine, work / "c" / "PROGRAM" / "KXDLL1.DLL");
  for (int i = 0; i < files; ++i) {
    std::ofstream out(src / ("file_" + std::to_string(i) + ".txt"));
    for (int line = 0; line < 16 + i % 48; ++line) out << "line " << line << " of file " << i << ", some words\n";
  }
  std::ofstream(work / "PLATFORM.INI") << "[Drives]\nC=" << (work / "c").string() << "\n";
  std::system(("cd '" + src.string() + "' && echo seed > ../seed.txt && zip -q -j ../seed.zip ../seed.txt").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WORK_DIR KXDLL1 [FILES...]\n", argv[0]);
    return 2;
  }
  fs::path work = argv[1];
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000};
  setenv("KX_WINDIR", work.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", work.c_str(), 1);
  std::printf("%-8s %10s %18s %14s %12s\n", "files", "members", "kestrix ms", "zip alone ms", "ratio");
  for (int files : sizes) {
    MakeTree(work, argv[2], files);
    fs::copy_file(work / "c" / "seed.zip", work / "c" / "alone.zip");
    _chdrive(3);
    SetField(Paths.programDirectory, "C:\\PROGRAM");
    if (!PrepareTempDirectory("C:\\PROGRAM")) return 1;
    Switches = SwitchSettings{};
    Switches.pathStorage = PathStorage::Relative;
    Switches.overwriteExistingFiles = true;
    HWND window = bench::MakeArchiveWindow("C:\\SRC", "C:\\SEED.ZIP");
    if (window == kNoArchiveWindow) {
      std::fprintf(stderr, "no archive window\n");
      return 1;
    }
    WindowSlot& slot = *SlotOfWindow(window);
    SendMessage(slot.directoryList, LB_SETSEL, TRUE, -1);

    auto start = Clock::now();
    bool added = ZipAddOrMove(slot.directoryList, slot.archiveList, AddMode::Copy);
    KxTestRunUntilIdle();
    double program = Milliseconds(start);
    int members = static_cast<int>(SendMessage(slot.archiveList, LB_GETCOUNT, 0, 0));

    start = Clock::now();
    std::string zip = "cd '" + (work / "c" / "SRC").string() + "' && zip -q ../alone.zip file_*.txt";
    int status = std::system(zip.c_str());
    double alone = Milliseconds(start);
    std::printf("%-8d %10d %18.1f %14.1f %12.2f%s\n", files, members, program, alone, program / alone,
                added && status == 0 ? "" : "  (an add failed)");
    DestroyWindow(frameWindow);
    ResetSharedRecords();
  }
  fs::remove_all(work);
  return 0;
}
