// Shared by the platform tests: the headless back end, a private settings directory, and a
// recorder of the messages a window receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/user.h"

namespace kxtest {

// A private temporary directory, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxplatform-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every test runs on the headless back end with its own settings directory.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KX_HEADLESS", "1", 1);
    setenv("KX_WINDIR", dir.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    ASSERT_TRUE(KxTestIsHeadless());
    KxTestClearMessageBoxes();
    KxTestRunUntilIdle();
  }
  void TearDown() override {
    for (HWND h : created)
      if (IsWindow(h)) DestroyWindow(h);
    KxTestRunUntilIdle();
  }
  HWND track(HWND h) {
    created.push_back(h);
    return h;
  }
  TempDir dir;
  std::vector<HWND> created;
};

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages are recorded by a window procedure shared by the tests' classes.
inline std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

inline std::vector<UINT> messagesFor(HWND h, std::initializer_list<UINT> only) {
  std::vector<UINT> out;
  for (const Seen& s : seen())
    if (s.hwnd == h)
      for (UINT m : only)
        if (m == s.msg) out.push_back(m);
  return out;
}

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  seen().push_back(Seen{h, m, w, l});
  return DefWindowProc(h, m, w, l);
}

inline bool registerRecordingClass(const char* name, UINT style = CS_DBLCLKS, int wndExtra = 16,
                                   WNDPROC proc = RecordingProc) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = wndExtra;
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  WNDCLASS existing;
  return !GetClassInfo(0, name, &existing) && RegisterClass(&wc);
}

// The classes one test registers, unregistered when it ends (its windows gone by then), so that a
// later test in the same binary meets the platform's classes and registers its own.
class TestClasses {
 public:
  TestClasses() = default;
  TestClasses(const TestClasses&) = delete;
  TestClasses& operator=(const TestClasses&) = delete;
  ~TestClasses() {
    for (const std::string& name : names_) UnregisterClass(name.c_str(), 0);
  }
  // A class whose windows record their messages in seen().
  void recording(const char* name, UINT style = CS_DBLCLKS, int wndExtra = 16) {
    if (registerRecordingClass(name, style, wndExtra)) names_.push_back(name);
  }
  // A copy of an existing class under another name.
  bool copy(const char* name, const char* of) {
    WNDCLASS wc{};
    if (GetClassInfo(0, name, &wc)) return true;
    if (!GetClassInfo(0, of, &wc)) return false;
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return false;
    names_.push_back(name);
    return true;
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace kxtest
