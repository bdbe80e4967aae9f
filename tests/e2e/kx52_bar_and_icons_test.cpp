// The program on a real display: the menu bar drawn from the start, an archive window minimised
// to its icon and title along the bottom of the MDI client and restored again, and the window
// list staying in the Window menu through changes of mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/e2e/kx52_program.h"
#include "tests/e2e/png_pixels.h"

using namespace kxtest;

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Box RectOf(const Json& node) {
  const Json& r = node["rect"];
  return {r["left"].asInt(), r["top"].asInt(), r["right"].asInt(), r["bottom"].asInt()};
}

// Pixels of a box of the picture (frame coordinates) that differ from its first pixel.
int Ink(const Picture& p, int left, int top, int right, int bottom) {
  int n = 0;
  uint32_t ground = p.at(left, top);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += p.at(x, y) != ground;
  return n;
}

class Kx52BarAndIcons : public Kx52Program {
 protected:
  Picture Shot(const std::string& frame, const std::string& path) {
    EXPECT_EQ(kxauto("shot " + frame + " '" + path + "'"), "");
    Picture p;
    EXPECT_TRUE(ReadPng(path, p)) << path;
    return p;
  }
  // The height of the pop-up a key opened from the bar (0 when none is open), and its picture.
  int PopupHeight(Picture* picture = nullptr) {
    for (const Json& n : tree().items)
      if (n["class"].text == "#32768") {
        if (picture) *picture = Shot(std::to_string(n["handle"].asInt()), dir + "/popup.png");
        return n["rect"]["bottom"].asInt() - n["rect"]["top"].asInt();
      }
    return 0;
  }
  // The heights of the Help and the Window menus, opened from the keyboard.
  std::pair<int, int> HelpAndWindowMenus(const std::string& frame, Picture* windowMenu = nullptr) {
    EXPECT_EQ(kxauto("key " + frame + " Alt+H"), "");
    EXPECT_EQ(kxauto("idle"), "");
    int help = PopupHeight();
    EXPECT_EQ(kxauto("key " + frame + " Left"), "");
    EXPECT_EQ(kxauto("idle"), "");
    int windows = PopupHeight(windowMenu);
    EXPECT_EQ(kxauto("key " + frame + " Esc Esc"), "");
    EXPECT_EQ(kxauto("idle"), "");
    return {help, windows};
  }
};

TEST_F(Kx52BarAndIcons, TheMenuBarIsDrawnAndAMinimisedWindowIsItsIconAndTitleUntilADoubleClick) {
  std::filesystem::copy_file(std::string(KX_SOURCE_DIR) + "/samples/sample.zip", data + "/sample.zip");
  start({"sample.zip"});
  Json t = tree();
  const Json* frame = findClass(t, "Kestrix5");
  const Json* client = findClass(t, "mdiclient");
  ASSERT_TRUE(frame && client);
  std::string frameId = frameHandle(t);
  Box f = RectOf(*frame), c = RectOf(*client);
  std::string build = kBin + "/..";

  // The bar above the toolbar holds its titles' text at once.
  Picture start = Shot(frameId, build + "/frame-start.png");
  EXPECT_GT(Ink(start, 0, 2, start.width, 16), 200) << "the menu bar's titles";

  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  std::string child = std::to_string((*windows[0])["handle"].asInt());
  Box normal = RectOf(*windows[0]);
  // The minimise box: left of the maximise box at the caption's right end (client coordinates).
  int width = normal.right - normal.left;
  ASSERT_EQ(kxauto("click " + child + " " + std::to_string(width - 8 - 2 * 20 + 10) + " -10"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  Box icon = RectOf(*windows[0]);
  EXPECT_EQ(icon.right - icon.left, 36);
  EXPECT_EQ(icon.bottom - icon.top, 36);
  EXPECT_LT(icon.bottom, c.bottom - 12) << "room for the title under the icon";
  EXPECT_GT(icon.top, c.bottom - 80) << "along the bottom of the client";

  Picture shown = Shot(frameId, build + "/minimised-window.png");
  auto inPicture = [&](int x, int y, int* px, int* py) { *px = x - f.left, *py = y - f.top; };
  int il, it, ir, ib;
  inPicture(icon.left, icon.top, &il, &it);
  inPicture(icon.right, icon.bottom, &ir, &ib);
  // The icon: a picture of its own, not the window's corner cut to its size.
  int differ = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x) differ += shown.at(il + x, it + y) != start.at(normal.left - f.left + x, normal.top - f.top + y);
  EXPECT_GT(differ, 36 * 36 / 3) << "not a cut of the window";
  EXPECT_GT(Ink(shown, il, it, ir, ib), 150) << "the icon is drawn";
  EXPECT_GT(Ink(shown, std::max(0, il - 14), ib + 1, std::min(shown.width, ir + 14), ib + 16), 20) << "the title";

  ASSERT_EQ(kxauto("click " + child + " 18 18 double"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  Box back = RectOf(*windows[0]);
  EXPECT_EQ(back.right - back.left, width) << "a double click restores the window";
  EXPECT_EQ(back.top, normal.top);
}

TEST_F(Kx52BarAndIcons, TheWindowListStaysInTheWindowMenuWhenTheModeChangesWithAWindowMaximised) {
  std::filesystem::copy_file(std::string(KX_SOURCE_DIR) + "/samples/sample.zip", data + "/sample.zip");
  start({"sample.zip"});
  Json t = tree();
  std::string frame = frameHandle(t);
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  Box normal = RectOf(*windows[0]);
  // The maximise box at the caption's right end.
  ASSERT_EQ(kxauto("click " + std::to_string((*windows[0])["handle"].asInt()) + " " +
                   std::to_string(normal.right - normal.left - 18) + " -10"), "");
  ASSERT_EQ(kxauto("idle"), "");
  Picture first, second;
  auto before = HelpAndWindowMenus(frame, &first);
  ASSERT_GT(before.first, 0);
  ASSERT_GT(before.second, before.first) << "the Window menu lists the window";
  HelpAndWindowMenus(frame, &second);
  EXPECT_TRUE(first.rgb == second.rgb) << "the first showing of the Window menu is the same as the next";
  ASSERT_EQ(kxauto("command " + frame + " 1000"), "");  // Express
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frame + " 4032"), "");  // and Manager again
  ASSERT_EQ(kxauto("idle"), "");
  auto after = HelpAndWindowMenus(frame);
  EXPECT_EQ(after.first, before.first) << "the Help menu gained no window list";
  EXPECT_EQ(after.second, before.second) << "the Window menu lists the window once, under one separator";
}

}  // namespace
