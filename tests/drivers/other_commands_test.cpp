// The program's commands on a window of a read-only format (a tar.gz made here by tar): the rows,
// every change refused in plain words with no engine run, and Test through the internal engine.
#include "kx52/drivers/other_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "kx52/core/frame.h"
#include "kx52/core/records.h"
#include "kx52/core/settings.h"
#include "kx52/core/texts.h"
#include "kx52/core/window_words.h"
#include "kx52/drivers/switch_settings.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

class OtherCommands : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    Shell("cd '" + Work("").string() + "' && mkdir -p Docs && echo read me > Docs/ReadMe.TXT && seq 1 500 > n.txt && "
          "tar -czf T.TAR.GZ Docs n.txt && head -c 60 T.TAR.GZ > CUT.TAR.GZ");
    window = Open("C:\\WORK\\T.TAR.GZ", KIND_OTHER);
    ASSERT_NE(window, 0);
  }
  void SelectAllMembers() {
    HWND list = SlotOf(window).archiveList;
    SendMessage(list, LB_SETSEL, TRUE, -1);
    SlotOf(window).focusList = list;
  }
  // The command, with the answer given to the first message box that asks (0: its default).
  void Command(WPARAM id, int answer = 0) {
    KxTestClearMessageBoxes();
    if (answer) KxTestQueueMessageBoxAnswer(answer);
    std::filesystem::remove(root / "engine.rec");
    std::filesystem::remove(root / "launcher.args");
    SendMessage(frameWindow, WM_COMMAND, id, 0);
    KxTestRunUntilIdle();
  }
  HWND window = 0;
};

TEST_F(OtherCommands, TheWindowListsTheFilesInTheZipColumns) {
  EXPECT_EQ(ReadArchiveWord(window, WW_KIND), KIND_OTHER);
  ASSERT_EQ(Rows(SlotOf(window).archiveList).size(), 2u);
  EXPECT_GE(StoredRowIndex(SlotOf(window).archiveList, "Docs/ReadMe.TXT"), 0);
  EXPECT_GE(StoredRowIndex(SlotOf(window).archiveList, "n.txt"), 0);
  EXPECT_EQ(ReadArchiveWord(window, WW_MEMBER_COUNT), 2);
}

