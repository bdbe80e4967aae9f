// A tar.gz opened on a real display: its members as rows in the ZIP columns, and a change to it
// refused as read-only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

namespace fs = std::filesystem;

class Kx52OtherFormats : public Kx52Program {};

TEST_F(Kx52OtherFormats, ATarGzOpensWithItsRowsAndRefusesADelete) {
  int status = 0;
  std::string out = shell("cd '" + data + "' && mkdir -p src/Docs && cd src && seq 1 3000 > numbers.txt && "
                          "echo read me > Docs/ReadMe.TXT && touch -d '2021-06-07 08:09' numbers.txt Docs Docs/ReadMe.TXT . && "
                          "tar -czf ../t.tar.gz numbers.txt Docs",
                          &status);
  ASSERT_EQ(status, 0) << out;
  start({"t.tar.gz"});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* pane = paneList(*windows[0], 1000);
  ASSERT_TRUE(pane);
  std::vector<std::string> rows;
  for (const Json& item : (*pane)["items"].items) rows.push_back(item.text);
  const std::vector<std::string> expected = {
      "numbers.txt\tnumbers.txt\t13893\t13893\t00%\t06-07-2021\t 8:09a",
      "docs\\readme.txt\tDocs/ReadMe.TXT\t8\t8\t00%\t06-07-2021\t 8:09a",
  };
  EXPECT_EQ(rows, expected);
  fs::create_directories("/work/notes");
  EXPECT_EQ(kxauto("shot " + std::to_string((*windows[0])["handle"].asInt()) + " /work/notes/formats32.png"), "");

  // Delete on a selected row: the read-only box, and the archive as it was.
  const auto before = fs::file_size(data + "/t.tar.gz");
  ASSERT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 910"), "");  // Edit > Delete
  const Json* box = nullptr;
  for (int i = 0; i < 100 && !box; ++i) {
    ASSERT_EQ(kxauto("idle"), "");
    t = tree();
    for (const Json& n : t.items)
      for (const Json& c : n["children"].items)
        if (n["class"].text == "#32770" && c["text"].text.find("read-only here") != std::string::npos) box = &n;
    if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(box) << "no read-only box";
  ASSERT_EQ(kxauto("key " + std::to_string((*box)["handle"].asInt()) + " Enter"), "");
  EXPECT_EQ(fs::file_size(data + "/t.tar.gz"), before);
  t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
}

}  // namespace
