// Express mode on a real display with the real engines: the mode's caption, and New, Extract,
// Delete and a password-protected Add driven through their dialogs, with the archives then read by
// arj, unzip and zip's own tools.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

namespace fs = std::filesystem;

// Drives the program's Express mode through its dialogs and checks the results with outside tools.
// A dialog test writes the settings, starts the program, sends a command to the frame, then waits
// for the dialogs by their text, fills them in and confirms them. Window nodes are pointers into
// the tree they were found in, so once a tree is read again its nodes must be looked up again. The
// engine may still be at work after the last dialog closes, so the tests poll for its result
// before they compare files and end the program.
constexpr int kOk = 1;

// No settings file is made in SetUp, so a test that wants Express mode from the first moment calls
// Settings before start.
class Kx52Express : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before its directories are used.
    if (IsSkipped() || HasFatalFailure()) return;
    // copy_file without options throws when a source is missing or a target is already there,
    // which ends the test before the program starts.
    for (const char* file : {"KXDLL1.DLL", "KXDLL2.DLL", "pkzip", "pkunzip"})
      fs::copy_file(kBin + "/" + file, program + "/" + file);
    // src holds the two files that can be added, and t.zip holds three members in the order
    // alpha.txt, beta, gamma.txt, on which the row numbers in the tests rest. The macro ends SetUp
    // when inData fails fatally.
    ASSERT_NO_FATAL_FAILURE(inData("mkdir src && seq 1 3000 > src/report.txt && echo note > src/note.txt && "
                                   "seq 1 500 > alpha.txt && echo beta > beta && seq 5 900 > gamma.txt && "
                                   "zip -q t.zip alpha.txt beta gamma.txt"));
  }

  // The extra lines land in [switches] and must end with their own newline, as in "password=On\n",
  // or the [Defaults] header would be joined to the last of them. The stream is a temporary, so
  // the file is closed when the statement ends and is complete before start.
  void Settings(const std::string& extra) {
    std::ofstream(program + "/kx52.ini") << "[switches]\nMode=Express\n" << extra << "[Defaults]\nSource="
                                         << dosPath(data) << "\nTarget=" << dosPath(data) << "\n[Express File Dir]\nExpFileDir="
                                         << dosPath(data + "/src") << "\nExpArcDir=" << dosPath(data) << "\n";
  }

  static std::string Handle(const Json& node) { return std::to_string(node["handle"].asInt()); }


  // Looks at direct children only and returns the first with this id, or null. The pointer is good
  // only as long as the tree that holds the dialog.
  static const Json* Control(const Json& dialog, int id) {
    for (const Json& c : dialog["children"].items)
      if (c["id"].asInt() == id) return &c;
    return nullptr;
  }

  // The edit of a control: the control itself, or the edit inside a combo box.
  static const Json* EditOf(const Json& control) {
    for (const Json& c : control["children"].items)
      if (c["class"].text == "edit") return &c;
    return &control;
  }

  // The command goes to the dialog with the control's id, not to the control itself. The lookup is
  // there so that a missing control fails with its id in the message.
  void Click(const Json& dialog, int id) {
    const Json* control = Control(dialog, id);
    ASSERT_TRUE(control) << id;
    ASSERT_EQ(kxauto("command " + Handle(dialog) + " " + std::to_string(id)), "");
    ASSERT_EQ(kxauto("idle"), "");
  }

  // The text is put between single quotes, so it must not hold one itself; a path with a space,
  // such as "out/new dir", is fine.
  void Type(const Json& dialog, int id, const std::string& text) {
    const Json* control = Control(dialog, id);
    ASSERT_TRUE(control) << id;
    ASSERT_EQ(kxauto("settext " + Handle(*EditOf(*control)) + " '" + text + "'"), "");
  }

  // Moves the selection of a list from its first row to `row` alone, with the arrow key.
  void PickRow(const Json& list, int row) {
    // Row 2 takes two presses and row 0 takes none, so the list must still stand on its first row
    // when this is called.
    for (int i = 0; i < row; ++i) ASSERT_EQ(kxauto("key " + Handle(list) + " Down"), "");
    ASSERT_EQ(kxauto("idle"), "");
  }

  // The archive chooser: the archive's DOS path typed and opened.
  void Choose(Json& t, const std::string& hostPath) {
    // The chooser found lives in the caller's tree, which is why t comes by reference; look up
    // other nodes again after this call.
    const Json* chooser = Await(t, "Select An Archive File");
    ASSERT_TRUE(chooser);
    ASSERT_EQ(kxauto("key " + Handle(*chooser) + " '" + dosPath(hostPath) + "' Enter"), "");
  }

  void Shot(const Json& node, const std::string& name) {
    // EXPECT lets the steps go on when a picture fails, though the test still counts as failed. No
    // check reads the pictures.
    EXPECT_EQ(kxauto("shot " + Handle(node) + " '/work/notes/" + name + "'"), "");
  }

  // Waits until `done` holds (the engine runs on its own), at most ten seconds.
  template <class Done>
  static bool Eventually(Done done) {
    // 200 rounds of 50 ms make the ten seconds. Time spent inside done, such as a run of arj,
    // comes on top.
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One more look after the last sleep, so work that ended during it still counts.
    return done();
  }

  // pids.back() is the program under test only while nothing else was started after it. An exit
  // code other than 0 fails the test.
  void Exit() {
    Json t = tree();
    ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4004"), "");
    EXPECT_EQ(waitExit(pids.back(), 30), 0);
  }
};

