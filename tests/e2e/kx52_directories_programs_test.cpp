// The program on a real display: Make Directory, Properties, Run and New Archive driven through
// their dialogs, and pictures of the Run, New Archive and Properties dialogs.
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/kx52_program.h"

using namespace kxtest;

namespace {

// Sends menu commands to the program, finds the dialogs they open by caption, answers them with
// keys or commands, and checks the outcome in the file system or in the windows. Each test puts
// its files in the data directory before start(), so the first directory pane already lists them.
// WaitDialog fills the caller's Json snapshot and returns a pointer into it, which is good only
// until that snapshot is assigned again. Pictures of several dialogs are saved on the way.
class Kx52Dialogs : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Windows open on the data directory, and new archives are offered it.
    std::ofstream(program + "/kx52.ini") << "[Defaults]\nSource=" << dosPath(data) << "\nWorking Directory=" << dosPath(data)
                                         << "\n";
  }

  std::string Handle(const Json& node) { return std::to_string(node["handle"].asInt()); }

  // The top-level dialog with this caption, once it is up.
  const Json* WaitDialog(Json& t, const std::string& caption) {
    // Tries for at least five seconds, 100 times with a 50 ms pause. On a timeout it records a
    // failure and returns null, so callers still have to assert the pointer before using it.
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(kxauto("idle"), "");
      t = tree();
      for (const Json& n : t.items)
        if (n["class"].text == "#32770" && strcasecmp(n["text"].text.c_str(), caption.c_str()) == 0 &&
            n["visible"].boolean)
          return &n;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no dialog " << caption;
    return nullptr;
  }

  const Json* Window(const Json& t, const std::string& endsWith) {
    for (const Json* w : all(t, "MDICHILD")) {
      const std::string& text = (*w)["text"].text;
      // The length test comes first because the subtraction is unsigned and would wrap for a
      // caption shorter than the ending.
      if (text.size() >= endsWith.size() && text.compare(text.size() - endsWith.size(), endsWith.size(), endsWith) == 0)
        return w;
    }
    return nullptr;
  }

  // Selects the last row of the only window's directory pane.
  void SelectLastFile() {
    Json t = tree();
    auto windows = all(t, "MDICHILD");
    ASSERT_EQ(windows.size(), 1u);
    const Json* list = paneList(*windows[0], 1032);
    ASSERT_TRUE(list);
    // End goes to the last row, so a test using this helper relies on its own file being listed
    // last, after any directories.
    ASSERT_EQ(kxauto("key " + Handle(*list) + " End"), "");
    ASSERT_EQ(kxauto("idle"), "");
  }

  void Shot(const Json& node, const std::string& name) {
    std::filesystem::create_directories(kBin + "/../screenshots");
    EXPECT_EQ(kxauto("shot " + Handle(node) + " '" + kBin + "/../screenshots/" + name + "'"), "");
  }

  // The texts of the dialogs and boxes up, for a failure's message.
  std::string Shown() {
    std::string texts;
    Json t = tree();
    for (const Json& n : t.items)
      if (n["class"].text == "#32770")
        for (const Json& c : n["children"].items) texts += c["text"].text + " | ";
    return texts;
  }

  std::string Frame() { return frameHandle(tree()); }

  static std::string Await(const std::string& path) {
    // Waits about ten seconds at most. If the file never appears, the stream fails to open and the
    // result is an empty string, which the caller's comparison reports.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(Kx52Dialogs, MakeDirectoryCreatesEveryLevel) {
  start({});
  ASSERT_EQ(kxauto("command " + Frame() + " 964"), "");
  Json t;
  const Json* dialog = WaitDialog(t, "Create A Directory");
  ASSERT_TRUE(dialog);
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " 'a\\b\\c' Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  EXPECT_TRUE(std::filesystem::is_directory(data + "/a/b/c"));
  t = tree();
  const Json* list = paneList(*all(t, "MDICHILD")[0], 1032);
  ASSERT_TRUE(list);
  bool listed = false;
  // rfind with position 0 can match only at the start, so this is a prefix test; directories are
  // listed in brackets.
  for (const Json& item : (*list)["items"].items) listed = listed || item.text.rfind("[a]", 0) == 0;
  EXPECT_TRUE(listed) << "the pane shows the new directory";
}

TEST_F(Kx52Dialogs, CopyTakesALongTypedTargetWholeAndRefusesOneTooLongToHold) {
  std::ofstream(data + "/report.txt") << "report\n";
  std::string deep = data;
  // Each level adds 8 characters of "/Level 0" and 100 of 'v', so three levels add 324 and the
  // path passes 300 wherever the data directory lies.
  for (int i = 0; i < 3; ++i) deep += "/Level " + std::to_string(i) + std::string(100, 'v');
  std::filesystem::create_directories(deep);
  const std::string target = dosPath(deep);
  ASSERT_GT(target.size(), 300u);
  start({});
  Json t;
  // The second text is 3 + 4997 = 5000 characters, over the 4095 named in the message. The first
  // pass ends at the continue below; only the second reaches the refusal.
  for (const std::string& typed : {target, "C:\\" + std::string(4997, 'x')}) {
    SelectLastFile();  // a copy lists the pane again
    ASSERT_EQ(kxauto("command " + Frame() + " 901"), "");
    const Json* dialog = WaitDialog(t, "Copy File(s) To");
    ASSERT_TRUE(dialog) << Shown();
    const std::string dialogHandle = Handle(*dialog), edit = HandleOf(ItemOf(*dialog, 238));
    ASSERT_EQ(kxauto("settext " + edit + " '" + typed + "'"), "");
    ASSERT_EQ(kxauto("idle"), "");
    if (typed == target) Shot(*dialog, "copy-long-target.png");
    ASSERT_EQ(kxauto("command " + dialogHandle + " 1"), "");
    if (typed == target) {
      EXPECT_EQ(Await(deep + "/report.txt"), "report\n") << "copied to the whole target";
      continue;
    }
    // The name is qualified because this fixture's own Await, which takes a path, hides the base
    // class's.
    const Json* box = Kx52Program::Await(t, "paths on this system hold at most 4095 characters");
    ASSERT_TRUE(box) << Shown();
    Shot(*box, "copy-target-too-long.png");
    ASSERT_EQ(kxauto("command " + Handle(*box) + " 1"), "");
    // Looked up afresh, since the earlier pointer belongs to a snapshot taken before the box came
    // up.
    dialog = WaitDialog(t, "Copy File(s) To");
    ASSERT_TRUE(dialog) << "the dialog stays up";
    EXPECT_EQ((*ItemOf(*dialog, 238))["text"].text, typed) << "with the text whole";
    ASSERT_EQ(kxauto("command " + Handle(*dialog) + " 2"), "");
    ASSERT_EQ(kxauto("idle"), "");
  }
}

