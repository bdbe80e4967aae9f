// Real archive windows in a frame on the headless back end: an MDI client, the status bar, the
// frame's command dispatch, drive C: a private directory with C:\WORK current, the desktop's own
// file associations shut out, and helpers that make archives with the real zip and arj programs,
// start programs that leave a marker, and answer modal dialogs.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kx52/bars/status_bar.h"
#include "kx52/core/associations.h"
#include "kx52/core/busy.h"
#include "kx52/core/dispatch.h"
#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/window_words.h"
#include "kx52/windows/archive_window.h"
#include "kx52/windows/list_classes.h"
#include "kx52/windows/list_control.h"
#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tests/platform/headless.h"

namespace fixtures {

inline LRESULT CALLBACK ArchiveFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && DispatchFrameCommand(hwnd, wParam, lParam)) return 0;
  return DefFrameProc(hwnd, mdiClient, message, wParam, lParam);
}

// What a modal dialog showed: the texts of its controls by id.
struct DialogSeen {
  std::string caption;
  std::vector<std::pair<int, std::string>> items;
  std::string Text(int id) const {
    for (const auto& [itemId, text] : items)
      if (itemId == id) return text;
    return "(no control " + std::to_string(id) + ")";
  }
};

// What a shell command writes to its standard output.
inline std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