// Starts without a settings file, so the switch to Express mode comes from the menu command and
// not from saved settings.
TEST_F(Kx52Express, ModeExpressSetsItsCaptionAndHidesTheWindows) {
  start({});
  Json t = tree();
  ASSERT_EQ(kxauto("menu " + frameHandle(t) + " 1000"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  const Json* frame = findClass(t, "Kestrix5");
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)["text"].text, "Kestrix - Express Mode");
  const Json* client = findClass(t, "mdiclient");
  ASSERT_TRUE(client);
  EXPECT_FALSE((*client)["visible"].boolean);
  // Read while the program still runs, which shows that the mode is saved at the switch and not
  // only at the close.
  std::ifstream ini(program + "/kx52.ini");
  std::string text(std::istreambuf_iterator<char>(ini), {});
  EXPECT_NE(text.find("Mode=Express"), std::string::npos) << text;
  Exit();
}

TEST_F(Kx52Express, NewMakesAnArjArchiveOfTheChosenFile) {
  Settings("");
  start({});
  Json t = tree();
  EXPECT_EQ((*findClass(t, "Kestrix5"))["text"].text, "Kestrix - Express Mode");
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4000"), "");
  const Json* create = Await(t, "Create New Archive");
  ASSERT_TRUE(create);
  // SetUp makes no Archives directory, so the program has to ask about it; that question comes
  // only after the files are picked.
  Type(*create, 270, dosPath(data + "/Archives"));
  // Typed without an extension; the archive looked for at the end is DATA.ARJ.
  Type(*create, 268, "DATA");
  Click(*create, 273);
  Shot(*create, "express25-new.png");
  Click(*create, kOk);

  const Json* pick = Await(t, "Select Files To Compress");
  ASSERT_TRUE(pick);
  const Json* offered = Control(*pick, 340);
  ASSERT_TRUE(offered);
  // The row is found by name, so the test doesn't depend on the order of the list. It stays -1
  // when the file isn't offered, and the check below stops before any key is sent.
  int row = -1;
  for (size_t i = 0; i < (*offered)["items"].items.size(); ++i)
    if ((*offered)["items"].items[i].text == "report.txt") row = static_cast<int>(i);
  ASSERT_GE(row, 0) << "the files of ExpFileDir are offered";
  PickRow(*offered, row);
  Click(*pick, 341);
  // The list has changed, so the tree is read again and the dialog found anew before its picture
  // is taken.
  t = tree();
  pick = Await(t, "Select Files To Compress");
  ASSERT_TRUE(pick);
  Shot(*pick, "express25-compress.png");
  Click(*pick, kOk);
  const Json* question = Await(t, "Does not exist.");
  ASSERT_TRUE(question);
  ASSERT_EQ(kxauto("key " + Handle(*question) + " Enter"), "");  // Yes

  fs::path archive = fs::path(data) / "Archives" / "DATA.ARJ";
  // The file can exist while arj is still writing it, so the listing must also count one file. The
  // space before the 1 keeps "11 files" from matching.
  ASSERT_TRUE(Eventually([&] { return fs::exists(archive) && shell("arj l '" + archive.string() + "'").find(" 1 file") != std::string::npos; }))
      << shell("ls -la '" + data + "/Archives'");
  std::string listing = shell("arj l '" + archive.string() + "'");
  EXPECT_NE(listing.find("report.txt"), std::string::npos) << listing;
  // src also holds note.txt, so its absence shows that only the picked row was added.
  EXPECT_EQ(listing.find("note.txt"), std::string::npos) << listing;
  Exit();
}

