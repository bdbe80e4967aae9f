// The program on a display of its own that goes away while a message box is up.
#include <fcntl.h>

#include "tests/e2e/kx52_program.h"

namespace kxtest {
namespace {

class Kx52DisplayLost : public Kx52Program {
 protected:
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
    if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
    Kx52Program::TearDown();
  }
  // Starts an X server of its own and points DISPLAY at it for the programs started after.
  void startServer() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    savedDisplay = getenv("DISPLAY");
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  pid_t server = 0;
  std::string savedDisplay;
};

TEST_F(Kx52DisplayLost, TheProgramEndsWhenItsDisplayGoesAway) {
  startServer();
  // A message box is up when the display goes: the program sits in a modal loop.
  start({});
  ASSERT_EQ(kxauto("command " + frameHandle(tree()) + " 1031"), "");
  ASSERT_EQ(kxauto("idle"), "");
  ASSERT_NE(findClass(tree(), "#32770"), nullptr);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  server = 0;
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_EQ(waitExit(pids[0], 30), 1) << "the program must end, not spin, when its display is gone";
}

}  // namespace
}  // namespace kxtest
