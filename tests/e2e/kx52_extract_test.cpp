// Edit > Extract on a real display with the real unzip engine: the members selected, the target
// confirmed and made on the user's Yes, and the files as unzip itself gives them.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

namespace fs = std::filesystem;

// Extracts a whole zip through the program and compares the files with those that unzip made from
// the same archive. SetUp builds the sources, the zip and the reference directory, then writes
// settings that name a target which doesn't exist yet; this must be done before the program
// starts. The test selects all members, accepts the target, lets it be made, waits for the files
// and compares contents, times and permissions one by one.
class Kx52Extract : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(kBin + "/KXDLL2.DLL", program + "/KXDLL2.DLL");
    // The members are chosen for their edge cases: a name that starts with a dash, a subdirectory,
    // and modes 755 and 600. The fixed old date makes a file stamped at extraction differ. The --
    // keeps touch from reading -v2.txt as options.
    ASSERT_NO_FATAL_FAILURE(inData("mkdir -p src/sub && cd src && seq 1 4000 > numbers.txt && "
                                   "echo read me > sub/readme.txt && echo two > ./-v2.txt && printf '#!/bin/sh\\n' > run.sh && "
                                   "chmod 755 run.sh && chmod 600 numbers.txt && touch -d '2020-02-03 04:05:06' -- * sub/* && "
                                   "zip -qr ../t.zip . && mkdir ../ref && cd ../ref && unzip -q ../t.zip"));
    target = data + "/out/deep target";
    // With restore_subdirs on, readme.txt has to come out under sub, where the test looks for it.
    std::ofstream(program + "/kx52.ini") << "[Confirmation]\ntarget_dir=True\n[switches]\nrestore_subdirs=On\n[Defaults]\nTarget="
                                         << dosPath(target) << "\n";
  }

  std::string Handle(const Json& node) { return std::to_string(node["handle"].asInt()); }


  void Shot(const Json& node, const std::string& name) {
    fs::create_directories(kBin + "/../screenshots");
    EXPECT_EQ(kxauto("shot " + Handle(node) + " '" + kBin + "/../screenshots/" + name + "'"), "");
  }

  // The host's form of the target; the settings file gets its DOS form.
  std::string target;
};

TEST_F(Kx52Extract, SelectedMembersComeOutAsUnzipGivesThem) {
  start({"t.zip"});
  Json t = tree();
  auto windows = all(t, "MDICHILD");
  ASSERT_EQ(windows.size(), 1u);
  const Json* pane = paneList(*windows[0], 1000);
  ASSERT_TRUE(pane);
  // Select All works on the pane in use, so the archive pane is clicked first.
  ASSERT_EQ(kxauto("click " + Handle(*pane) + " 20 8"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 913"), "");  // Select All in the archive pane
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 907"), "");

  const Json* question = Await(t, "Target Extraction Directory");
  ASSERT_TRUE(question);
  Shot(*question, "extract-target-question.png");
  ASSERT_EQ(kxauto("key " + Handle(*question) + " Enter"), "");  // the default target
  const Json* create = Await(t, "Does not exist.");
  ASSERT_TRUE(create);
  Shot(*create, "extract-create-target.png");
  ASSERT_EQ(kxauto("key " + Handle(*create) + " Enter"), "");  // Yes

  fs::path out(target);
  // Waits at most 200 times 50 ms. Running out of time isn't reported here; the missing file fails
  // in the loop below.
  for (int i = 0; i < 200 && !fs::exists(out / "sub" / "readme.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(kxauto("idle"), "");
  fs::path ref(data + "/ref");
  std::vector<std::string> names;
  // The names come from the reference, so a member that wasn't extracted is noticed.
  for (auto& e : fs::recursive_directory_iterator(ref))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), ref).string());
  // Keeps an empty reference from passing with nothing compared.
  ASSERT_EQ(names.size(), 4u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::ifstream a(out / name, std::ios::binary), b(ref / name, std::ios::binary);
    ASSERT_TRUE(a) << "extracted";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
    EXPECT_EQ(fs::last_write_time(out / name), fs::last_write_time(ref / name));
    EXPECT_EQ(fs::status(out / name).permissions(), fs::status(ref / name).permissions());
  }
  t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 906"), "");
  EXPECT_EQ(waitExit(pids.back(), 30), 0);
}

}  // namespace
