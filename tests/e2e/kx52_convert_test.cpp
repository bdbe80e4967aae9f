// Edit > Convert > Zip to Arj on a real display with the real engines, launcher and host arj: the
// ZIP chosen in a window's directory pane becomes an ARJ archive beside it, the directory pane
// shows it, and opened from there its rows are the ZIP's members with their paths.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

class Kx52Convert : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    installEngines();
    int status = 0;
    std::string out = shell("cd '" + data + "' && mkdir -p src/docs/old && cd src && seq 1 3000 > notes.txt && "
                            "seq 1 500 > docs/readme.txt && seq 1 800 > docs/old/readme.txt && echo hi > docs/.keep && "
                            "zip -q -r ../old.zip . && cd .. && rm -r src",
                            &status);
    ASSERT_EQ(status, 0) << out;
  }

  // The archive window whose title holds `archive`, or the only one.
  static const Json* window(const Json& t, const std::string& archive = "") {
    auto windows = all(t, "MDICHILD");
    for (const Json* w : windows)
      if (!archive.empty() && (*w)["text"].text.find(archive) != std::string::npos) return w;
    return archive.empty() && windows.size() == 1 ? windows[0] : nullptr;
  }
  static int rowOf(const Json& list, const std::string& name) {
    const auto& items = list["items"].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].text.substr(0, items[i].text.find('\t')) == name) return static_cast<int>(i);
    return -1;
  }
  static std::set<std::string> names(const Json& list) {
    std::set<std::string> found;
    for (const Json& item : list["items"].items)
      if (item.text[0] != '>') found.insert(item.text.substr(0, item.text.find('\t')));
    return found;
  }
  // Waits up to 20 s for the tree to satisfy `ready`.
  template <typename F>
  Json await(F ready) {
    Json t;
    for (int i = 0; i < 200; ++i) {
      t = tree();
      if (ready(t)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return t;
  }
};

TEST_F(Kx52Convert, ZipToArjShowsTheNewArchivesRows) {
  start({"old.zip"});
  Json t = tree();
  ASSERT_TRUE(window(t));
  const Json* directory = paneList(*window(t), 1032);
  ASSERT_TRUE(directory);
  int row = rowOf(*directory, "old.zip");
  ASSERT_GE(row, 0);
  std::string list = std::to_string((*directory)["handle"].asInt());
  ASSERT_EQ(kxauto("select " + list + " " + std::to_string(row)), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 983"), "");
  t = await([&](const Json& j) { return window(j) && rowOf(*paneList(*window(j), 1032), "old.arj") >= 0; });
  ASSERT_GE(rowOf(*paneList(*window(t), 1032), "old.arj"), 0) << shell("cat '" + dir + "'/kx52-*.log");
  EXPECT_EQ(all(t, "#32770").size(), 0u) << "no message after a conversion that worked";
  EXPECT_EQ(kxauto("shot " + frameHandle(t) + " '" + kBin + "/../convert-zip-to-arj.png'"), "");

  // Opened from the directory pane, the new archive shows every member with its path.
  ASSERT_EQ(kxauto("select " + list + " " + std::to_string(rowOf(*paneList(*window(t), 1032), "old.arj"))), "");
  ASSERT_EQ(kxauto("key " + list + " Enter"), "");
  // The pane's mask "*.*" passes every name, docs/.keep too, and arj lists it as well.
  const std::set<std::string> expected{"notes.txt", "docs\\readme.txt", "docs\\old\\readme.txt", "docs\\.keep"};
  t = await([&](const Json& j) { return window(j, "old.arj") && names(*paneList(*window(j, "old.arj"), 1000)) == expected; });
  ASSERT_TRUE(window(t, "old.arj")) << "the new archive opens";
  EXPECT_EQ(names(*paneList(*window(t, "old.arj"), 1000)), expected);
  std::string listing = shell("arj v '" + data + "/old.arj' < /dev/null");
  EXPECT_NE(listing.find(") docs/.keep"), std::string::npos) << listing;
  EXPECT_EQ(kxauto("shot " + frameHandle(t) + " '" + kBin + "/../convert-arj-rows.png'"), "");
}

}  // namespace
