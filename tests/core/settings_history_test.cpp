// History lists: ten entries, newest at 1, upper case, files reduced to their directory.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/settings_fixture.h"

namespace {

using SettingsHistory = SettingsTest;

TEST_F(SettingsHistory, KeepsTenAndDropsTheOldest) {
  for (int i = 1; i <= 11; ++i) PushHistory(kRunFilesHistory, "edit" + std::to_string(i), true);
  // Eleven pushes overflow the list by one. Entry i holds the text of push 12 - i, so entry 1 is
  // EDIT11, entry 10 is EDIT2, and EDIT1 has fallen out.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, i), "EDIT" + std::to_string(12 - i)) << i;
  // A number past the end reads as empty text.
  EXPECT_EQ(ReadHistoryEntry(kRunFilesHistory, 11), "");
  std::vector<std::string> all = ReadHistory(kRunFilesHistory);
  EXPECT_EQ(all.size(), 10u);
  EXPECT_EQ(std::count(all.begin(), all.end(), "EDIT1"), 0);
  // The other lists are sections of their own.
  EXPECT_TRUE(ReadHistory(kNewFilesHistory).empty());
}

TEST_F(SettingsHistory, DuplicatesStayAndEmptyTextsAreNotStored) {
  PushHistory(kExpressNewHistory, "c:\\a", false);
  PushHistory(kExpressNewHistory, "c:\\a", false);
  // The empty text must not take place 1 or push the two others down.
  PushHistory(kExpressNewHistory, "", false);
  EXPECT_EQ(ReadHistory(kExpressNewHistory), (std::vector<std::string>{"C:\\A", "C:\\A"}));
}

TEST_F(SettingsHistory, AFileIsStoredAsItsDirectoryUnlessFilesAreKept) {
  std::filesystem::create_directories(root_ / "Program" / "Sub");
  // The file has to exist for the path to be known as a file. Its name on disk differs in case
  // from the pushed one, so the reduction must also work across case.
  std::ofstream(root_ / "Program" / "Sub" / "Notes.txt") << "x";
  std::string file = programDos_ + "\\Sub\\notes.txt";
  std::string directory = programDos_ + "\\Sub";
  PushHistory(kNewFilesHistory, file, false);
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 1), UpperCaseForTest(directory));
  // A directory is stored as itself and not reduced to its parent.
  PushHistory(kNewFilesHistory, directory, false);
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 1), UpperCaseForTest(directory));
  PushHistory(kNewFilesHistory, file, true);
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 1), UpperCaseForTest(file));
  // Three pushes were made, so the first one now sits at 3, and the file did not replace it.
  EXPECT_EQ(ReadHistoryEntry(kNewFilesHistory, 3), UpperCaseForTest(directory));
}

TEST_F(SettingsHistory, ListIsReadInTheOrderOfTheFile) {
  WriteIni("[Express Extract]\nExtract3=C:\\THREE\n; kept\nExtract1=C:\\ONE\nExtract2=C:\\TWO\n");
  // The whole list follows the order of the lines, while ReadHistoryEntry goes by the number in
  // the key.
  EXPECT_EQ(ReadHistory(kExpressExtractHistory), (std::vector<std::string>{"C:\\THREE", "C:\\ONE", "C:\\TWO"}));
  PushHistory(kExpressExtractHistory, "c:\\new", false);
  // The push moves entries by number and not by line: ONE goes from 1 to 2 and THREE from 3 to 4,
  // although THREE stands first in the file.
  EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 1), "C:\\NEW");
  EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 2), "C:\\ONE");
  EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 4), "C:\\THREE");
  EXPECT_NE(IniText().find("; kept"), std::string::npos);
}

TEST_F(SettingsHistory, LongEntriesAreWrittenAndReadBackWhole) {
  for (size_t length : {600u, 5000u}) {
    WriteIni("");
    std::string directory = "C:\\";
    while (directory.size() < length) directory += std::string(99, 'x') + "\\";
    // The pieces are 100 characters long after the first 3, so both 600 and 5000 cut inside a name
    // and the path does not end in a backslash.
    directory.resize(length);
    PushHistory(kExpressExtractHistory, directory, false);
    EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 1), UpperCaseForTest(directory)) << length;
    // The second push has to read the long entry and write it under the next number, so a short
    // buffer in either step would cut it.
    PushHistory(kExpressExtractHistory, "c:\\short", false);
    EXPECT_EQ(ReadHistoryEntry(kExpressExtractHistory, 2), UpperCaseForTest(directory)) << "moved down whole: " << length;
    EXPECT_EQ(ReadHistory(kExpressExtractHistory), (std::vector<std::string>{"C:\\SHORT", UpperCaseForTest(directory)})) << length;
    EXPECT_EQ(PreferredHistoryEntry(kExpressExtractHistory), "C:\\SHORT");
  }
}

// The newest entry that is not on A: or B: is preferred, whatever the case it was pushed in. When
// all are on floppy drives the newest one is taken, as in the third row, and an empty list gives
// empty text.
TEST_F(SettingsHistory, PreselectedEntryAvoidsFloppyDrives) {
  struct Case {
    std::vector<const char*> newestFirst;
    const char* preferred;
  } cases[] = {
      {{}, ""},
      {{"A:\\", "b:\\DATA", "C:\\WORK", "D:\\X"}, "C:\\WORK"},
      {{"A:\\", "B:\\DATA"}, "A:\\"},
      {{"D:\\X", "A:\\"}, "D:\\X"},
  };
  for (const Case& c : cases) {
    // Empties the file, so entries of the previous case do not count in this one.
    WriteIni("");
    // Every push takes place 1, so the oldest text is pushed first to end up in the order of the
    // row.
    for (auto it = c.newestFirst.rbegin(); it != c.newestFirst.rend(); ++it) PushHistory(kNewFilesHistory, *it, true);
    EXPECT_EQ(PreferredHistoryEntry(kNewFilesHistory), c.preferred) << c.newestFirst.size();
  }
}

}  // namespace
