// Edit > Delete on a real display with the internal engine: a selected member is confirmed and
// deleted; the archive pane, the status bar and unzip then agree on what the archive holds.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

// Makes a t.zip of three members, opens it, deletes one row through the command and its dialog,
// then checks that the pane, the status bar and unzip agree. The window state is read as Json
// snapshots from tree(), and the helpers return pointers into the snapshot they are given. A
// pointer is therefore good only until that snapshot is replaced, and the test looks the pane up
// again after each step. The expected figures are worked out by zipinfo from the same file.
class Kx52Delete : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    installEngines();
    ASSERT_NO_FATAL_FAILURE(inData("seq 1 4000 > alpha.txt && seq 1 9000 > beta.txt && "
                                   "head -c 3000 /dev/urandom > gamma.bin && zip -q -D t.zip alpha.txt beta.txt gamma.bin"));
  }

  const Json* archivePane(const Json& t) {
    auto windows = all(t, "MDICHILD");
    // Null unless exactly one archive window is open, so the polling loop has to test it before
    // reading rows.
    return windows.size() == 1 ? paneList(*windows[0], 1000) : nullptr;
  }
  static std::set<std::string> names(const Json& pane) {
    std::set<std::string> found;
    // The name is the text before the first tab; a row without a tab is taken whole, since substr
    // accepts npos as a length.
    for (const Json& item : pane["items"].items) found.insert(item.text.substr(0, item.text.find('\t')));
    return found;
  }
  static std::string archiveFigures(const Json& t) {
    for (const Json* p : all(t, "statusbar3D"))
      if ((*p)["id"].asInt() == 398) return (*p)["text"].text;
    return "(no archive pane in the status bar)";
  }
  const Json* dialogCalled(const Json& t, const std::string& caption) {
    for (const Json* d : all(t, "#32770"))
      if ((*d)["text"].text == caption) return d;
    return nullptr;
  }
  // "N Files at P%" as zipinfo figures the archive.
  std::string zipinfoFigures() {
    std::string totals = shell("unzip -Z -t '" + data + "/t.zip'");
    // From "3 files, 900 bytes uncompressed, 450 bytes compressed:  50.0%" the last space gives
    // "50.0%", and the result is "3 Files at 50.0%".
    size_t files = totals.find(" files,"), colon = totals.rfind(' ');
    if (files == std::string::npos || colon == std::string::npos) return "(zipinfo: " + totals + ")";
    std::string percent = totals.substr(colon + 1);
    while (!percent.empty() && percent.back() == '\n') percent.pop_back();
    return totals.substr(0, files) + " Files at " + percent;
  }
  std::set<std::string> unzipNames() {
    std::istringstream lines(shell("unzip -Z1 '" + data + "/t.zip'"));
    std::set<std::string> found;
    for (std::string line; std::getline(lines, line);) found.insert(line);
    return found;
  }
};

TEST_F(Kx52Delete, AConfirmedDeleteUpdatesThePaneAndTheStatusBar) {
  start({"t.zip"});
  Json t = tree();
  const Json* pane = archivePane(t);
  ASSERT_TRUE(pane);
  ASSERT_EQ(names(*pane), (std::set<std::string>{"alpha.txt", "beta.txt", "gamma.bin"}));
  std::string before = archiveFigures(t);
  EXPECT_EQ(before, zipinfoFigures());

  // The first row is selected with the mouse; Edit > Delete asks first.
  ASSERT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  ASSERT_EQ((*archivePane(t))["selected"].items.size(), 1u);
  std::string chosen = (*archivePane(t))["items"].items[0].text;
  chosen = chosen.substr(0, chosen.find('\t'));
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 910"), "");
  const Json* confirm = nullptr;
  // Up to 100 looks, 100 ms apart. The loop ends before t is replaced again, so confirm still
  // points into the current snapshot.
  for (int i = 0; i < 100 && !confirm; ++i) {
    t = tree();
    confirm = dialogCalled(t, "Confirm Delete");
    if (!confirm) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(confirm) << "Confirm Delete is shown";
  std::string shown;
  for (const Json& c : (*confirm)["children"].items)
    if (c["id"].asInt() == 368) shown = c["text"].text;
  // The dialog puts a blank after the name, as in "alpha.txt ".
  EXPECT_EQ(shown, chosen + " ");
  EXPECT_EQ(kxauto("shot " + std::to_string((*confirm)["handle"].asInt()) + " '" + kBin + "/../delete-confirm.png'"), "");
  ASSERT_EQ(kxauto("key " + std::to_string((*confirm)["handle"].asInt()) + " Enter"), "");

  std::set<std::string> left{"alpha.txt", "beta.txt", "gamma.bin"};
  left.erase(chosen);
  // Running out of tries is not reported here; the checks below then fail and show the names
  // found.
  for (int i = 0; i < 100; ++i) {
    t = tree();
    if (archivePane(t) && names(*archivePane(t)) == left) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(archivePane(t));
  EXPECT_EQ(names(*archivePane(t)), left) << "the pane is read again";
  EXPECT_EQ(unzipNames(), left) << "unzip agrees";
  std::string after = archiveFigures(t);
  EXPECT_EQ(after, zipinfoFigures());
  // Pins the count itself, apart from zipinfo: "2 Files at " is 11 characters long.
  EXPECT_EQ(after.substr(0, 11), "2 Files at ") << after;
  EXPECT_EQ(all(t, "#32770").size(), 0u) << "no message after a delete that worked";
  EXPECT_EQ(kxauto("shot " + frameHandle(t) + " '" + kBin + "/../delete-after.png'"), "");
}

}  // namespace
