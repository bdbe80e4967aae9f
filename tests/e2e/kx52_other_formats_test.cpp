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

class Kx52OtherFormats : public Kx52Program {
 protected:
  // Runs `make` in the data directory and starts the program on the archive it made: `t` holds the
  // tree, `window` its one archive window and `pane` that window's list.
  void OpenMade(const std::string& make, const std::string& archive) {
    ASSERT_NO_FATAL_FAILURE(inData(make));
    start({archive});
    t = tree();
    auto windows = all(t, "MDICHILD");
    ASSERT_EQ(windows.size(), 1u);
    window = windows[0];
    pane = paneList(*window, 1000);
    ASSERT_TRUE(pane);
  }
  Json t;
  const Json* window = nullptr;
  const Json* pane = nullptr;
};

TEST_F(Kx52OtherFormats, ATarGzOpensWithItsRowsAndRefusesADelete) {
  OpenMade("mkdir -p src/Docs && cd src && seq 1 3000 > numbers.txt && echo read me > Docs/ReadMe.TXT && "
           "touch -d '2021-06-07 08:09' numbers.txt Docs Docs/ReadMe.TXT . && tar -czf ../t.tar.gz numbers.txt Docs",
           "t.tar.gz");
  if (HasFatalFailure()) return;
  std::vector<std::string> rows;
  for (const Json& item : (*pane)["items"].items) rows.push_back(item.text);
  const std::vector<std::string> expected = {
      "numbers.txt\tnumbers.txt\t13893\t13893\t00%\t06-07-2021\t 8:09a",
      "docs\\readme.txt\tDocs/ReadMe.TXT\t8\t8\t00%\t06-07-2021\t 8:09a",
  };
  EXPECT_EQ(rows, expected);
  fs::create_directories("/work/notes");
  EXPECT_EQ(kxauto("shot " + std::to_string((*window)["handle"].asInt()) + " /work/notes/formats32.png"), "");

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

// Test of a tar.gz whose gzip CRC is damaged, on a real display: the box says the test failed and why.
TEST_F(Kx52OtherFormats, ATestOfAStreamWhoseCheckFailsSaysWhy) {
  OpenMade("mkdir -p src && cd src && seq 1 3000 > numbers.txt && tar -czf ../bad.tar.gz numbers.txt && cd .. && "
           "python3 -c \"b = bytearray(open('bad.tar.gz', 'rb').read()); b[-8] ^= 0x5a; "
           "open('bad.tar.gz', 'wb').write(b)\"",
           "bad.tar.gz");
  if (HasFatalFailure()) return;
  ASSERT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 919"), "");  // Test
  const Json* box = Await(t, "The test found errors");
  ASSERT_TRUE(box);
  std::string text;
  for (const Json& c : (*box)["children"].items) text += c["text"].text + "\n";
  EXPECT_NE(text.find("incorrect data check"), std::string::npos) << text;
  EXPECT_EQ(kxauto("shot " + std::to_string((*box)["handle"].asInt()) + " /work/notes/stream32.png"), "");
  ASSERT_EQ(kxauto("key " + std::to_string((*box)["handle"].asInt()) + " Enter"), "");
  t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
}

}  // namespace
