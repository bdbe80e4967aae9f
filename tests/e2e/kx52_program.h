// Runs of the program on the display: a private program directory with a copy of kx52, a data
// directory to start in, kxauto on the run's own automation socket, and walks of the window tree.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/json.h"

namespace kxtest {

inline const std::string kBin = KX_BIN_DIR;

inline std::string shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

inline void collect(const Json& nodes, const std::string& cls, std::vector<const Json*>& found) {
  for (const Json& n : nodes.items) {
    if (n["class"].text == cls) found.push_back(&n);
    collect(n["children"], cls, found);
  }
}

inline std::vector<const Json*> all(const Json& tree, const std::string& cls) {
  std::vector<const Json*> found;
  collect(tree, cls, found);
  return found;
}

// A window's child with an id in [first, first + 32): the archive list from 1000, the directory
// list from 1032 (the window's slot gives the rest).
inline const Json* paneList(const Json& window, int first) {
  for (const Json& c : window["children"].items)
    if (c["class"].text == "kxlistbox" && c["id"].asInt() >= first && c["id"].asInt() < first + 32) return &c;
  return nullptr;
}

// The first window of the tree whose text is `text` (a dialog by its caption).
inline const Json* WindowWithText(const Json& nodes, const std::string& text) {
  for (const Json& n : nodes.items) {
    if (n["text"].text == text) return &n;
    if (const Json* c = WindowWithText(n["children"], text)) return c;
  }
  return nullptr;
}

// A dialog's control by its id.
inline const Json* ItemOf(const Json& dialog, int id) {
  for (const Json& c : dialog["children"].items)
    if (c["id"].asInt() == id) return &c;
  return nullptr;
}

inline std::string HandleOf(const Json* node) { return node ? std::to_string((*node)["handle"].asInt()) : "0"; }

// The DOS spelling of a host path on the drive that holds the root.
inline std::string dosPath(std::string host) {
  std::replace(host.begin(), host.end(), '/', '\\');
  return "C:" + host;
}

class Kx52Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (make test runs this under Xvfb)";
    std::string pattern = (std::filesystem::temp_directory_path() / "kx52e2e-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    socket = dir + "/automation";
    // A program directory of its own: kx52.ini lives beside the program.
    program = dir + "/program";
    std::filesystem::create_directory(program);
    for (const char* file : {"kx52", "libkxplatform.so", "libkxsdl.so", "libkxdraw.so", "kxkbdtrp.exe"})
      std::filesystem::copy_file(kBin + "/" + file, program + "/" + file);
    data = dir + "/data";
    std::filesystem::create_directory(data);
  }
  void TearDown() override {
    for (pid_t p : pids) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  // `automation`: the socket of this start (a second start must not take the first one's).
  pid_t launch(const std::vector<std::string>& args, const std::string& automation = "") {
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("KX_AUTOMATION", (automation.empty() ? socket : automation).c_str(), 1);
      setenv("KX_WINDIR", dir.c_str(), 1);
      // The running copy is found through the runtime directory: only this test's copies meet.
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      unsetenv("KX_HEADLESS");
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      std::string log = dir + "/kx52-" + std::to_string(getpid()) + ".log";
      if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      if (chdir(data.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>("kx52")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv((program + "/kx52").c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }
  // Runs `script` in the data directory; a script that fails fails the test with its output.
  void inData(const std::string& script) {
    int status = 0;
    std::string out = shell("cd '" + data + "' && " + script, &status);
    ASSERT_EQ(status, 0) << out;
  }
  // The internal engines beside the program, for tests that change archives.
  void installEngines() {
    for (const char* engine : {"KXDLL1.DLL", "KXDLL2.DLL"})
      std::filesystem::copy_file(kBin + "/" + engine, program + "/" + engine);
  }
  void start(const std::vector<std::string>& args) {
    pids.push_back(launch(args));
    ASSERT_EQ(kxauto("--wait 30 idle"), "");
  }
  std::string kxauto(const std::string& args) {
    int status = 0;
    std::string out = shell("KX_AUTOMATION='" + socket + "' '" + kBin + "/kxauto' " + args, &status);
    return status == 0 ? "" : "kxauto " + args + ": " + out;
  }
  Json tree() {
    std::string out = shell("KX_AUTOMATION='" + socket + "' '" + kBin + "/kxauto' tree");
    Json j;
    EXPECT_TRUE(JsonReader(out).read(j)) << out;
    return j;
  }
  int waitExit(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -2;
  }
  // Posts the command to the frame and waits for the dialog of that caption.
  Json openDialog(const std::string& frame, const std::string& command, const std::string& caption) {
    EXPECT_EQ(kxauto("command " + frame + " " + command), "");
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(kxauto("idle"), "");
      Json t = tree();
      if (const Json* d = WindowWithText(t, caption)) return *d;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << caption << " did not open";
    return Json{};
  }
  // The top-level dialog or box whose caption or a control's text holds `text`, once it is up.
  const Json* Await(Json& t, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(kxauto("idle"), "");
      t = tree();
      for (const Json& n : t.items) {
        if (n["class"].text != "#32770" || !n["visible"].boolean) continue;
        if (n["text"].text.find(text) != std::string::npos) return &n;
        for (const Json& c : n["children"].items)
          if (c["text"].text.find(text) != std::string::npos) return &n;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "nothing shows " << text;
    return nullptr;
  }
  std::string frameHandle(const Json& t) { return std::to_string((*findClass(t, "Kestrix5"))["handle"].asInt()); }

  std::string dir, socket, program, data;
  std::vector<pid_t> pids;
};

}  // namespace kxtest
