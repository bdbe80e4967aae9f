// An archive window's panes as the archive window makes them, on the headless back end: a parent
// with the archive window words, a sorted directory list, the directory title, a ZIP archive list
// with its column header and a filled slot 0. Drives C: and D: are private directories of the test.
// The parent records the commands it receives in kxtest::seen().
#pragma once

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kx52/bars/bars.h"
#include "kx52/core/busy.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace fixtures {

// Draws the rows of its lists the way the archive window does.
inline LRESULT CALLBACK PanesTestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    DrawListRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_COMMAND) kxtest::seen().push_back({hwnd, message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class Panes : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
    root = dir.path();
    std::filesystem::create_directories(root / "c" / "WORK");
    std::filesystem::create_directories(root / "d");
    std::ofstream(root / "PLATFORM.INI") << "[Drives]\nC=" << (root / "c").string() << "\nD=" << (root / "d").string()
                                         << "\nE=" << (root / "missing").string() << "\n";
    ASSERT_EQ(_chdrive(3), 0);
    ASSERT_EQ(_chdir("C:\\"), 0);

    WNDCLASS wc{};
    wc.lpfnWndProc = PanesTestWindowProc;
    wc.cbWndExtra = kArchiveWindowBytes;
    wc.lpszClassName = "PanesTestWindow";
    RegisterClass(&wc);
    window = track(CreateWindow("PanesTestWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, 0, 0, 0,
                                nullptr));
    ASSERT_NE(window, 0);
    WriteArchiveWord(window, WW_SLOT, 0);
    WindowSlot& s = WindowTable[0];
    s.inUse = 1;
    s.childWindow = window;
    WNDCLASS registered{};
    ASSERT_TRUE(GetClassInfo(0, "kxlistbox", &registered) || RegisterListClasses(0));
    s.directoryList = CreateWindow("kxlistbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_HASSTRINGS |
                                   LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 20, 280, 300, window,
                                   static_cast<HMENU>(kDirectoryListId), 0, nullptr);
    s.directoryTitle = CreateWindow("static", "", WS_CHILD | WS_VISIBLE, 0, 0, 280, 18, window,
                                    static_cast<HMENU>(kDirectoryTitleId), 0, nullptr);
    SetListKind(s.directoryList, KIND_DIRECTORY);
    s.archiveList = CreateWindow("kxlistbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                 LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY, 286, 20, 340,
                                 300, window, static_cast<HMENU>(kArchiveListId), 0, nullptr);
    s.archiveHeader = CreateWindow("kxstatic", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 286, 0, 340, 18, window,
                                   static_cast<HMENU>(kArchiveHeaderId), 0, nullptr);
    SetListKind(s.archiveList, KIND_ZIP);
    SetListKind(s.archiveHeader, KIND_ZIP);
    kxtest::seen().clear();
    s.focusList = s.directoryList;
    SetField(s.directory, "C:\\WORK");
    SetField(s.directoryMask, "*.*");
  }
  void TearDown() override {
    while (BusyCount() > 0) EndBusy();
    toolbarWindow = drivebarWindow = 0;
    kxtest::Headless::TearDown();
    kxtest::seen().clear();
    ResetSharedRecords();
  }

  WindowSlot& slot() { return WindowTable[0]; }
  HWND list() { return WindowTable[0].directoryList; }

  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    int n = static_cast<int>(SendMessage(list(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[600] = {};
      SendMessage(list(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(text);
    }
    return rows;
  }

  // A file of `bytes` bytes, last written at the given local time.
  void WriteFile(const std::filesystem::path& path, size_t bytes, int year = 2001, int month = 2, int day = 3,
                 int hour = 10, int minute = 20) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&t);
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  }

  std::filesystem::path root;
  HWND window = 0;
};

}  // namespace fixtures

// The whole of a file, empty when it does not exist.
inline std::string KxScratchRead(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
