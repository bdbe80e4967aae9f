// The toolbar and the drive bar in a headless frame, over a drive table written per test:
// C: the fixture's private directory, A: a floppy, D: a CD-ROM, G: a removable drive past B: and
// R: a RAM drive holding TOOLS. Removing a drive's directory makes it a drive that is not ready.
#pragma once

#include <filesystem>
#include <string>

#include "kx52/bars/bars.h"
#include "kx52/bars/drive_bar.h"
#include "kx52/bars/toolbar.h"
#include "kx52/core/loaded_pictures.h"
#include "kx52/windows/directory_pane.h"
#include "tests/windows/archive_frame_fixture.h"

namespace fixtures {

class Bars : public ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    for (const char* d : {"a", "r/TOOLS", "d", "g"}) std::filesystem::create_directories(root / d);
    WriteDrives("");
    // Every drive starts at its root (the current directories outlive a test).
    for (const char* d : {"A:\\", "D:\\", "G:\\", "R:\\"}) _chdir(d);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(0, kToolbarClass, &wc) || RegisterBarClasses(0));
    LoadToolbarPictures();
    Frame.toolbarOn = Frame.drivebarOn = true;
    CreateBars(frameWindow, 0);
    ASSERT_TRUE(toolbarWindow && drivebarWindow);
    MoveWindow(toolbarWindow, 0, 0, 900, kBarHeight, TRUE);
    MoveWindow(drivebarWindow, 0, kBarHeight + 1, 900, kBarHeight, TRUE);
    MoveWindow(mdiClient, 0, 2 * kBarHeight + 2, 900, 500, TRUE);
    KxTestRunUntilIdle();
  }
  void TearDown() override {
    if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
    toolbarWindow = drivebarWindow = 0;
    DeleteToolbarPictures();
    ArchiveFrame::TearDown();
  }
  // The drive table with `more` lines added to its [Drives] section.
  void WriteDrives(const std::string& more) {
    std::ofstream(root / "PLATFORM.INI") << "[Drives]\nC=" << (root / "c").string() << "\nA=" << (root / "a").string()
                                         << "\nD=" << (root / "d").string() << "\nG=" << (root / "g").string()
                                         << "\nR=" << (root / "r").string() << "\n" << more
                                         << "[Drive Types]\nA=removable\nD=cdrom\nG=removable\nR=ramdisk\n";
  }
  static HWND Button(char letter) { return DriveButtonOf(drivebarWindow, letter); }
  static bool Marked(char letter) { return GetWindowLong(Button(letter), 16) != 0; }
  static RECT PlaceIn(HWND window, HWND parent) {
    RECT r;
    GetWindowRect(window, &r);
    POINT p{r.left, r.top};
    ScreenToClient(parent, &p);
    return {p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
  }
  static std::string Text(HWND window) {
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }
  static std::string Directory(HWND window) { return std::string(FieldText(SlotOf(window).directory)); }
};

}  // namespace fixtures
