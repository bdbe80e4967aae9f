// The demonstration window on a real display, driven through kxauto and the X server itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/json.h"

using namespace kxtest;

namespace {

// Starts kxdemo as a child process and drives it from outside, with kxauto over a Unix socket and
// with xdotool through the X server. Demo gives each test a directory of its own for the socket,
// the log and the pictures. The field pid ties its methods together: start sets it, exitStatus
// clears it once the child has ended, and TearDown kills what is left. Since start returns right
// after the fork, a test that talks to the program first uses kxauto's --wait.
const std::string kBin = KX_BIN_DIR;

// The status stays -1 when the command could not be started or did not exit normally, so a
// comparison with 0 or 1 fails in both cases.
struct Outcome {
  int status = -1;
  std::string out;
};

// Error output is merged into out, so tests can search it for messages. In a command joined with
// && the redirection covers only the last part. The pipe is read to its end before pclose, so a
// child with much output does not block.
Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (make test runs this under Xvfb)";
    std::string pattern = (std::filesystem::temp_directory_path() / "kxe2e-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs the string's own
    // buffer.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    // The program refuses a socket directory with any mode other than 0700, so the mode is set
    // explicitly.
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    socket = dir + "/automation";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // After a skipped SetUp dir is still empty. The overload with an error code does not throw, so
    // the clean-up cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Each call overwrites pid, so a test that starts two copies must keep the first number itself,
  // or TearDown will not end that copy.
  void start(const std::string& automationPath, bool headless = false) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // If the test process dies without reaching TearDown, the kernel kills the child, which
      // would otherwise stay on the display.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("KX_AUTOMATION", automationPath.c_str(), 1);
      setenv("KX_WINDIR", dir.c_str(), 1);
      if (headless) setenv("KX_HEADLESS", "1", 1);
      else unsetenv("KX_HEADLESS");
      // The display libraries' own leaks cannot be told apart with the fast unwinder, and the slow
      // one deadlocks beside their threads; the headless tests check the platform for leaks.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      std::string log = dir + "/demo.log";
      if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      execl((kBin + "/kxdemo").c_str(), "kxdemo", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves out the exit handlers and buffered output that
      // the fork copied from the test process.
      _exit(127);
    }
  }
  Outcome kxauto(const std::string& args) {
    return run("KX_AUTOMATION='" + socket + "' '" + kBin + "/kxauto' " + args);
  }
  Json tree() {
    Outcome r = kxauto("tree");
    Json j;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(JsonReader(r.out).read(j)) << r.out;
    return j;
  }
  // Looks 20 times a second, so a limit of 20 means 400 looks 50 ms apart. The result is the exit
  // code, -1 for an end by a signal, or -2 if the child is still running. Once the child is reaped
  // pid becomes -1, as the system may give its number to another process and TearDown must not
  // kill that.
  int exitStatus(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2;
  }
  std::string dir, socket;
  pid_t pid = -1;
};

