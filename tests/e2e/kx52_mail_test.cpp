// The Mail menu on a real display: greyed without MAPI.DLL in the program directory; with it, the
// library's sign-in dialog, log on, find, read and a message composed in the library's own dialog
// and sent with the open archive through a recording send command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/e2e/kx52_program.h"
#include "tests/mail/mail_files.h"

using namespace kxtest;
using mailtest::AppearsSoon;
using mailtest::Slurp;

namespace {

// Checks the Mail menu by driving the program through kxauto and reading its window tree back.
// MailStates turns the menu into a string of letters, one per id below and in this order, so
// EGGGGGG means that 4044 alone can be chosen. Window and ChildHandle turn captions and control
// ids into the handles that kxauto commands take. The second test is one session whose steps build
// on each other: sign in, find, read, then send, with the letters compared after the steps up to
// reading.
constexpr int kMailCommands[] = {4044, 4045, 4047, 4050, 4051, 4052, 4053};

class Kx52Mail : public Kx52Program {
 protected:
  // The seven Mail items as E or G, read from the opened pop-up.
  std::string MailStates() {
    Json t = tree();
    const Json* frame = findClass(t, "Kestrix5");
    if (!frame) return "no frame";
    for (const Json& item : (*frame)["menu"].items)
      if (item["text"].text == "&Mail") {
        EXPECT_EQ(kxauto("menu " + frameHandle(t) + " " + std::to_string(item["id"].asInt())), "");
        break;
      }
    // The tree is a snapshot, so it is read again once the pop-up is open; the states come from
    // this second reading.
    t = tree();
    frame = findClass(t, "Kestrix5");
    std::string states;
    for (const Json& item : (*frame)["menu"].items)
      if (item["text"].text == "&Mail")
        for (int id : kMailCommands)
          for (const Json& entry : item["items"].items)
            if (entry["id"].asInt() == id) states += entry["greyed"].boolean ? 'G' : 'E';
    return states;
  }
  // The handle of the top-level window with this caption, waiting for it to open.
  std::string Window(const std::string& caption) {
    // Up to 100 looks 50 ms apart, so at least five seconds pass before the empty string reports
    // that no visible window has the caption.
    for (int i = 0; i < 100; ++i) {
      for (const Json& n : tree().items)
        if (n["text"].text == caption && n["visible"].boolean) return std::to_string(n["handle"].asInt());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  // Looks once without waiting, so the window must already be open, as after Window has returned
  // its handle.
  std::string ChildHandle(const std::string& caption, int id) {
    for (const Json& n : tree().items)
      if (n["text"].text == caption)
        for (const Json& c : n["children"].items)
          if (c["id"].asInt() == id) return std::to_string(c["handle"].asInt());
    return "";
  }
  // Must run before start in a test that needs mail. SetUp leaves these two files out, which is
  // what the greyed test relies on.
  void InstallLibrary() {
    for (const char* file : {"MAPI.DLL", "MSMAIL.EXE"})
      std::filesystem::copy_file(kBin + "/" + file, program + "/" + file);
  }
  void Shot(const std::string& window, const std::string& name) {
    // Outside the test's own directory, which TearDown removes, so the pictures outlive the run.
    std::filesystem::create_directories(kBin + "/../screenshots");
    EXPECT_EQ(kxauto("shot " + window + " '" + kBin + "/../screenshots/" + name + "'"), "");
  }
};

TEST_F(Kx52Mail, WithoutTheLibraryEveryMailItemIsGreyed) {
  start({});
  EXPECT_EQ(MailStates(), "GGGGGGG");
}

TEST_F(Kx52Mail, TheLibrarySignsInFindsReadsAndSendsTheOpenArchive) {
  InstallLibrary();
  const std::string maildir = dir + "/Maildir";
  for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(maildir + "/" + sub);
  std::ofstream(maildir + "/new/1.a.host") << "From: ann@example.com\nSubject: hello\n\nHi\n";
  const std::string recorder = dir + "/record";
  // The script writes its standard input beside itself, so the sent message lands in
  // record.message.
  std::ofstream(recorder) << "#!/bin/sh\ncat > \"$0.message\"\n";
  chmod(recorder.c_str(), 0755);
  ASSERT_EQ(shell("cd '" + data + "' && echo one > one.txt && zip -q Parcel.zip one.txt"), "");
  // Not set up yet: Log On brings the sign-in dialog, which is cancelled once, then accepted.
  std::ofstream(dir + "/MAPI.INI") << "[Mail]\nSendCommand=" << recorder << "\nReader=touch " << dir
                                   << "/reader-started\n";
  // launch forks, so the program inherits MAILDIR from this process; it is unset after start to
  // keep it out of later runs.
  setenv("MAILDIR", maildir.c_str(), 1);
  start({data + "/Parcel.zip"});
  unsetenv("MAILDIR");
  ASSERT_EQ(MailStates(), "EGGGGGG");
  const std::string frame = frameHandle(tree());

  ASSERT_EQ(kxauto("command " + frame + " 4044"), "");
  std::string signIn = Window("Mail Sign In");
  ASSERT_NE(signIn, "");
  Shot(signIn, "mail-sign-in.png");
  // Command 2 is the standard Cancel id, and command 1 further down is OK.
  ASSERT_EQ(kxauto("command " + signIn + " 2"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ(MailStates(), "EGGGGGG") << "a cancelled sign-in logs nobody on";

  ASSERT_EQ(kxauto("command " + frame + " 4044"), "");
  signIn = Window("Mail Sign In");
  ASSERT_NE(signIn, "");
  ASSERT_EQ(kxauto("command " + signIn + " 1"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_EQ(MailStates(), "GEEEGGG");
  EXPECT_NE(Slurp(dir + "/MAPI.INI").find("Maildir=" + maildir), std::string::npos);

  EXPECT_EQ(kxauto("menu " + frame + " 4050"), "");
  EXPECT_EQ(MailStates(), "GEEEEEG");
  EXPECT_EQ(kxauto("menu " + frame + " 4052"), "");
  EXPECT_EQ(MailStates(), "GEEEEEE");
  // In a Maildir, a message moved from new to cur with the S flag has been seen.
  EXPECT_TRUE(std::filesystem::exists(maildir + "/cur/1.a.host:2,S"));
  EXPECT_TRUE(AppearsSoon(dir + "/reader-started"));

  ASSERT_EQ(kxauto("command " + frame + " 4047"), "");
  const std::string compose = Window("Send Mail");
  ASSERT_NE(compose, "");
  ASSERT_EQ(kxauto("settext " + ChildHandle("Send Mail", 201) + " 'bob@example.com'"), "");
  ASSERT_EQ(kxauto("settext " + ChildHandle("Send Mail", 203) + " 'The parcel'"), "");
  ASSERT_EQ(kxauto("settext " + ChildHandle("Send Mail", 205) + " 'Here it is.'"), "");
  ASSERT_EQ(kxauto("idle"), "");
  Shot(compose, "mail-compose.png");
  ASSERT_EQ(kxauto("command " + compose + " 1"), "");
  ASSERT_TRUE(AppearsSoon(recorder + ".message"));
  ASSERT_EQ(kxauto("idle"), "");
  const std::string sent = Slurp(recorder + ".message");
  EXPECT_NE(sent.find("To: bob@example.com\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("Subject: The parcel\n"), std::string::npos) << sent;
  // The archive was never named in the dialog, so the attachment comes from the open window.
  EXPECT_NE(sent.find("filename=\"Parcel.zip\""), std::string::npos) << sent;
  for (const Json& n : tree().items)
    EXPECT_FALSE(n["text"].text == "Send Mail" && n["visible"].boolean) << "sent: closed";
}

}  // namespace