TEST_F(Kx52Express, ExtractOfTheWholeArchiveMakesTheMissingTarget) {
  Settings("");
  start({});
  Json t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4042"), "");
  Choose(t, data + "/t.zip");
  const Json* options = Await(t, "Archive Extract Options");
  ASSERT_TRUE(options);
  // Neither out nor "new dir" exists yet, so one Yes has to make both levels, the second with a
  // space in its name.
  Type(*options, 334, dosPath(data + "/out/new dir"));
  Shot(*options, "express25-extract-options.png");
  Click(*options, kOk);
  const Json* question = Await(t, "Does not exist.");
  ASSERT_TRUE(question);
  ASSERT_EQ(kxauto("key " + Handle(*question) + " Enter"), "");
  fs::path out = fs::path(data) / "out" / "new dir";
  ASSERT_TRUE(Eventually([&] { return fs::exists(out / "gamma.txt") && fs::exists(out / "beta"); }));
  for (const char* name : {"alpha.txt", "beta", "gamma.txt"}) {
    SCOPED_TRACE(name);
    // cmp prints nothing for equal files, so the echo gives a text to compare; a missing or
    // different file can't yield "same".
    EXPECT_EQ(shell("cmp '" + (out / name).string() + "' '" + data + "/" + name + "' && echo same"), "same\n");
  }
  Exit();
}

TEST_F(Kx52Express, DeleteOfOneMemberOfThreeLeavesTwo) {
  Settings("");
  start({});
  Json t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4007"), "");
  Choose(t, data + "/t.zip");
  const Json* pick = Await(t, "Select Files To Delete From This Archive");
  ASSERT_TRUE(pick);
  const Json* offered = Control(*pick, 340);
  ASSERT_TRUE(offered);
  // Has to be fatal, because items[1] is read next.
  ASSERT_EQ((*offered)["items"].items.size(), 3u);
  EXPECT_EQ((*offered)["items"].items[1].text, "beta");
  PickRow(*offered, 1);
  Click(*pick, 341);
  Click(*pick, kOk);
  std::string zip = data + "/t.zip";
  // -Z1 prints one name per line, so the whole text can be compared. Until the archive is
  // rewritten the text differs and the polling goes on.
  ASSERT_TRUE(Eventually([&] { return shell("unzip -Z1 '" + zip + "'") == "alpha.txt\ngamma.txt\n"; }))
      << shell("unzip -l '" + zip + "'");
  std::string listing = shell("unzip -l '" + zip + "'");
  EXPECT_NE(listing.find("2 files"), std::string::npos) << listing;
  Exit();
}

TEST_F(Kx52Express, AddWithThePasswordSwitchWritesWhatUnzipOpensWithIt) {
  // This switch is what brings up the password dialog after the files are confirmed.
  Settings("password=On\n");
  start({});
  Json t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4005"), "");
  // secret.zip doesn't exist yet; its directory does, so the file list follows with no question in
  // between.
  Choose(t, data + "/secret.zip");
  const Json* pick = Await(t, "Select Files To Compress");
  ASSERT_TRUE(pick);
  Click(*pick, 343);  // Select All
  Click(*pick, kOk);
  const Json* password = Await(t, "Password Protection");
  ASSERT_TRUE(password);
  ASSERT_EQ(kxauto("key " + Handle(*password) + " 'Tiger 7' Enter"), "");
  std::string zip = data + "/secret.zip";
  // The archive is missing at first, and unzip's complaints about that are dropped while polling.
  ASSERT_TRUE(Eventually([&] { return shell("unzip -Z1 '" + zip + "' 2>/dev/null") == "note.txt\nreport.txt\n"; }))
      << shell("ls -la '" + data + "'");
  EXPECT_EQ(shell("unzip -P 'Tiger 7' -p '" + zip + "' note.txt"), "note\n");
  // The right password alone proves little, since unzip ignores -P for members that aren't
  // encrypted. A wrong one must therefore fail to give the text.
  EXPECT_NE(shell("unzip -P wrong -p '" + zip + "' note.txt 2>&1"), "note\n") << "the members are encrypted";
  Exit();
}

