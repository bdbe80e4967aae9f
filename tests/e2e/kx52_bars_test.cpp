// The toolbar and the drive bar on a real display: both drawn with their pictures, and a click on
// a drive button moving the active window's directory pane to that drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/kx52_program.h"
#include "tests/e2e/png_pixels.h"

using namespace kxtest;

namespace {

class Kx52Bars : public Kx52Program {
 protected:
  // Drives C: (the whole file system), a floppy A:, a CD-ROM D: and a RAM drive R:.
  void MakeDrives() {
    for (const char* d : {"a", "d", "r/TOOLS"}) std::filesystem::create_directories(data + "/" + d);
    std::ofstream(dir + "/PLATFORM.INI") << "[Drives]\nC=/\nA=" << data << "/a\nD=" << data
                                         << "/d\nR=" << data << "/r\n[Drive Types]\nA=removable\nD=cdrom\nR=ramdisk\n";
  }
  std::vector<const Json*> Buttons(const Json& t) { return all(t, "kxbutton"); }
  std::string ini() {
    std::ifstream in(program + "/kx52.ini");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(Kx52Bars, BothBarsAreDrawnAndADriveButtonMovesThePane) {
  MakeDrives();
  start({});
  Json t = tree();
  std::string frame = frameHandle(t);
  auto buttons = Buttons(t);
  ASSERT_EQ(buttons.size(), 4u);
  std::vector<std::string> letters;
  for (const Json* b : buttons) letters.push_back((*b)["text"].text);
  EXPECT_EQ(letters, (std::vector<std::string>{"A", "C", "D", "R"}));
  EXPECT_EQ(all(t, "kxtoolbutton").size(), 14u);
  ASSERT_TRUE(findClass(t, "kxcombobox"));

  // Kept beside the build for a look at the picture.
  std::filesystem::create_directories(kBin + "/../screenshots");
  const std::string shot = kBin + "/../screenshots/frame-with-bars.png";
  ASSERT_EQ(kxauto("shot " + frame + " '" + shot + "'"), "");
  Picture p;
  ASSERT_TRUE(ReadPng(shot, p));
  // The toolbar's New button and the drive bar's first button carry pictures, not a flat face.
  const Json* newButton = nullptr;
  for (const Json* b : all(t, "kxtoolbutton"))
    if ((*b)["text"].text == "New") newButton = b;
  for (const Json* node : {newButton, buttons[0]}) {
    ASSERT_TRUE(node);
    const Json& r = (*node)["rect"];
    const Json& f = (*findClass(t, "Kestrix5"))["rect"];
    int left = r["left"].asInt() - f["left"].asInt(), top = r["top"].asInt() - f["top"].asInt();
    int colours = 0;
    uint32_t first = p.at(left + 4, top + 4);
    for (int y = top + 3; y < r["bottom"].asInt() - f["top"].asInt() - 3; ++y)
      for (int x = left + 3; x < r["right"].asInt() - f["left"].asInt() - 3; ++x) colours += p.at(x, y) != first;
    EXPECT_GT(colours, 20) << (*node)["text"].text;
  }

  // A click on the R: button lists R:\ in the active window's directory pane.
  const std::string r = std::to_string((*buttons[3])["handle"].asInt());
  ASSERT_EQ(kxauto("click " + r + " 10 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* list = paneList(*windows[0], 1032);
  ASSERT_TRUE(list);
  std::vector<std::string> names;
  for (const Json& item : (*list)["items"].items) names.push_back(item.text.substr(0, item.text.find('\t')));
  EXPECT_NE(std::find(names.begin(), names.end(), "[TOOLS]"), names.end()) << testing::PrintToString(names);
}

TEST_F(Kx52Bars, ShowToolbarHidesItAndTheWindowsMoveUp) {
  start({});
  Json t = tree();
  std::string frame = frameHandle(t);
  auto top = [](const Json& tree, const char* cls) { return (*findClass(tree, cls))["rect"]["top"].asInt(); };
  const int withBoth = top(t, "mdiclient");
  const int drivebarTop = top(t, "KXButtonbar");
  ASSERT_EQ(kxauto("command " + frame + " 970"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_FALSE((*findClass(t, "KXToolbar"))["visible"].boolean);
  EXPECT_LT(top(t, "mdiclient"), withBoth);
  EXPECT_LT(top(t, "KXButtonbar"), drivebarTop) << "the drive bar takes the toolbar's place";
  EXPECT_NE(ini().find("Toolbar=Off"), std::string::npos) << ini();
  ASSERT_EQ(kxauto("command " + frame + " 970"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  EXPECT_TRUE((*findClass(t, "KXToolbar"))["visible"].boolean);
  EXPECT_EQ(top(t, "mdiclient"), withBoth);
  EXPECT_NE(ini().find("Toolbar=On"), std::string::npos) << ini();
}

}  // namespace
