// Edit > Test on a real display with the real engines and launcher: a good and a damaged ZIP on the
// internal route and on the DOS route, each ending in a box that says what the test found.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

constexpr char kPassed[] = "The archive was tested: no errors were found.";
constexpr char kFailed[] = "The test found errors in the archive.";

class Kx52Test : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* file : {"KXDLL2.DLL", "pkunzip"})
      std::filesystem::copy_file(kBin + "/" + file, program + "/" + file);
    ASSERT_NO_FATAL_FAILURE(inData("seq 1 3000 > numbers.txt && zip -q good.zip numbers.txt && "
                                   "cp good.zip damaged.zip"));
    // A byte inside the compressed data: the member no longer matches its CRC.
    std::fstream damaged(data + "/damaged.zip", std::ios::in | std::ios::out | std::ios::binary);
    damaged.seekp(30 + 11 + 200);
    damaged.put('\x5a');
    // Shown DOS runs go without a terminal window here, so no window waits for a key after a failure.
    setenv("KX_TERMINAL", "/nonexistent/terminal", 1);
  }
  void TearDown() override {
    unsetenv("KX_TERMINAL");
    Kx52Program::TearDown();
  }

  // The texts of the message boxes on the screen.
  std::vector<std::pair<int, std::string>> boxes() {
    std::vector<std::pair<int, std::string>> found;
    Json t = tree();
    for (const Json* box : all(t, "#32770"))
      for (const Json& c : (*box)["children"].items)
        if (c["class"].text == "static" && !c["text"].text.empty()) found.emplace_back((*box)["handle"].asInt(), c["text"].text);
    return found;
  }

  // Runs Test on the archive the program was started with and answers every box (the engine's own
  // among them) until the program's outcome box comes; its text.
  std::string testOutcome() {
    Json t = tree();
    // The archive pane takes the focus: Test then works on the window's archive.
    auto windows = all(t, "MDICHILD");
    EXPECT_EQ(windows.size(), 1u);
    const Json* pane = windows.empty() ? nullptr : paneList(*windows[0], 1000);
    if (!pane) return "(no archive pane)";
    EXPECT_EQ(kxauto("click " + std::to_string((*pane)["handle"].asInt()) + " 20 8"), "");
    EXPECT_EQ(kxauto("idle"), "");
    EXPECT_EQ(kxauto("command " + frameHandle(t) + " 919"), "");
    for (int i = 0; i < 300; ++i) {
      for (const auto& [handle, text] : boxes()) {
        EXPECT_EQ(kxauto("key " + std::to_string(handle) + " Enter"), "");
        if (text.find(kPassed) != std::string::npos || text.find(kFailed) != std::string::npos) return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "(no outcome shown)";
  }
};

TEST_F(Kx52Test, TheOutcomeOfEachArchiveOnEachRouteIsShown) {
  struct Case {
    const char* route;
    const char* archive;
    const char* outcome;
  };
  for (const Case& c : {Case{"internal", "good.zip", kPassed}, Case{"internal", "damaged.zip", kFailed},
                        Case{"dos", "good.zip", kPassed}, Case{"dos", "damaged.zip", kFailed}}) {
    SCOPED_TRACE(std::string(c.route) + " " + c.archive);
    std::ofstream(program + "/kx52.ini") << "[switches]\nuse_pkzip=" << (std::string(c.route) == "dos" ? "On" : "Off")
                                         << "\n";
    start({c.archive});
    std::string outcome = testOutcome();
    EXPECT_NE(outcome.find(c.outcome), std::string::npos) << outcome;
    EXPECT_NE(outcome.find(c.archive), std::string::npos) << outcome;
    EXPECT_FALSE(std::filesystem::exists(program + "/KX5TEMP/cmndargs"));
    Json t = tree();
    ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
    EXPECT_EQ(waitExit(pids.back(), 30), 0);
  }
}

}  // namespace
