// kxaction as a file manager runs it: on the display, with nothing reading its errors. A failure
// shows a message box naming what went wrong and exits non-zero; success shows nothing.
#include <fcntl.h>

#include "tests/e2e/kx52_program.h"

namespace kxtest {
namespace {

namespace fs = std::filesystem;

// Runs the real kxaction as a child process on the display and judges it from outside. Action
// forks and starts it with its stderr sent to a file, the tests then look for its message box
// through the automation socket, and the exit code is collected last. Failing runs have to be
// answered with a key before they end, while successful runs must end with no key at all.
class KxactionVisible : public Kx52Program {
 protected:
  // Starts kxaction with `args` on this test's automation socket; its errors go to `errors`.
  pid_t Action(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("KX_AUTOMATION", socket.c_str(), 1);
      unsetenv("KX_HEADLESS");
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      // O_TRUNC empties the file for each run, so a report found there later comes from the latest
      // run and not from an earlier case.
      int err = open(errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // The child leaves through _exit, so it never returns into the test code it was forked from.
      // 126 means the setup failed, 127 that execv did.
      if (err < 0 || dup2(err, 2) < 0 || chdir(data.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>("kxaction")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv((kBin + "/kxaction").c_str(), argv.data());
      _exit(127);
    }
    pids.push_back(pid);
    return pid;
  }
  std::string errors() { return dir + "/kxaction.err"; }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(KxactionVisible, AFailureShowsAMessageBoxAndExitsNonZero) {
  // Blanks, quotes and a dollar sign must reach the message unchanged.
  const std::string missing = data + "/gone 'q' $x.zip";
  const std::string text = data + "/notes.txt";
  const std::string broken = data + "/broken.zip";
  std::ofstream(text) << "just text\n";
  // Just the four signature bytes of a zip local header, with no entry behind them.
  std::ofstream(broken) << std::string("PK\x03\x04", 4);
  const struct {
    std::vector<std::string> args;
    std::string caption, says, shot;
    // A negative value accepts any exit code above zero; otherwise the code must match exactly.
    int exit;
  } cases[] = {
      {{"extract-here", "--", missing}, "Kestrix - Extract Here", missing + " does not exist", "kxaction-missing.png", 2},
      {{"extract-to-folder", "--", text}, "Kestrix - Extract To Folder", text + " is not a zip or arj archive", "", 2},
      {{"add-to-zip", "--", missing}, "Kestrix - Add To Zip Archive", missing + " does not exist", "", 2},
      {{"extract-to-folder", "--", broken}, "Kestrix - Extract To Folder", "broken.zip", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    pid_t pid = Action(c.args);
    ASSERT_EQ(kxauto("--wait 30 idle"), "") << Read(errors());
    Json t;
    const Json* box = Await(t, c.says);
    ASSERT_TRUE(box) << Read(errors());
    EXPECT_EQ((*box)["text"].text, c.caption);
    if (!c.shot.empty()) {
      fs::create_directories(kBin + "/../screenshots");
      EXPECT_EQ(kxauto("shot " + HandleOf(box) + " '" + kBin + "/../screenshots/" + c.shot + "'"), "");
    }
    // -2 stands for still running, so this has to be checked before Enter closes the box.
    EXPECT_EQ(waitExit(pid, 1), -2) << "it waits for the box to be read";
    ASSERT_EQ(kxauto("key " + HandleOf(box) + " Enter"), "");
    int code = waitExit(pid, 30);
    if (c.exit >= 0) EXPECT_EQ(code, c.exit);
    else EXPECT_GT(code, 0);
    EXPECT_NE(Read(errors()).find(c.says), std::string::npos) << "stderr keeps the report: " << Read(errors());
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"broken.zip", "notes.txt"})) << "a failing action makes nothing";
}

TEST_F(KxactionVisible, SuccessShowsNothing) {
  std::ofstream(data + "/a.txt") << "alpha\n";
  // Removing a.txt after zipping means the later read can succeed only if extraction brought it
  // back.
  ASSERT_EQ(shell("cd '" + data + "' && zip -q in.zip a.txt && rm a.txt"), "");
  // A box would keep it running: it ends by itself.
  EXPECT_EQ(waitExit(Action({"extract-here", "--", data + "/in.zip"}), 30), 0) << Read(errors());
  EXPECT_EQ(Read(data + "/a.txt"), "alpha\n");
  EXPECT_EQ(waitExit(Action({"add-to-zip", "--", data + "/a.txt"}), 30), 0) << Read(errors());
  EXPECT_TRUE(fs::exists(data + "/a.zip"));
}

}  // namespace
}  // namespace kxtest
