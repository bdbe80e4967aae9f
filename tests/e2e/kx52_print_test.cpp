// File > Print Archive Listing on a real display: the sample archive printed through the Print
// dialog and the Print To File prompt, the PDF read back and its first page drawn as a picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

class Kx52Print : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::copy_file(std::string(KX_SOURCE_DIR) + "/samples/sample.zip", data + "/sample.zip");
    // No print queue of the machine may take a test's job: lpstat knows none, lp records its call.
    bin = dir + "/bin";
    std::filesystem::create_directory(bin);
    std::ofstream(bin + "/lpstat") << "#!/bin/sh\nexit 1\n";
    std::ofstream(bin + "/lp") << "#!/bin/sh\necho \"$@\" >> '" << dir << "/lp.log'\n";
    shell("chmod 755 '" + bin + "/lpstat' '" + bin + "/lp'");
    oldPath = getenv("PATH");
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    if (!oldPath.empty()) setenv("PATH", oldPath.c_str(), 1);
    Kx52Program::TearDown();
  }
  // The dialog with this caption, waited for up to 10 s.
  const Json* awaitDialog(Json& t, const std::string& caption) {
    for (int i = 0; i < 100; ++i) {
      t = tree();
      for (const Json* d : all(t, "#32770"))
        if ((*d)["text"].text == caption) return d;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  }
  static std::string handleOf(const Json& node) { return std::to_string(node["handle"].asInt()); }
  std::string bin, oldPath;
};

TEST_F(Kx52Print, TheSampleArchivePrintsToAPdfFileThroughTheMenu) {
  start({"sample.zip"});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* pane = paneList(*windows[0], 1000);
  ASSERT_TRUE(pane);
  // The listing gives each member as stored: the row's second field.
  std::vector<std::string> members;
  for (const Json& item : (*pane)["items"].items) {
    size_t tab = item.text.find('\t');
    if (item.text.rfind(">", 0) != 0) members.push_back(item.text.substr(tab + 1, item.text.find('\t', tab + 1) - tab - 1));
  }
  ASSERT_EQ(members.size(), 3u);
  // The archive pane takes the focus, so its archive is the one listed.
  ASSERT_EQ(kxauto("click " + handleOf(*pane) + " 20 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("menu " + frameHandle(t) + " 974"), "");

  const Json* print = awaitDialog(t, "Print");
  ASSERT_TRUE(print) << "the Print dialog is shown";
  std::string printer;
  for (const Json& c : (*print)["children"].items)
    if (c["id"].asInt() == 0x440) printer = c["text"].text;
  EXPECT_EQ(printer, "PDF file on FILE:");
  ASSERT_EQ(kxauto("key " + handleOf(*print) + " Enter"), "");

  const Json* prompt = awaitDialog(t, "Print To File");
  ASSERT_TRUE(prompt) << "a PDF printer asks where the file goes";
  const Json* name = nullptr;
  for (const Json& c : (*prompt)["children"].items)
    if (c["id"].asInt() == 0x480) name = &c;
  ASSERT_TRUE(name);
  EXPECT_EQ((*name)["text"].text, "Archive Listing.pdf");
  const std::string pdf = data + "/Sample Listing.pdf";
  ASSERT_EQ(kxauto("settext " + handleOf(*name) + " '" + dosPath(pdf) + "'"), "");
  ASSERT_EQ(kxauto("key " + handleOf(*prompt) + " Enter"), "");

  for (int i = 0; i < 100 && !std::filesystem::exists(pdf); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  t = tree();
  EXPECT_EQ(all(t, "#32770").size(), 0u) << "no message and no printing box left";
  EXPECT_TRUE((*findClass(t, "Kestrix5"))["enabled"].boolean) << "the frame takes input again";
  EXPECT_FALSE(std::filesystem::exists(dir + "/lp.log")) << "no queue was asked";

  EXPECT_EQ(shell("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"), "1\n");
  std::string text = shell("pdftotext -layout '" + pdf + "' -");
  for (const std::string& member : members) EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
  for (const std::string& want : {"File Listing For " + dosPath(data) + "\\sample.zip:", std::string("Length"),
                                   std::string("3 Files, Comp: 880"),
                                   std::string("Size: 3597 Bytes, 75.5%"),
                                   std::string("Page 1 of 1")})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;

  // The first page as a picture, kept beside the build for a look.
  std::filesystem::create_directories(kBin + "/../screenshots");
  const std::string picture = kBin + "/../screenshots/print-page1";
  int status = 0;
  shell("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + picture + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(picture + ".png"));
}

}  // namespace