class ArchiveFrame : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    ResetSharedRecords();
    AssociationTable.clear();
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      setenv(name, dir.path().c_str(), 1);
    root = dir.path();
    std::filesystem::create_directories(root / "c" / "WORK");
    std::filesystem::create_directories(root / "c" / "TOOLS");
    std::ofstream(root / "PLATFORM.INI") << "[Drives]\nC=" << (root / "c").string() << "\n";
    ASSERT_EQ(_chdrive(3), 0);
    ASSERT_EQ(_chdir("C:\\WORK"), 0);

    // Other tests of the same program may have registered some of these already.
    auto have = [](const char* name) {
      WNDCLASS wc{};
      return GetClassInfo(0, name, &wc) != 0;
    };
    ASSERT_TRUE(have("kxlistbox") || RegisterListClasses(0));
    ASSERT_TRUE(have(kArchiveWindowClass) || RegisterArchiveWindowClass(0));
    ASSERT_TRUE(have(kResizeClass) || RegisterResizeClass(0));
    ASSERT_TRUE(have(kGaugeClass) || RegisterStatusClasses(0));
    ASSERT_TRUE(have("ArchiveFrameTest") || RegisterFrameClassForTests());
    Frame = FrameRecord{};
    Frame.listFont = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    Frame.lineHeight = 16;
    Frame.charWidth = 7;
    managerMode = 1;
    frameWindow = CreateWindow("ArchiveFrameTest", "Kestrix", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 640, 0, 0,
                               0, nullptr);
    ASSERT_NE(frameWindow, 0);
    CLIENTCREATESTRUCT client{0, kFirstMdiChildId};
    mdiClient = CreateWindow("mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 560,
                             frameWindow, static_cast<HMENU>(kMdiClientId), 0, &client);
    ASSERT_NE(mdiClient, 0);
    CreateStatusBar(frameWindow, 0, Frame.listFont);
  }

  void TearDown() override {
    while (BusyCount() > 0) EndBusy();
    if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
    statusBar = statusMessagePane = statusSelectionPane = statusModePane = statusArchivePane = 0;
    Frame = FrameRecord{};
    kxtest::Headless::TearDown();
    AssociationTable.clear();
    ResetSharedRecords();
  }

  static bool RegisterFrameClassForTests() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ArchiveFrameProc;
    wc.lpszClassName = "ArchiveFrameTest";
    return RegisterClass(&wc) != 0;
  }

  // A new archive window for a DOS path (empty: untitled) opened from C:\WORK.
  HWND Open(const std::string& path, int kind = KIND_ZIP) {
    std::string name = path;
    HWND window = OpenArchiveWindowWithDefaults(name.data(), kind, "*.*", "*.*");
    KxTestRunUntilIdle();
    return window == kNoArchiveWindow ? HWND(0) : window;
  }

  static WindowSlot& SlotOf(HWND window) { return *SlotOfWindow(window); }

  static std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
      rows.push_back(ListRowText(list, i));
    return rows;
  }

  // The row whose first field is `name`; for a comment row ('>') the first that starts with it.
  static int RowIndex(HWND list, const std::string& name) {
    std::vector<std::string> rows = Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string first = rows[i].substr(0, rows[i].find('\t'));
      if (first == name || (name[0] == '>' && first.compare(0, name.size(), name) == 0)) return static_cast<int>(i);
    }
    return -1;
  }

  // The row whose second field (the name as on disk, or as stored) is `stored`.
  static int StoredRowIndex(HWND list, const std::string& stored) {
    std::vector<std::string> rows = Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
      size_t tab = rows[i].find('\t');
      if (tab != std::string::npos && rows[i].substr(tab + 1, rows[i].find('\t', tab + 1) - tab - 1) == stored)
        return static_cast<int>(i);
    }
    return -1;
  }

  // Double-clicks the row as the list reports it to its window (RowIndex finds it).
  static void DoubleClick(HWND window, HWND list, const std::string& name) { DoubleClickRow(window, list, RowIndex(list, name), name); }

  static void DoubleClickRow(HWND window, HWND list, int index, const std::string& name) {
    ASSERT_GE(index, 0) << name;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, index);
    SendMessage(list, LB_SETCARETINDEX, index, 0);
    SlotOf(window).focusList = list;
    SendMessage(window, WM_COMMAND, GetDlgCtrlID(list), MAKELPARAM(list, LBN_DBLCLK));
    KxTestRunUntilIdle();
  }

  // Double-clicks the row with the mouse, or presses Enter on it (how "Enter").
  static void ActivateByInput(HWND list, const std::string& name, const char* how) {
    int index = RowIndex(list, name);
    ASSERT_GE(index, 0) << name;
    SendMessage(list, LB_SETTOPINDEX, index, 0);
    RECT item{};
    ASSERT_NE(SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    if (std::string(how) == "Enter") {
      ASSERT_TRUE(KxTestClick(list, item.left + 20, (item.top + item.bottom) / 2));
      ASSERT_TRUE(KxTestKeys(list, {"Enter"}));
    } else {
      ASSERT_TRUE(KxTestClick(list, item.left + 20, (item.top + item.bottom) / 2, "double"));
    }
    KxTestRunUntilIdle();
  }

  static std::string Title(HWND window) {
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }

  int WindowsOpen() const {
    int n = 0;
    for (const WindowSlot& slot : WindowTable) n += slot.inUse;
    return n;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const KxMessageBoxRecord& box : KxTestMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  std::filesystem::path Work(const std::string& name) const { return root / "c" / "WORK" / name; }

  void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A program (a shell script) that writes its arguments, one a line, to `marker`.
  void WriteMarkerProgram(const std::filesystem::path& program, const std::filesystem::path& marker) {
    WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker.string() + ".part'\nmv '" + marker.string() +
                           ".part' '" + marker.string() + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  }

  // The marker's text once a started program has written it; empty when none came within 10 s.
  static std::string AwaitMarker(const std::filesystem::path& marker) {
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(marker, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs `action`, which opens a modal dialog; once the dialog is up, its texts are taken and
  // `answer` is called with it (it must end the dialog).
  static DialogSeen WhileDialog(const std::function<void()>& action, const std::function<void(HWND)>& answer) {
    static DialogSeen seen;
    static std::function<void(HWND)> answering;
    seen = DialogSeen{};
    answering = answer;
    UINT timer = SetTimer(0, 0, 50, [](HWND, UINT, UINT id, DWORD) {
      KillTimer(0, id);
      HWND dialog = GetActiveWindow();
      char text[4096] = {};
      GetWindowText(dialog, text, sizeof text);
      seen.caption = text;
      for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
        GetWindowText(item, text, sizeof text);
        seen.items.emplace_back(GetDlgCtrlID(item), text);
      }
      answering(dialog);
    });
    EXPECT_NE(timer, 0u);
    action();
    KillTimer(0, timer);
    KxTestRunUntilIdle();
    return seen;
  }

  static void PressOk(HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); }

  std::filesystem::path root;
};

}  // namespace fixtures
