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
    ASSERT_NO_FATAL_FAILURE(inData("mkdir -p src/docs/old && cd src && seq 1 3000 > notes.txt && "
                                   "seq 1 500 > docs/readme.txt && seq 1 800 > docs/old/readme.txt && echo hi > docs/.keep && "
                                   "zip -q -r ../old.zip . && cd .. && rm -r src"));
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

// The menu item of `id` anywhere under a menu.
const Json* MenuItem(const Json& items, int id) {
  for (const Json& item : items.items) {
    if (item["id"].asInt() == id) return &item;
    if (const Json* inner = MenuItem(item["items"], id)) return inner;
  }
  return nullptr;
}

// Convert > Other Formats to Zip on the window of a tar.gz, its archive pane focused: the ZIP
// beside it holds every member with its path and bytes, and the directory pane shows it.
TEST_F(Kx52Convert, OtherFormatsToZipMakesTheZipOfTheWindowsArchive) {
  ASSERT_NO_FATAL_FAILURE(inData("mkdir -p 'src/Dir One/Sub Dir' && cd src && seq 1 3000 > numbers.txt && "
                                 "echo deep > 'Dir One/Sub Dir/deep file.txt' && echo small > 'Dir One/Read.me' && "
                                 "echo capitals > 'Dir One/READ.ME' && tar -czf ../Data.tar.gz numbers.txt 'Dir One'"));
  start({"Data.tar.gz"});
  Json t = tree();
  ASSERT_TRUE(window(t));
  const Json* pane = paneList(*window(t), 1000);
  ASSERT_TRUE(pane);
  ASSERT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  const Json* item = MenuItem((*findClass(t, "Kestrix5"))["menu"], 1101);
  ASSERT_TRUE(item) << "Convert has the item";
  EXPECT_EQ((*item)["text"].text, "&Other Formats to Zip");
  ASSERT_EQ(kxauto("menu " + frameHandle(t) + " 1101"), "");
  t = await([&](const Json& j) { return window(j) && rowOf(*paneList(*window(j), 1032), "data.zip") >= 0; });
  ASSERT_GE(rowOf(*paneList(*window(t), 1032), "data.zip"), 0) << shell("cat '" + dir + "'/kx52-*.log");
  EXPECT_EQ(all(t, "#32770").size(), 0u) << "no message after a conversion that worked";
  const std::string zip = data + "/Data.zip";
  EXPECT_EQ(shell("unzip -Z1 '" + zip + "' | grep -v '/$' | LC_ALL=C sort"),
            "Dir One/READ.ME\nDir One/Read.me\nDir One/Sub Dir/deep file.txt\nnumbers.txt\n");
  for (const char* name : {"numbers.txt", "Dir One/Read.me", "Dir One/READ.ME", "Dir One/Sub Dir/deep file.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(shell("unzip -p '" + zip + "' '" + name + "' | cmp - '" + data + "/src/" + name + "' && echo same"), "same\n");
  }
  EXPECT_EQ(kxauto("shot " + std::to_string((*window(t))["handle"].asInt()) + " /work/notes/kinds32b-convert.png"), "");
}

}  // namespace
