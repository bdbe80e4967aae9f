// The customisation dialogs on the real program under Xvfb: an application added in its dialog is
// chosen from the Applications menu, an associated document opens with its program, and a new
// list font is laid out. Each dialog is saved as a picture beside the build.
#include <sys/stat.h>

#include "tests/e2e/kx52_program.h"

namespace kxtest {
namespace {

// Drives the customisation dialogs through kxauto and checks what they change in the running
// program. SetUp prepares a recorder script, a document and the ini file before it starts the
// program, and keeps the frame's handle for later commands. The tests fill in a dialog by control
// id and then look at a fresh tree, the ini file or the marker file that the recorder leaves when
// the program launches it. A tree is a snapshot, so it has to be read again after each change.
class Kx52Customisation : public Kx52Program {
 protected:
  void SetUp() override {
    Kx52Program::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    recorder = dir + "/rec.sh";
    // The script writes its working directory and then each argument on its own line. It writes to
    // marker.part and renames it, so AwaitMarker cannot see a half-written marker.
    std::ofstream(recorder) << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" << dir << "/marker.part'\nmv '" << dir
                            << "/marker.part' '" << dir << "/marker'\n";
    ASSERT_EQ(chmod(recorder.c_str(), 0755), 0);
    std::ofstream(data + "/notes.xyz") << "notes\n";
    // The archive window opens in the work directory.
    std::ofstream(program + "/kx52.ini") << "[Defaults]\nWorking Directory=" << dosPath(data) << "\n";
    start({});
    frame = frameHandle(tree());
  }
  // Posts the command and waits for the dialog of that caption.
  Json OpenDialog(const std::string& command, const std::string& caption) {
    return openDialog(frame, command, caption);
  }
  // A failed ASSERT in this helper, as in Click, leaves only the helper; the calling test carries
  // on.
  void Type(const Json& dialog, int id, const std::string& text) {
    ASSERT_EQ(kxauto("key " + HandleOf(ItemOf(dialog, id)) + " '" + text + "'"), "");
  }
  void Click(const Json& dialog, int id) {
    ASSERT_EQ(kxauto("click " + HandleOf(ItemOf(dialog, id)) + " 5 5"), "");
    ASSERT_EQ(kxauto("idle"), "");
  }
  void Shoot(const Json& window, const std::string& name) {
    EXPECT_EQ(kxauto("shot " + HandleOf(&window) + " '" + kBin + "/../" + name + "'"), "");
  }
  // Polls 300 times at 50 ms, about 15 seconds. If the marker never appears the result is an empty
  // string, which fails the caller's comparison.
  std::string AwaitMarker() {
    for (int i = 0; i < 300 && !std::filesystem::exists(dir + "/marker"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(dir + "/marker");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Selects the directory pane's row named `name` by keys (Home, then Down) and returns the list.
  std::string SelectFile(const std::string& name) {
    Json t = tree();
    const Json* window = findClass(t, "MDICHILD");
    EXPECT_NE(window, nullptr);
    // ASSERT cannot be used in a function that returns a value, so failures are recorded with
    // EXPECT and "0" stands in for the handle.
    if (!window) return "0";
    const Json* list = paneList(*window, 1032);
    EXPECT_NE(list, nullptr);
    if (!list) return "0";
    int index = -1;
    // Matching the name with its tab at position 0 accepts the whole first column only:
    // "notes.xyz" does not match a row "notes.xyz2".
    for (size_t i = 0; i < (*list)["items"].items.size(); ++i)
      if ((*list)["items"].items[i].text.rfind(name + "\t", 0) == 0) index = static_cast<int>(i);
    EXPECT_GE(index, 0) << name;
    std::string handle = HandleOf(list);
    EXPECT_EQ(kxauto("click " + handle + " 30 5"), "");
    // Home makes the count start from the first row whatever the click selected; index 2 sends
    // "Home Down Down".
    std::string keys = "Home";
    for (int i = 0; i < index; ++i) keys += " Down";
    EXPECT_EQ(kxauto("key " + handle + " " + keys), "");
    EXPECT_EQ(kxauto("idle"), "");
    return handle;
  }

  std::string recorder, frame;
};

TEST_F(Kx52Customisation, AnApplicationAddedInItsDialogRunsFromTheMenuInTheWindowsDirectory) {
  Json setup = OpenDialog("953", "Application Setup");
  ASSERT_FALSE(setup.items.empty() && setup["children"].items.empty());
  Type(setup, 263, "Recorder");
  Type(setup, 262, dosPath(recorder));
  Type(setup, 264, "one two");
  Shoot(setup, "applications-dialog.png");
  Click(setup, 1);
  // The node is copied because the tree it points into is destroyed at the end of this statement.
  // The dialog is still open after button 1; button 2 closes it below.
  Json after = *WindowWithText(tree(), "Application Setup");
  const Json* list = ItemOf(after, 261);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ((*list)["items"].items.size(), 1u);
  EXPECT_EQ((*list)["items"].items[0].text, "Recorder");
  Click(after, 2);
  ASSERT_EQ(WindowWithText(tree(), "Application Setup"), nullptr);
  // Chosen from the menu bar by its keys: the Applications menu, its first item.
  ASSERT_EQ(kxauto("key " + frame + " Alt+A Enter"), "");
  // The first line is the working directory; "one two" arrives as two separate arguments.
  EXPECT_EQ(AwaitMarker(), data + "\none\ntwo\n");
}

TEST_F(Kx52Customisation, AnAssociatedDocumentOpensWithItsProgram) {
  SelectFile("notes.xyz");
  Json associate = OpenDialog("975", "Associate Files");
  Type(associate, 306, dosPath(recorder));
  Shoot(associate, "associate-dialog.png");
  Click(associate, 1);
  ASSERT_EQ(WindowWithText(tree(), "Associate Files"), nullptr);
  // Selecting again also supplies the list's handle, which the Enter key needs.
  std::string list = SelectFile("notes.xyz");
  ASSERT_EQ(kxauto("key " + list + " Enter"), "");
  // The script is started in the data directory and gets the document's full path as its single
  // argument.
  EXPECT_EQ(AwaitMarker(), data + "\n" + data + "/notes.xyz\n");
}

TEST_F(Kx52Customisation, TheOptionDialogsShowTheirSettingsAndANewFontIsLaidOut) {
  struct Dialog {
    const char *command, *caption, *picture;
  };
  for (const Dialog& d : {Dialog{"1002", "Confirmation", "confirmation-dialog.png"},
                          Dialog{"951", "Kestrix Defaults", "defaults-dialog.png"},
                          Dialog{"1053", "Select Default Zip/Unzip", "default-zip-dialog.png"},
                          Dialog{"1003", "Archive Macros", "macros-dialog.png"}}) {
    SCOPED_TRACE(d.caption);
    Json dialog = OpenDialog(d.command, d.caption);
    if (std::string(d.command) == "1002") {
      const Json* replace = ItemOf(dialog, 311);
      ASSERT_NE(replace, nullptr);
      // asInt reads the number field, so this relies on "checked" being printed as a number; a
      // JSON true would read as 0.
      EXPECT_TRUE((*replace)["checked"].asInt()) << "every confirmation is on at a fresh start";
    }
    Shoot(dialog, d.picture);
    ASSERT_EQ(kxauto("key " + HandleOf(&dialog) + " Esc"), "");
    ASSERT_EQ(kxauto("idle"), "");
    // Each dialog must be gone before the next command is posted.
    ASSERT_EQ(WindowWithText(tree(), d.caption), nullptr);
  }
  // Kept in a named variable because the pointer found in it is used on the following lines.
  const Json start = tree();
  const Json* before = findClass(start, "statusbar3D");
  ASSERT_NE(before, nullptr);
  const int barHeight = (*before)["rect"]["bottom"].asInt() - (*before)["rect"]["top"].asInt();
  Json font = OpenDialog("969", "Font");
  const Json* size = ItemOf(font, 0x472);
  ASSERT_NE(size, nullptr);
  // End and three Backspaces clear a size of up to three characters, so "10" becomes "16" and not
  // "1016".
  ASSERT_EQ(kxauto("key " + HandleOf(size) + " End Backspace Backspace Backspace 16"), "");
  Click(font, 1);
  ASSERT_EQ(WindowWithText(tree(), "Font"), nullptr);
  std::ifstream ini(program + "/kx52.ini");
  std::string text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_NE(text.find("DesiredPointSize=16"), std::string::npos) << text;
  const Json end = tree();
  const Json* after = findClass(end, "statusbar3D");
  ASSERT_NE(after, nullptr);
  // The heights come from two snapshots, one taken before the Font dialog and one after it closed.
  EXPECT_GT((*after)["rect"]["bottom"].asInt() - (*after)["rect"]["top"].asInt(), barHeight)
      << "the status bar is laid out again for the larger font";
  EXPECT_EQ(kxauto("shot " + frame + " '" + kBin + "/../font-changed.png'"), "");
}

}  // namespace
}  // namespace kxtest