TEST_F(Kx52Dialogs, RunOpensAnArchiveAndShowsItsDialog) {
  std::filesystem::copy_file(std::string(KX_SOURCE_DIR) + "/samples/sample.zip", data + "/sample.zip");
  start({});
  SelectLastFile();
  ASSERT_EQ(kxauto("command " + Frame() + " 905"), "");
  Json t;
  const Json* dialog = WaitDialog(t, "Run");
  ASSERT_TRUE(dialog);
  Shot(*dialog, "run-dialog.png");
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  const Json* window = Window(t, "sample.zip");
  ASSERT_TRUE(window) << "a window on sample.zip";
  // The comment takes a row of its own in the archive pane, hence one more than the member count.
  EXPECT_EQ((*paneList(*window, 1000))["items"].items.size(), 4u) << "three members and the comment row";
}

TEST_F(Kx52Dialogs, RunOnADocumentGivesItsProgramTheHostPath) {
  const std::string marker = dir + "/opened", opener = dir + "/opener";
  // The script writes the argument count and then one argument a line to a .part file, and renames
  // it when finished. Await looks only for the final name, so it cannot read a half-written
  // marker.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << marker << ".part'\nmv '" << marker
                        << ".part' '" << marker << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Ties .txt files to the script. The document's name has blanks in it, so a path split at blanks
  // would show up as a count above 1.
  std::ofstream(dir + "/WIN.INI") << "[Extensions]\ntxt=" << dosPath(opener) << " ^.txt\n";
  std::ofstream(data + "/Notes For Me.txt") << "notes\n";
  // The desktop's own associations are shut out: the program's copy inherits these.
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) setenv(name, dir.c_str(), 1);
  start({});
  // The started program keeps the environment it was given, so clearing the variables now affects
  // only this process and what it starts later.
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) unsetenv(name);
  SelectLastFile();
  ASSERT_EQ(kxauto("command " + Frame() + " 905"), "");
  Json t;
  const Json* dialog = WaitDialog(t, "Run");
  ASSERT_TRUE(dialog);
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " Enter"), "");
  EXPECT_EQ(Await(marker), "1\n" + data + "/Notes For Me.txt\n") << "exactly one argument, the host path; shown: " << Shown();
}

TEST_F(Kx52Dialogs, NewArchiveAsArjOpensAWindowOnIt) {
  start({});
  ASSERT_EQ(kxauto("command " + Frame() + " 900"), "");
  Json t;
  const Json* dialog = WaitDialog(t, "Create A New Archive");
  ASSERT_TRUE(dialog);
  // The name is typed without an extension; Alt+A picks the ARJ type, and the window checked below
  // must end in .arj.
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " backup Alt+A"), "");
  ASSERT_EQ(kxauto("idle"), "");
  dialog = WaitDialog(t, "Create A New Archive");
  ASSERT_TRUE(dialog);
  Shot(*dialog, "new-archive-dialog.png");
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " Enter"), "");
  ASSERT_EQ(kxauto("idle"), "");
  t = tree();
  // The leading backslash makes the whole file name count: a window on "mybackup.arj" would not
  // match.
  EXPECT_TRUE(Window(t, "\\backup.arj")) << "a window on backup.arj";
  // The window open at the start stays, and the new archive gets a second one.
  EXPECT_EQ(all(t, "MDICHILD").size(), 2u);
}

TEST_F(Kx52Dialogs, PropertiesShowTheSelectedFile) {
  // Exactly 2048 bytes, so the size field must read "2048" with no separator or unit. The long
  // name must also appear whole in the dialog's caption.
  std::ofstream(data + "/Quarterly Report For The Board.txt") << std::string(2048, 'q');
  start({});
  SelectLastFile();
  ASSERT_EQ(kxauto("command " + Frame() + " 1022"), "");
  Json t;
  const Json* dialog = WaitDialog(t, "Properties For - Quarterly Report For The Board.txt");
  ASSERT_TRUE(dialog);
  Shot(*dialog, "properties-dialog.png");
  bool sized = false;
  for (const Json& c : (*dialog)["children"].items) sized = sized || (c["id"].asInt() == 352 && c["text"].text == "2048");
  EXPECT_TRUE(sized);
  ASSERT_EQ(kxauto("key " + Handle(*dialog) + " Esc"), "");
}

}  // namespace
