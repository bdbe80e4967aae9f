// One instance per user and display, with real processes.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/shell.h"
#include "tests/platform/headless.h"

using namespace kxtest;
namespace fs = std::filesystem;

namespace {

// Each process has its own copy of these two after a fork. Only StartFirst's child sets logFile,
// so the test process records what it receives in `received` alone.
std::string received;
fs::path logFile;

// The text is copied while the message is being handled. The tests look for the reply 77 on the
// sending side, which shows that the result travels back between the processes. "quit" destroys
// the frame and ends the message loop, but not the process.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == KXM_OPENCOMMANDLINE) {
    received = reinterpret_cast<const char*>(l);
    if (!logFile.empty()) std::ofstream(logFile, std::ios::app) << received << "\n";
    if (received == "quit") {
      DestroyWindow(h);
      PostQuitMessage(0);
    }
    return 77;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeFrame() {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "Kestrix5";
  RegisterClass(&wc);
  return CreateWindow("Kestrix5", "Kestrix 5.1", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
}

class Instance : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KX_HEADLESS", "1", 1);
    setenv("KX_WINDIR", dir.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    socket_ = fs::path(dir.path()) / "kestrix" / "instance-headless.sock";
  }
  // A first copy in a process of its own: it writes what it is sent to `log`, one line each, and
  // after "quit" lingers `linger` seconds before it ends, as a copy shutting down does.
  pid_t StartFirst(const fs::path& log, int linger) {
    // The parent returns with the child's id. The child never returns to the test: it leaves by
    // _exit, which skips destructors, so it does not remove the temporary directory that the
    // parent still uses.
    pid_t pid = fork();
    if (pid != 0) return pid;
    alarm(60);  // never outlives a test that failed half-way
    logFile = log;
    // The exit codes 2 and 3 tell the two early failures apart in the status the parent prints.
    if (FindWindow("Kestrix5", nullptr) != 0 || !KxIsFirstInstance()) _exit(2);
    if (!MakeFrame()) _exit(3);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    std::ofstream(log, std::ios::app) << "closed\n";
    std::this_thread::sleep_for(std::chrono::seconds(linger));
    _exit(0);
  }
  bool WaitForSocket() {
    // Waits at most 400 * 25 ms = 10 seconds.
    for (int i = 0; i < 400; ++i) {
      if (fs::exists(socket_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  TempDir dir;
  fs::path socket_;
};

std::string Lines(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(Instance, ASecondCopyHandsItsCommandLineToTheFirst) {
  fs::path log = fs::path(dir.path()) / "first.log";
  pid_t first = StartFirst(log, 0);
  ASSERT_TRUE(WaitForSocket());
  struct stat st;
  ASSERT_EQ(stat(socket_.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The name differs from the registered one in case, and the window belongs to another process;
  // it has to be found all the same.
  HWND other = FindWindow("kestrix5", nullptr);
  ASSERT_NE(other, 0);
  EXPECT_FALSE(KxIsFirstInstance());
  EXPECT_EQ(SendMessage(other, KXM_OPENCOMMANDLINE, 0, reinterpret_cast<LPARAM>("C:\\WORK\\Some File.ZIP")), 77);
  EXPECT_EQ(SendMessage(other, KXM_OPENCOMMANDLINE, 0, reinterpret_cast<LPARAM>("quit")), 77);
  int status = 0;
  // Waiting for the exit also makes sure that the log is complete before it is read.
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Lines(log), "C:\\WORK\\Some File.ZIP\nquit\nclosed\n");
}

TEST_F(Instance, ACopyStartedWhileTheFirstShutsDownBecomesTheFirst) {
  // The third copy is made now, before this process has windows of its own to pass on to it, and
  // starts when told.
  int go[2];
  // The pipe is a gate: the third copy blocks in read until one byte arrives.
  ASSERT_EQ(pipe(go), 0);
  pid_t third = fork();
  if (third == 0) {
    // With its own write end closed, the third copy sees the end of the pipe and exits with 3 if
    // the parent goes away without writing.
    close(go[1]);
    alarm(60);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(3);
    HWND h = FindWindow("Kestrix5", nullptr);
    _exit(h && SendMessage(h, KXM_OPENCOMMANDLINE, 0, reinterpret_cast<LPARAM>("from the third")) == 77 ? 0 : 1);
  }
  close(go[0]);
  fs::path log = fs::path(dir.path()) / "first.log";
  // The three seconds of lingering keep the old process alive while this one takes its place.
  pid_t first = StartFirst(log, 3);
  ASSERT_TRUE(WaitForSocket());
  HWND old = FindWindow("Kestrix5", nullptr);
  ASSERT_NE(old, 0);
  SendMessage(old, KXM_OPENCOMMANDLINE, 0, reinterpret_cast<LPARAM>("quit"));
  // The first copy is still running, its frame gone: this one takes over.
  EXPECT_EQ(FindWindow("Kestrix5", nullptr), 0);
  EXPECT_TRUE(KxIsFirstInstance());
  // With WNOHANG, 0 means that the child has not ended yet.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the old copy should still be shutting down";
  HWND frame = MakeFrame();
  ASSERT_NE(frame, 0);
  // Sent only once the frame exists, so the third copy has a window to find.
  ASSERT_EQ(write(go[1], "!", 1), 1);
  close(go[1]);
  int status = -1;
  // A plain blocking wait would hang, because the third copy's SendMessage is answered only while
  // this process handles messages. The loop gives up after about 2000 * 5 ms = 10 seconds; status
  // is then still -1, which does not count as a normal exit.
  for (int i = 0; i < 2000 && waitpid(third, &status, WNOHANG) == 0; ++i) {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(received, "from the third");
  // Collects the first copy, so that no child is left behind.
  waitpid(first, nullptr, 0);
}

TEST_F(Instance, AStaleSocketIsCleanedUp) {
  fs::create_directories(socket_.parent_path());
  // Sets the mode explicitly, because the umask affects the one given at creation. Only the dead
  // socket is left as an obstacle.
  chmod(socket_.parent_path().c_str(), 0700);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(fd);  // a copy that died: the file stays, nobody listens
  EXPECT_EQ(FindWindow("Kestrix5", nullptr), 0);
  EXPECT_TRUE(KxIsFirstInstance());
  int probe = socket(AF_UNIX, SOCK_STREAM, 0);
  // Connecting works only if somebody listens, so the leftover file must have been replaced by a
  // live socket.
  EXPECT_EQ(connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(probe);
}

TEST_F(Instance, ADirectoryOthersCanEnterIsNotUsed) {
  fs::create_directories(socket_.parent_path());
  chmod(socket_.parent_path().c_str(), 0777);
  EXPECT_EQ(FindWindow("Kestrix5", nullptr), 0);
  // No other copy runs, yet the answer is no: without a directory private to the user the claim
  // fails and no socket is made.
  EXPECT_FALSE(KxIsFirstInstance());
  EXPECT_FALSE(fs::exists(socket_));
}

}  // namespace
