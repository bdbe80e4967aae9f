// MSMAIL.EXE, the stand-in the Read command starts: which reader it runs on the mail folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/mail/mail_files.h"
#include "tests/platform/headless.h"

namespace {

// A program of the test's bin folder that records its arguments, one a line, in NAME.args.
void Recorder(const std::filesystem::path& bin, const std::string& name) {
  std::ofstream(bin / name) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
  chmod((bin / name).c_str(), 0755);
}

TEST(MailReader, TheChosenReaderElseATerminalReaderOpensTheMailFolder) {
  kxtest::TempDir dir;
  const std::filesystem::path bin = std::filesystem::path(dir.path()) / "bin";
  std::filesystem::create_directory(bin);
  for (const char* name : {"myreader", "xterm", "mutt"}) Recorder(bin, name);
  const std::string folder = dir.path() + "/My Mail";
  struct Case {
    std::string reader;     // the Reader key
    std::string path;       // PATH of the run
    int status;             // of MSMAIL.EXE
    const char* recorded;   // which recorder ran, "" none
    std::string arguments;  // what it was given
  } cases[] = {
      {(bin / "myreader").string() + " --folder %m", "/usr/bin:/bin", 0, "myreader", "--folder\n" + folder + "\n"},
      {"", bin.string(), 0, "xterm", "-e\nmutt\n-f\n" + folder + "\n"},
      {"", "/nonexistent", 1, "", ""},
      {"/nonexistent/reader", "/usr/bin:/bin", 1, "", ""},
  };
  for (const Case& c : cases) {
    for (const char* name : {"myreader", "xterm", "mutt"}) std::filesystem::remove(bin / (std::string(name) + ".args"));
    std::ofstream(dir.path() + "/MAPI.INI") << "[Mail]\nMaildir=" << folder << "\nReader=" << c.reader << "\n";
    const std::string command = "env KX_HEADLESS=1 KX_WINDIR='" + dir.path() + "' PATH='" + c.path +
                                "' ASAN_OPTIONS=detect_leaks=0 '" + KX_BIN_DIR + "/MSMAIL.EXE'";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.reader << " " << c.path;
    for (const char* name : {"myreader", "xterm", "mutt"}) {
      const std::filesystem::path args = bin / (std::string(name) + ".args");
      EXPECT_EQ(std::filesystem::exists(args), std::string(name) == c.recorded) << name << " for " << c.reader;
      if (std::string(name) == c.recorded) {
        EXPECT_EQ(mailtest::Slurp(args), c.arguments);
      }
    }
  }
}

}  // namespace
