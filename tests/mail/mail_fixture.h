// The mail library as the program loads it (MAPI.DLL and MSMAIL.EXE copied to C:\WORK), over a
// scratch Maildir, sending through a recording send command and reading through a reader that
// leaves a marker.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kx52/integration/mapi_library.h"
#include "mapi/mail_settings.h"
#include "mapi/simple_mapi.h"
#include "tests/mail/mail_files.h"
#include "tests/windows/archive_frame_fixture.h"
#include "tests/windows/dialog_answers.h"

namespace fixtures {

class Mail : public ArchiveFrame {
 protected:
  void SetUp() override {
    ArchiveFrame::SetUp();
    for (const char* file : {"MAPI.DLL", "MSMAIL.EXE"})
      std::filesystem::copy_file(std::filesystem::path(KX_BIN_DIR) / file, root / "c" / "WORK" / file);
    maildir = root / "Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(maildir / sub);
    // The send command records its arguments and the message it is given.
    recorder = root / "record";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.message\"\n";
    chmod(recorder.c_str(), 0755);
    refuser = root / "refuse";
    std::ofstream(refuser) << "#!/bin/sh\ncat > /dev/null\necho 'no relay' >&2\nexit 3\n";
    chmod(refuser.c_str(), 0755);
    marker = root / "reader-started";
    mailsettings::Settings settings;
    settings.maildir = maildir.string();
    settings.sendCommand = recorder.string() + " -t -oi";
    settings.reader = "touch " + marker.string();
    ASSERT_TRUE(mailsettings::Write(settings));
    ASSERT_EQ(LoadMapi(), kMapiLoaded);
  }
  void TearDown() override {
    UnloadMapi();
    MailSession = 0;
    ArchiveFrame::TearDown();
  }

  template <typename Proc>
  static Proc Entry(const char* name) {
    Proc proc = MapiEntryOf<Proc>(name);
    EXPECT_TRUE(proc) << name;
    return proc;
  }
  // A message delivered to new/ under `unique`.
  void Deliver(const std::string& unique, const std::string& subject, const std::string& extra = "") {
    std::ofstream(maildir / "new" / unique)
        << "From: Ann <ann@example.com>\nTo: me@example.com\nSubject: " << subject << "\n"
        << extra << "\nHello from " << subject << "\n";
  }
  // The file names of a Maildir folder, sorted.
  std::vector<std::string> Files(const char* sub) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(maildir / sub))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The recorded message's header lines (up to the first empty line).
  std::vector<std::string> RecordedHeaders() const {
    std::vector<std::string> lines;
    std::istringstream in(mailtest::Slurp(recorder.string() + ".message"));
    for (std::string line; std::getline(in, line) && !line.empty();) lines.push_back(line);
    return lines;
  }

  std::filesystem::path maildir, recorder, refuser, marker;
};

}  // namespace fixtures
