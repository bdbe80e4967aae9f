// Title and member comments typed at the engine's own prompt (PKZIP and arj, through the real
// launcher in a "terminal" that types the answers), read back by zipinfo, zipnote and arj.
#include "kx52/drivers/comments.h"

#include <gtest/gtest.h>

#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "platform/testing.h"
#include "tests/drivers/utilities_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr WPARAM kTitle = 915, kMembers = 918;

class Comments : public fixtures::Utilities {
 protected:
  // The base class prepares the directories, so it has to run first. Both archives hold a
  // readme.txt at the top and another in sub, so a comment put on the wrong one can be noticed.
  void SetUp() override {
    Utilities::SetUp();
    Switches.usePkzip = true;  // the DOS road: its prompt reads the typed lines
    MakeTree(root / "src", {{"top.txt", "top\n"}, {"sub/readme.txt", "sub readme\n"}, {"readme.txt", "readme\n"}});
    Shell("cd '" + (root / "src").string() + "' && zip -q -r '" + Work("T.ZIP").string() +
          "' . && /usr/bin/arj a -r '" + Work("T.ARJ").string() + "' '*' > /dev/null");
  }

  // Both output streams go to one file that is overwritten by every call, so messages on standard
  // error can be searched too.
  std::string Output(const std::string& command) {
    Shell(command + " > '" + (root / "out").string() + "' 2>&1");
    return Read(root / "out");
  }

  // An empty member name leaves no row selected, which is enough for a title. Giving the archive
  // list the focus makes the command act on the open archive and not on the directory pane.
  HWND OpenWithSelection(const std::string& archive, int kind, const std::string& member) {
    window = Open("C:\\WORK\\" + archive, kind);
    HWND list = SlotOf(window).archiveList;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    if (!member.empty()) SendMessage(list, LB_SETSEL, TRUE, StoredRowIndex(list, member));
    SlotOf(window).focusList = list;
    return window;
  }
};

TEST_F(Comments, TitleReadBackByUnzipAndArj) {
  OpenWithSelection("T.ZIP", KIND_ZIP, "");
  // The PKZIP answers end with a line holding a single dot, the arj answers with an empty line.
  Answers("Backup of December\n.\n");
  Command(kTitle);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << Log();
  EXPECT_NE(Output("unzip -z '" + Work("T.ZIP").string() + "'").find("Backup of December"), std::string::npos) << Log();
  // Chosen in the directory pane instead.
  window = 0;
  SelectInDirectoryPane({"T.ARJ"});
  Answers("Arj title\n\n");
  Command(kTitle);
  EXPECT_NE(Output("/usr/bin/arj l '" + Work("T.ARJ").string() + "'").find("Arj title"), std::string::npos) << Log();
}

TEST_F(Comments, MemberCommentsNameStoredMembersWhateverThePathStorage) {
  Switches.pathStorage = PathStorage::Full;
  OpenWithSelection("T.ZIP", KIND_ZIP, "sub/readme.txt");
  Answers("about the sub readme\n.\n");
  Command(kMembers);
  std::string notes = Output("zipnote '" + Work("T.ZIP").string() + "'");
  size_t member = notes.find("@ sub/readme.txt\n");
  ASSERT_NE(member, std::string::npos) << notes;
  // zipnote prints a member's comment on the line below its name, so the text must start right
  // after that line break. The next check finds it nowhere else, so the top-level readme.txt did
  // not get it as well.
  EXPECT_EQ(notes.find("about the sub readme"), notes.find('\n', member) + 1) << notes;
  EXPECT_EQ(notes.find("about the sub readme", notes.find("about the sub readme") + 1), std::string::npos);

  OpenWithSelection("T.ARJ", KIND_ARJ, "sub/readme.txt");
  Answers("arj note\n\n");
  Command(kMembers);
  std::string listing = Output("/usr/bin/arj v '" + Work("T.ARJ").string() + "'");
  // The parenthesis before the name ties the match to the start of the stored path in arj's
  // listing.
  size_t row = listing.find(") sub/readme.txt");
  ASSERT_NE(row, std::string::npos) << listing;
  EXPECT_NE(listing.find("arj note", row), std::string::npos) << listing << Log();
}

TEST_F(Comments, RefusedWithoutAnArchive) {
  struct Case {
    WPARAM command;
    bool directoryPane;
    std::vector<std::string> selected;
    int message;
  };
  WriteFile(Work("NOTES.TXT"), "notes");
  // Without a selection the message depends on the focus: a title asked for from the archive list
  // gives 3056, from the directory pane 3014. Two files give 3041 although both are archives.
  for (const Case& c : {Case{kTitle, false, {}, 3056}, Case{kMembers, false, {}, 3014}, Case{kTitle, true, {}, 3014},
                        Case{kTitle, true, {"T.ZIP", "T.ARJ"}, 3041}, Case{kTitle, true, {"NOTES.TXT"}, 3039}}) {
    SCOPED_TRACE(std::to_string(c.command) + " " + std::to_string(c.message));
    SelectInDirectoryPane(c.selected);  // in an untitled window
    if (!c.directoryPane) SlotOf(window).focusList = SlotOf(window).archiveList;
    Command(c.command);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], StringMessage(c.message, ""));
    EXPECT_FALSE(LauncherStarted());
  }
}

}  // namespace
