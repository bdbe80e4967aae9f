// The host's font, picture and PDF libraries come from a module beside the platform library,
// loaded on first use. Without it the platform runs on: no font can be made and text takes no
// room, but nothing that draws or measures text fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "tests/platform/headless.h"

namespace fs = std::filesystem;

// Run by the test below in a copy of this program beside a copy of the platform library alone.
TEST(DrawingModule, DISABLED_WithoutTheModule) {
  ASSERT_TRUE(KxTestIsHeadless());
  EXPECT_EQ(CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "MS Sans Serif"), 0);
  HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SIZE size{-1, -1};
  GetTextExtentPoint(dc, "Kestrix", -1, &size);
  EXPECT_EQ(size.cx, 0);
  TextOut(dc, 2, 2, "Kestrix", 7);
  RECT r{0, 0, 40, 20};
  DrawText(dc, "Kestrix", -1, &r, DT_LEFT | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(DrawingModule, APlatformWithoutTheModuleRunsOnWithoutFonts) {
  kxtest::TempDir dir;
  fs::copy_file("/proc/self/exe", dir.path() + "/platform_tests");
  fs::permissions(dir.path() + "/platform_tests", fs::perms::owner_all);
  fs::copy_file(std::string(KX_BIN_DIR) + "/libkxplatform.so", dir.path() + "/libkxplatform.so");
  fs::create_directories(dir.path() + "/windir");
  std::string command = "cd '" + dir.path() + "' && KX_HEADLESS=1 KX_WINDIR='" + dir.path() + "/windir' XDG_RUNTIME_DIR='" +
                        dir.path() + "' ./platform_tests --gtest_also_run_disabled_tests "
                        "--gtest_filter=DrawingModule.DISABLED_WithoutTheModule 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  EXPECT_NE(out.find("libkxdraw.so cannot be loaded"), std::string::npos) << out;
}