TEST_F(OtherCommands, EveryChangeIsRefusedAsReadOnly) {
  struct Case {
    const char* name;
    WPARAM id;
  };
  const Case cases[] = {{"delete", 910},          {"freshen", 911},         {"update", 912},
                        {"archive comment", 915}, {"member comments", 918}, {"rename in an arj", 914}};
  const auto before = std::filesystem::file_size(Work("T.TAR.GZ"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectAllMembers();
    Command(c.id);
    ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
    EXPECT_EQ(KxTestMessageBoxes()[0].text, kTextReadOnlyFormat);
    EXPECT_FALSE(LauncherRan());
    EXPECT_FALSE(std::filesystem::exists(root / "engine.rec"));
    EXPECT_EQ(std::filesystem::file_size(Work("T.TAR.GZ")), before);
  }
}

// Edit > Extract: the selection into a target made on Yes, with or without the stored directories
// as the restore-directories switch says, and a box that says it went well.
TEST_F(OtherCommands, ExtractFollowsTheRestoreDirectoriesSwitch) {
  struct Case {
    const char* target;
    bool restore;
    const char* readMe;  // where Docs/ReadMe.TXT lands under the target
  };
  const Case cases[] = {{"C:\\OUT\\WITH", true, "Docs/ReadMe.TXT"}, {"C:\\OUT\\FLAT", false, "ReadMe.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Switches.restoreSubdirs = c.restore;
    Paths.targetDirectory = c.target;
    SelectAllMembers();
    Command(907, IDYES);  // Yes: make the missing target
    const std::filesystem::path out = root / "c" / "OUT" / (c.restore ? "WITH" : "FLAT");
    EXPECT_EQ(Read(out / c.readMe), "read me\n");
    EXPECT_EQ(Read(out / "n.txt"), Read(Work("n.txt")));
    EXPECT_FALSE(LauncherRan());
    ASSERT_FALSE(KxTestMessageBoxes().empty());
    EXPECT_NE(KxTestMessageBoxes().back().text.find("The members were extracted."), std::string::npos);
  }
}

TEST_F(OtherCommands, TestTellsASoundArchiveFromADamagedOne) {
  SlotOf(window).focusList = SlotOf(window).archiveList;
  Command(919);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("no errors were found"), std::string::npos);
  EXPECT_FALSE(LauncherRan());

  EXPECT_TRUE(TestOtherArchiveCommand(window, "C:\\WORK\\T.TAR.GZ"));
  KxTestClearMessageBoxes();
  EXPECT_FALSE(TestOtherArchiveCommand(window, "C:\\WORK\\CUT.TAR.GZ"));
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_NE(KxTestMessageBoxes()[0].text.find("The test found errors"), std::string::npos);
  // ... and says why, on a line of its own.
  const std::string& text = KxTestMessageBoxes()[0].text;
  EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// A window saved at the close comes back at the next start as the kind it was, with its rows.
TEST_F(OtherCommands, ASavedWindowComesBackAsItsKind) {
  SetIniPath("C:\\KX 52");
  DeleteWindowSections();
  SavedWindow saved;
  saved.directory = "C:\\WORK";
  std::filesystem::copy_file(Work("T.TAR.GZ"), Work("Saved.tar.gz"));
  saved.archive = "C:\\WORK\\Saved.tar.gz";
  saved.minMax = "Restored";
  saved.x = saved.y = 10;
  saved.width = 400;
  saved.height = 250;
  saved.split = 200;
  saved.dirMask = saved.archiveMask = "*.*";
  WriteWindowSection(1, saved);
  ReopenSavedWindows();
  HWND reopened = 0;
  for (const WindowSlot& slot : WindowTable)
    if (slot.inUse && slot.childWindow != window && slot.archiveFile == saved.archive) reopened = slot.childWindow;
  ASSERT_NE(reopened, 0) << "the window came back";
  EXPECT_EQ(ReadArchiveWord(reopened, WW_KIND), KIND_OTHER);
  EXPECT_GE(StoredRowIndex(SlotOf(reopened).archiveList, "Docs/ReadMe.TXT"), 0);
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

// Edit > Extract of a tar.gz whose gzip CRC is damaged: the box says it failed and why, and no
// member is left in the target.
TEST_F(OtherCommands, ExtractOfAStreamWhoseCheckFailsKeepsNothing) {
  std::string bytes = Read(Work("T.TAR.GZ"));
  bytes[bytes.size() - 8] ^= 0x5a;  // the CRC-32 in the gzip trailer
  std::ofstream(Work("BADCRC.TAR.GZ"), std::ios::binary) << bytes;
  HWND damaged = Open("C:\\WORK\\BADCRC.TAR.GZ", KIND_OTHER);
  ASSERT_NE(damaged, 0);
  Paths.targetDirectory = "C:\\OUT\\BAD";
  HWND list = SlotOf(damaged).archiveList;
  SendMessage(list, LB_SETSEL, TRUE, -1);
  SlotOf(damaged).focusList = list;
  Command(907, IDYES);
  ASSERT_FALSE(KxTestMessageBoxes().empty());
  const std::string& text = KxTestMessageBoxes().back().text;
  EXPECT_NE(text.find("Not every member was extracted"), std::string::npos) << text;
  EXPECT_NE(text.find("incorrect data check"), std::string::npos) << text;
  EXPECT_NE(text.find("was kept"), std::string::npos) << text;
  const std::filesystem::path out = root / "c" / "OUT" / "BAD";
  if (std::filesystem::exists(out)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
  }
}

}  // namespace