TEST_F(Demo, ClicksKeysTreeAndScreenshotOnARealWindow) {
  start(socket);
  Outcome idle = kxauto("--wait 20 idle");
  ASSERT_EQ(idle.status, 0) << idle.out;
  Json t = tree();
  ASSERT_EQ(t.kind, Json::Array);
  const Json* frame = findClass(t, "kxdemoframe");
  const Json* box = findClass(t, "kxdemobox");
  const Json* typing = findClass(t, "kxdemotyping");
  ASSERT_TRUE(frame && box && typing);
  EXPECT_EQ(frame->fields.at("text").text, "Kestrix platform demonstration");
  EXPECT_TRUE((*frame)["visible"].boolean);
  EXPECT_EQ((*box)["id"].asInt(), 101);
  EXPECT_EQ((*box)["text"].text, "Click me");
  std::string boxH = std::to_string((*box)["handle"].asInt());
  std::string typingH = std::to_string((*typing)["handle"].asInt());
  std::string frameH = std::to_string((*frame)["handle"].asInt());
  // Copied, because t is replaced by a new tree below, after which frame, box and typing must not
  // be used.
  const Json boxRect = (*box)["rect"];
  const Json frameRect = (*frame)["rect"];

  ASSERT_EQ(kxauto("click " + boxH + " 10 10").status, 0);
  // Backspace removes the c, then come d, a space and a capital X, which makes "abd X".
  ASSERT_EQ(kxauto("key " + typingH + " abc Backspace d Space Shift+X").status, 0);
  ASSERT_EQ(kxauto("idle").status, 0);
  t = tree();
  EXPECT_EQ((*findClass(t, "kxdemobox"))["text"].text, "Clicked 1");
  EXPECT_EQ((*findClass(t, "kxdemotyping"))["text"].text, "abd X");

  // A click through the X server reaches the same box through the SDL window.
  // Raised first: other tests may show windows on the same display.
  const Json& r = boxRect;
  int cx = (r["left"].asInt() + r["right"].asInt()) / 2, cy = (r["top"].asInt() + r["bottom"].asInt()) / 2;
  Outcome x = run("xdotool search --sync --pid " + std::to_string(pid) + " windowraise mousemove " +
                  std::to_string(cx) + " " + std::to_string(cy) + " click 1");
  ASSERT_EQ(x.status, 0) << x.out;
  bool clickedTwice = false;
  // Events from the X server arrive in their own time, so the tree is read up to 40 times, 100 ms
  // apart, before the click counts as lost.
  for (int i = 0; i < 40 && !clickedTwice; ++i) {
    kxauto("idle");
    clickedTwice = (*findClass(tree(), "kxdemobox"))["text"].text == "Clicked 2";
    if (!clickedTwice) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(clickedTwice);

  // Typed through the X server: characters come from the host's text, once each.
  Outcome typed = run("xdotool search --sync --pid " + std::to_string(pid) + " windowraise && xdotool type --delay 20 ' Hi, (5*4)!'");
  ASSERT_EQ(typed.status, 0) << typed.out;
  // The typed text follows the "abd X" left by the keys above, so a character that is lost or
  // comes twice shows up in the comparison.
  std::string expected = "abd X Hi, (5*4)!", got;
  for (int i = 0; i < 40 && got != expected; ++i) {
    kxauto("idle");
    got = (*findClass(tree(), "kxdemotyping"))["text"].text;
    if (got != expected) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(got, expected);

  std::string png = dir + "/frame.png";
  Outcome shot = kxauto("shot " + frameH + " '" + png + "'");
  ASSERT_EQ(shot.status, 0) << shot.out;
  std::ifstream in(png, std::ios::binary);
  unsigned char head[24] = {};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(head), 24));
  EXPECT_EQ(head[1], 'P');
  // PNG stores its numbers with the highest byte first. After 8 bytes of signature and 8 of chunk
  // length and type, the width is at offset 16 and the height at 20.
  auto be32 = [&](int o) { return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3]; };
  const Json& fr = frameRect;
  EXPECT_EQ(be32(16), fr["right"].asInt() - fr["left"].asInt());
  EXPECT_EQ(be32(20), fr["bottom"].asInt() - fr["top"].asInt());
  if (const char* keep = getenv("KX_SHOT_DIR"))
    std::filesystem::copy_file(png, std::string(keep) + "/e2e-frame.png", std::filesystem::copy_options::overwrite_existing);

  Outcome bad = kxauto("click 1 0 0");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("no window 1"), std::string::npos) << bad.out;

  ASSERT_EQ(kxauto("command " + frameH + " 201").status, 0);
  EXPECT_EQ(exitStatus(20), 0) << "the demo ends when its command 201 destroys the frame";
}

TEST_F(Demo, AutomationIsRefusedUnlessTheSocketDirectoryIsPrivate) {
  std::string open = dir + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  // The umask can take bits away from the mode given to mkdir, so chmod sets exactly 0755.
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  // Headless, so that no window of this test covers the other one's on the shared display.
  start(open + "/automation", true);
  EXPECT_EQ(exitStatus(20), 1) << "with no display and no automation the demo stops";
  std::ifstream log(dir + "/demo.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Automation refused: " + open + " must have mode 0700"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(open + "/automation"));
}

TEST_F(Demo, ASecondStartLeavesTheFirstCopysSocketAlone) {
  // A socket left behind by a copy that ended is taken over.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Closing does not remove the file that bind made, so the name remains with nobody listening on
  // it.
  close(stale);
  start(socket, true);
  ASSERT_EQ(kxauto("--wait 30 idle").status, 0);
  struct stat before{};
  ASSERT_EQ(lstat(socket.c_str(), &before), 0);
  const pid_t first = pid;

  start(socket, true);
  EXPECT_EQ(exitStatus(20), 1) << "the second copy has neither a display nor the interface";
  // start opens the log for writing from the beginning, so the second start has emptied it of the
  // first copy's earlier lines.
  std::ifstream log(dir + "/demo.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("another copy of the program listens on " + socket), std::string::npos) << text;
  // exitStatus has set pid to -1 if the second copy ended. If it still runs, it must be killed
  // here, because the next step gives pid back to the first copy for TearDown.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = first;
  struct stat after{};
  ASSERT_EQ(lstat(socket.c_str(), &after), 0) << "the socket is still there";
  // The name alone would not show that a copy had deleted the socket and made a new one; the inode
  // number normally would.
  EXPECT_EQ(after.st_ino, before.st_ino) << "and still the first copy's";
  EXPECT_EQ(kxauto("idle").status, 0);
}

TEST(Kxauto, HelpDocumentsEveryOperation) {
  Outcome r = run("'" + kBin + "/kxauto' --help");
  EXPECT_EQ(r.status, 0);
  for (const char* op : {"tree", "idle", "click HANDLE X Y", "key HANDLE", "command HANDLE ID", "shot HANDLE FILE.png", "KX_AUTOMATION",
                         "select HANDLE INDEX [ctrl|shift]", "settext HANDLE TEXT", "menu HANDLE ID", "greyed"})
    EXPECT_NE(r.out.find(op), std::string::npos) << op;
  // env -u removes the variable for this one call, so the result does not depend on the
  // environment the tests run in.
  Outcome none = run("env -u KX_AUTOMATION '" + kBin + "/kxauto' tree");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("KX_AUTOMATION"), std::string::npos);
}

}  // namespace
