// Dragging a file out to another program on a real display: a window of the platform holds the
// button down while the X server (or kxauto) moves the pointer onto a window of another program
// that takes XDND drops, and that program receives the file's URI.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/json.h"

namespace {

const std::string kBin = KX_BIN_DIR;
const std::string kTests = kBin + "/../tests";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class XdndDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (make test runs this under Xvfb)";
    std::string pattern = (std::filesystem::temp_directory_path() / "kxxdnd-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    std::filesystem::create_directories(dir + "/windir");
    std::filesystem::create_directories(dir + "/auto");
    std::filesystem::permissions(dir + "/auto", std::filesystem::perms::owner_all);
    std::ofstream(dir + "/windir/PLATFORM.INI") << "[Drives]\nC=/\n";
    // A name that every part of a URI must survive: blanks, %, #, ?, non-ASCII.
    file = dir + "/Drop Me 100% #1 ?caf\xC3\xA9 \xE2\x82\xAC.txt";
    std::ofstream(file) << "dropped";
  }
  void TearDown() override {
    for (pid_t p : pids) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  pid_t start(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("KX_WINDIR", (dir + "/windir").c_str(), 1);
      setenv("KX_AUTOMATION", socket().c_str(), 1);
      unsetenv("KX_HEADLESS");
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    pids.push_back(pid);
    return pid;
  }
  // Waits until the file holds the text; false after the seconds.
  static bool waitFor(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (readFile(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The exit status of a started program, -2 when it is still running after the seconds.
  int exitOf(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pids.erase(std::find(pids.begin(), pids.end(), pid));
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2;
  }
  static int sh(const std::string& command) { return std::system(command.c_str()); }
  std::string socket() const { return dir + "/auto/socket"; }
  std::string kxauto(const std::string& args) const { return "KX_AUTOMATION='" + socket() + "' '" + kBin + "/kxauto' " + args; }

  std::string dir, file;
  std::vector<pid_t> pids;
};

TEST_F(XdndDrop, TheOtherProgramReceivesTheFilesUriOrIsToldWhyNot) {
  // The expected URI, spelled out: the percent-encoding of the name above.
  std::string uri = "file://" + dir + "/Drop%20Me%20100%25%20%231%20%3Fcaf%C3%A9%20%E2%82%AC.txt";
  enum How { XServer, Kxauto, AtOnce };  // the pointer moved by the X server or kxauto, or no drag
  struct Case {
    const char* name;
    How how;
    const char* target;  // how the other program behaves
    int targetExit;      // 0: it took the drop; 2: nothing was dropped
    const char* sourceSays;
  } cases[] = {
      {"drag with the button held", XServer, "", 0, "dropped"},
      {"drag through the automation interface", Kxauto, "", 0, "dropped"},
      {"drop with no button held", AtOnce, "", 0, "dropped"},
      {"a target that never answers", AtOnce, "silent", 2, "the program did not answer"},
      {"a target that takes nothing", AtOnce, "refuse", 2, "does not take these files there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tag = dir + "/" + std::to_string(&c - cases);
    std::string uris = tag + ".uris", targetLog = tag + ".target", sourceLog = tag + ".source", errs = tag + ".err";
    pid_t target = start({kTests + "/xdnd_target", uris, "600", "100", "400", "300", "6", c.target}, targetLog,
                         tag + ".target-err");
    ASSERT_TRUE(waitFor(targetLog, "ready", 10));
    std::vector<std::string> args = {kTests + "/xdnd_source", file};
    if (c.how == AtOnce) args.insert(args.end(), {"700", "200"});
    pid_t source = start(args, sourceLog, errs);
    ASSERT_TRUE(waitFor(sourceLog, "ready", 10)) << readFile(errs);
    if (c.how == Kxauto) {
      std::string tree;
      FILE* p = popen(kxauto("--wait 10 tree").c_str(), "r");
      ASSERT_TRUE(p);
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) tree.append(buf, n);
      ASSERT_EQ(pclose(p), 0) << tree;
      kxtest::Json j;
      ASSERT_TRUE(kxtest::JsonReader(tree).read(j)) << tree;
      const kxtest::Json* w = kxtest::findClass(j, "kxdragsource");
      ASSERT_TRUE(w) << tree;
      std::string handle = std::to_string((*w)["handle"].asInt());
      // Neither handle 0 nor a missing point is a drag.
      EXPECT_NE(sh(kxauto("drag " + handle + " 60 60 0 700 150")), 0);
      EXPECT_NE(sh(kxauto("drag " + handle + " 60 60 screen 700")), 0);
      ASSERT_EQ(sh(kxauto("drag " + handle + " 60 60 screen 700 150 6")), 0);
    }
    if (c.how == XServer) {
      // Pressed in the source window, dragged in steps across the gap onto the other window.
      ASSERT_EQ(sh("xdotool mousemove 100 100 mousedown 1"), 0);
      for (int x = 150; x <= 700; x += 110) {
        ASSERT_EQ(sh("xdotool mousemove " + std::to_string(x) + " 150"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_TRUE(waitFor(targetLog, "position", 5)) << readFile(targetLog);
      ASSERT_EQ(sh("xdotool mouseup 1"), 0);
    }
    EXPECT_EQ(exitOf(target, 10), c.targetExit) << readFile(targetLog);
    EXPECT_TRUE(waitFor(c.targetExit ? errs : sourceLog, c.sourceSays, 10)) << readFile(sourceLog) << readFile(errs);
    if (c.how != AtOnce) {
      EXPECT_NE(readFile(sourceLog).find("over KxForeignWindow"), std::string::npos) << readFile(sourceLog);
    }
    if (c.targetExit == 0) {
      EXPECT_EQ(readFile(uris), uri + "\n");
      EXPECT_NE(readFile(targetLog).find("enter 5"), std::string::npos) << readFile(targetLog);
    } else {
      EXPECT_FALSE(std::filesystem::exists(uris));
    }
    EXPECT_EQ(exitOf(source, 0), -2) << "the source keeps running: " << readFile(errs);
    kill(source, SIGKILL);
    exitOf(source, 5);
  }
}

}  // namespace