// A tar.gz: the chooser offers it among the read-only archives, one member picked from its list
// is extracted, and Delete says that the format is read-only here.
TEST_F(Kx52Express, ATarGzIsReadButNotChanged) {
  Settings("");
  // In the directory the chooser opens in, beside a zip.
  const std::string archive = data + "/src/t.tar.gz";
  // The zip is put beside the tar.gz so that the check of the file list can show the filter
  // leaving it out.
  ASSERT_EQ(shell("cd '" + data + "' && tar -czf src/t.tar.gz alpha.txt beta gamma.txt && cp t.zip src/ && echo made"),
            "made\n");
  // Taken before the program starts, to compare with the sum after the refused Delete.
  const std::string before = shell("md5sum < '" + archive + "'");
  start({});
  Json t = tree();
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4042"), "");
  const Json* chooser = Await(t, "Select An Archive File");
  ASSERT_TRUE(chooser);
  const Json* types = Control(*chooser, 0x470);
  ASSERT_TRUE(types);
  ASSERT_EQ((*types)["items"].items.size(), 2u);
  // rfind from position 0 finds only a match at the very start, so this tests for a prefix.
  EXPECT_EQ((*types)["items"].items[1].text.rfind("Read-Only", 0), 0u);
  ASSERT_EQ(kxauto("key " + Handle(*types) + " Down"), "");
  ASSERT_EQ(kxauto("idle"), "");
  // The chosen type changes the list of files, so the old nodes no longer show what is on the
  // screen.
  t = tree();
  chooser = WindowWithText(t, "Select An Archive File");
  ASSERT_TRUE(chooser);
  const Json* files = Control(*chooser, 0x460);
  ASSERT_TRUE(files);
  std::vector<std::string> offered;
  for (const Json& item : (*files)["items"].items) offered.push_back(item.text);
  EXPECT_EQ(offered, std::vector<std::string>{"t.tar.gz"}) << "the read-only archives, and no zip";
  Shot(*chooser, "kinds32b-express-chooser.png");
  Type(*chooser, 0x480, dosPath(archive));
  Click(*chooser, kOk);
  const Json* options = Await(t, "Archive Extract Options");
  ASSERT_TRUE(options);
  Type(*options, 334, dosPath(data + "/out"));
  // With this choice the list of members follows; without it, as in the whole-archive test, none
  // appears. The question about the missing target comes first.
  Click(*options, 336);  // Extract Selected
  Click(*options, kOk);
  const Json* question = Await(t, "Does not exist.");
  ASSERT_TRUE(question);
  ASSERT_EQ(kxauto("key " + Handle(*question) + " Enter"), "");
  const Json* pick = Await(t, "Select Files To Extract");
  ASSERT_TRUE(pick);
  const Json* members = Control(*pick, 340);
  ASSERT_TRUE(members);
  // Guards items[2], the row picked below.
  ASSERT_EQ((*members)["items"].items.size(), 3u);
  EXPECT_EQ((*members)["items"].items[2].text, "gamma.txt");
  PickRow(*members, 2);
  Click(*pick, 341);
  t = tree();
  pick = WindowWithText(t, "Select Files To Extract");
  ASSERT_TRUE(pick);
  Shot(*pick, "kinds32b-express-members.png");
  Click(*pick, kOk);
  ASSERT_TRUE(Eventually([&] { return fs::exists(data + "/out/gamma.txt"); }));
  EXPECT_EQ(shell("cmp '" + data + "/out/gamma.txt' '" + data + "/gamma.txt' && echo same"), "same\n");
  // alpha.txt stands before gamma.txt in the tar, so by the time gamma.txt is out an unwanted
  // alpha.txt would be expected there too.
  EXPECT_FALSE(fs::exists(data + "/out/alpha.txt"));
  // Delete: the read-only box, before any list of members.
  ASSERT_EQ(kxauto("command " + frameHandle(t) + " 4007"), "");
  Choose(t, archive);
  const Json* box = Await(t, "read-only here");
  ASSERT_TRUE(box);
  Shot(*box, "kinds32b-express-read-only.png");
  ASSERT_EQ(kxauto("key " + Handle(*box) + " Enter"), "");
  EXPECT_EQ(shell("md5sum < '" + archive + "'"), before);
  Exit();
}

}  // namespace
