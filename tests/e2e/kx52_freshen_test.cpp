// Edit > Freshen on a real display with the real internal zip engine: a member whose disk file
// changed is renewed, and the archive pane, the status bar and the archiver's own listing agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

constexpr int kFreshenCommand = 911;

class Kx52Freshen : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::copy_file(kBin + "/KXDLL1.DLL", program + "/KXDLL1.DLL");
    ASSERT_NO_FATAL_FAILURE(inData("printf 'short\\n' > notes.txt && seq 1 200 > numbers.txt && "
                                   "touch -d '-1 day' notes.txt numbers.txt && zip -q -X pack.zip notes.txt numbers.txt"));
  }

  // The row of the archive pane whose shown name is `name`.
  static std::string Row(const Json& pane, const std::string& name) {
    for (const Json& item : pane["items"].items)
      if (item.text.compare(0, name.size() + 1, name + "\t") == 0) return item.text;
    return "";
  }
  // The status bar's archive pane: the text that tells the members and the saving.
  static std::string ArchiveSummary(const Json& t) {
    for (const Json* node : all(t, "statusbar3D"))
      if ((*node)["text"].text.find(" Files at ") != std::string::npos) return (*node)["text"].text;
    return "";
  }
};

TEST_F(Kx52Freshen, AChangedFileIsRenewedAndEveryViewAgrees) {
  start({"pack.zip"});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* pane = paneList(*windows[0], 1000);
  ASSERT_NE(pane, nullptr);
  std::string before = Row(*pane, "numbers.txt");
  ASSERT_NE(before, "");
  EXPECT_EQ(ArchiveSummary(t).rfind("2 Files at ", 0), 0u) << ArchiveSummary(t);

  // numbers.txt grows on disk and is newer than its member; notes.txt stays as it was.
  std::string out = shell("cd '" + data + "' && seq 1 5000 > numbers.txt");
  EXPECT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
  EXPECT_EQ(kxauto("idle"), "");
  EXPECT_EQ(kxauto("command " + frameHandle(t) + " " + std::to_string(kFreshenCommand)), "");
  EXPECT_EQ(kxauto("--wait 30 idle"), "");

  t = tree();
  windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  pane = paneList(*windows[0], 1000);
  ASSERT_NE(pane, nullptr);
  std::string after = Row(*pane, "numbers.txt");
  std::string length = std::to_string(std::filesystem::file_size(data + "/numbers.txt"));
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("\t" + length + "\t"), std::string::npos) << after;
  EXPECT_EQ((*pane)["items"].items.size(), 2u);

  // The archiver's own listing: the new length, and the saving the status bar shows.
  std::string listing = shell("unzip -l '" + data + "/pack.zip'");
  EXPECT_NE(listing.find(length + "  "), std::string::npos) << listing;
  std::string verbose = shell("unzip -v '" + data + "/pack.zip' | tail -1");
  long unpacked = 0, packed = 0;
  ASSERT_EQ(std::sscanf(verbose.c_str(), " %ld %ld", &unpacked, &packed), 2) << verbose;
  char expected[64];
  std::snprintf(expected, sizeof expected, "2 Files at %.1f%%", 100.0 - packed * 100.0 / unpacked);
  EXPECT_EQ(ArchiveSummary(t), expected);
  // The directory pane's files with their new sizes: notes, numbers and the archive.
  uint64_t bytes = 0;
  for (const char* file : {"notes.txt", "numbers.txt", "pack.zip"}) bytes += std::filesystem::file_size(data + "/" + file);
  bool summarised = false;
  for (const Json* node : all(t, "statusbar3D"))
    summarised = summarised || (*node)["text"].text.rfind(std::to_string(bytes) + " Bytes In ", 0) == 0;
  EXPECT_TRUE(summarised) << "the directory pane's summary follows its new rows";

  std::string png = dir + "/freshened.png";
  EXPECT_EQ(kxauto("shot " + frameHandle(t) + " '" + png + "'"), "");
  if (const char* keep = getenv("KX_KEEP_SHOTS")) std::filesystem::copy_file(png, std::string(keep) + "/freshened.png",
                                                                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
