// The directory pane over a tree made by the test: rows, their order and formats, masks, the row
// limit, and moving through drives and directories.
#include "kx52/windows/directory_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/windows/panes_fixture.h"

namespace {

using Panes = fixtures::Panes;

TEST_F(Panes, RowsAreDrivesThenDirectoriesThenFilesWithTheirTotals) {
  WriteFile(root / "c/WORK/b.TXT", 12, 2001, 2, 3, 10, 20);
  WriteFile(root / "c/WORK/A.exe", 300, 1995, 12, 31, 23, 59);
  // Neither listed nor counted: the byte total below is 12 + 300, without these 5.
  WriteFile(root / "c/WORK/.hidden", 5);
  std::filesystem::create_directories(root / "c/WORK/zed");
  std::filesystem::create_directories(root / "c/WORK/SUB");
  ASSERT_TRUE(RefreshDirectoryPane(0));
  // A file row starts with the name in lower case and then repeats it as spelled on disk, so A.exe
  // and b.TXT sort without regard to case. Drive and directory rows hold the same text twice and
  // end in an empty field.
  std::vector<std::string> expected = {
      "[-c-]\t[-c-]\t", "[-d-]\t[-d-]\t", "[-e-]\t[-e-]\t", "[..]\t[..]\t", "[SUB]\t[SUB]\t", "[zed]\t[zed]\t",
      "a.exe\tA.exe\t300\t12/31/1995\t11:59p", "b.txt\tb.TXT\t12\t02/03/2001\t10:20a",
  };
  EXPECT_EQ(Rows(), expected);
  // Counts every row, drives and directories included, so 8 here although only two are files.
  EXPECT_EQ(slot().directoryFileCount, expected.size());
  EXPECT_EQ(slot().directoryBytes, 312);
  char title[300] = {};
  GetWindowText(slot().directoryTitle, title, sizeof title);
  EXPECT_STREQ(title, "C:\\WORK");
  char cwd[300] = {};
  // Listing a directory may move the program's current directory, so it has to be put back
  // afterwards.
  ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\") << "the program's directory comes back";
  // Each raise of the busy count during the refresh must be matched by a release, or it would stay
  // above zero.
  EXPECT_EQ(BusyCount(), 0);
}

TEST_F(Panes, AnEmptyRootListsOnlyTheDrives) {
  // A drive's root is kept as "D:" without a backslash. It has no parent, so no [..] row appears.
  SetField(slot().directory, "D:");
  ASSERT_TRUE(RefreshDirectoryPane(0));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"[-c-]\t[-c-]\t", "[-d-]\t[-d-]\t", "[-e-]\t[-e-]\t"}));
  EXPECT_EQ(slot().directoryFileCount, 3);
  EXPECT_EQ(slot().directoryBytes, 0);
}

TEST_F(Panes, EveryPatternOfTheMaskAddsItsOwnMatches) {
  WriteFile(root / "c/WORK/run.exe", 1);
  WriteFile(root / "c/WORK/note.txt", 1);
  WriteFile(root / "c/WORK/pack.zip", 1);
  struct Case {
    const char* mask;
    std::vector<std::string> files;
  };
  // Patterns are split at semicolons, and blanks before them or an empty one at the end are
  // ignored. Matches are not merged: "*.exe; *.*" finds run.exe once for each pattern and lists it
  // twice, and the sort brings the two together.
  const Case cases[] = {
      {"*.*", {"note.txt", "pack.zip", "run.exe"}},
      {"*.exe", {"run.exe"}},
      {"*.exe;*.exe", {"run.exe", "run.exe"}},
      {"*.exe; *.zip", {"pack.zip", "run.exe"}},
      {"   *.txt;", {"note.txt"}},
      {"*.exe; *.*", {"note.txt", "pack.zip", "run.exe", "run.exe"}},
      {"*.doc", {}},
  };
  for (const Case& c : cases) {
    SetField(slot().directoryMask, c.mask);
    ASSERT_TRUE(RefreshDirectoryPane(0)) << c.mask;
    std::vector<std::string> files;
    // Drives and the parent directory stand in brackets and are left out; of a file row only the
    // first field is compared.
    for (const std::string& row : Rows())
      if (row[0] != '[') files.push_back(row.substr(0, row.find('\t')));
    EXPECT_EQ(files, c.files) << c.mask;
    // The 4 are three drives and the parent. The mask does not apply to them, so they remain even
    // when "*.doc" matches no file.
    EXPECT_EQ(slot().directoryFileCount, 4 + c.files.size()) << c.mask;
  }
}

TEST_F(Panes, TimesAreTwelveHourAndYearsShowFourDigits) {
  struct Case {
    int year, month, day, hour, minute;
    const char* shown;
  };
  // Midnight keeps hour 00 while noon stays 12, so 0:05 is "00:05a" and 12:30 is "12:30p". Only
  // from 13 on are twelve hours taken off, as in 13:07 to "01:07p".
  const Case cases[] = {
      {1996, 5, 6, 0, 5, "05/06/1996\t00:05a"},   {2004, 7, 8, 12, 30, "07/08/2004\t12:30p"},
      {2005, 1, 2, 13, 7, "01/02/2005\t01:07p"}, {1999, 11, 9, 11, 59, "11/09/1999\t11:59a"},
      {2026, 12, 24, 9, 0, "12/24/2026\t09:00a"},
  };
  int i = 0;
  for (const Case& c : cases) WriteFile(root / "c/WORK" / ("f" + std::to_string(i++)), 1, c.year, c.month, c.day, c.hour, c.minute);
  ASSERT_TRUE(RefreshDirectoryPane(0));
  std::vector<std::string> rows = Rows();
  // Restarted so that the names made here match those the files were written under.
  i = 0;
  for (const Case& c : cases) {
    std::string name = "f" + std::to_string(i++);
    std::string expected = name + "\t" + name + "\t1\t" + c.shown;
    // Looked up anywhere in the list, since the order of the rows is not what this test is about.
    EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end()) << expected;
  }
}

TEST_F(Panes, AListingOfThousandsOfFilesIsShownWhole) {
  for (int i = 0; i < 2000; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%04d.txt", i);
    std::ofstream(root / "c/WORK" / name) << "ab";
  }
  // Sorts after every f-name, so it is the row that would be missing if the end of the listing
  // were cut.
  std::ofstream(root / "c/WORK/inner.zip") << "zip";
  KxTestClearMessageBoxes();
  ASSERT_TRUE(RefreshDirectoryPane(0));
  EXPECT_TRUE(KxTestMessageBoxes().empty());
  std::vector<std::string> rows = Rows();
  // 2000 text files, inner.zip, three drives and the parent.
  ASSERT_EQ(rows.size(), 2005u) << "three drives, the parent and every file";
  EXPECT_EQ(slot().directoryFileCount, 2005u);
  EXPECT_EQ(rows.back().substr(0, 10), "inner.zip\t") << "the last file can be reached";
  EXPECT_EQ(slot().directoryBytes, 2 * 2000 + 3);
}

TEST_F(Panes, AListingOverTheLimitIsCutOnceWithAWarning) {
  for (int i = 0; i < 1500; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%04d.txt", i);
    std::ofstream(root / "c/WORK" / name) << "ab";
  }
  // LB_DIR reads the current directory, and the rows it adds hold bare names, so the program must
  // already be in the directory being listed.
  ASSERT_EQ(_chdir("C:\\WORK"), 0);
  SendMessage(list(), LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("*.*"));
  // DDL_EXCLUSIVE keeps ordinary files out of this second call; without it they would be listed
  // twice.
  SendMessage(list(), LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES, reinterpret_cast<LPARAM>("*.*"));
  KxTestClearMessageBoxes();
  // The limit covers all rows, not just files. Three drives and the parent take 4 of the 1022,
  // which leaves 1018 files, f0000 to f1017, and drops the other 482.
  FormatDirectoryRows(list(), 1022);
  ASSERT_EQ(KxTestMessageBoxes().size(), 1u);
  EXPECT_EQ(KxTestMessageBoxes()[0].text, "Warning! Too many files in directory. Can only show partial listing.");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1022u);
  EXPECT_EQ(slot().directoryFileCount, 1022u);
  EXPECT_EQ(rows[0], "[-c-]\t[-c-]\t");
  EXPECT_EQ(rows[3], "[..]\t[..]\t");
  EXPECT_EQ(rows[4].substr(0, 10), "f0000.txt\t");
  EXPECT_EQ(rows.back().substr(0, 10), "f1017.txt\t");
  // Only the files still shown are added up: 1018 of 2 bytes each.
  EXPECT_EQ(slot().directoryBytes, 2 * 1018);
}

TEST_F(Panes, EachFileRowHasItsOwnSizeAndAFileGoneSinceTheListingIsDropped) {
  WriteFile(root / "c/WORK/Note.txt", 1);
  // Differs from the file above only in case. A size looked up without regard to case would give
  // both rows the same figure, so the two sizes are far apart.
  WriteFile(root / "c/WORK/NOTE.TXT", 30);
  WriteFile(root / "c/WORK/gone.txt", 500);
  WriteFile(root / "c/WORK/kept.txt", 7);
  ASSERT_EQ(_chdir("C:\\WORK"), 0);
  SendMessage(list(), LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("*.*"));
  ASSERT_EQ(SendMessage(list(), LB_GETCOUNT, 0, 0), 4);
  // Removed between the listing and the formatting, when its row is already in the list but its
  // size and date can no longer be read.
  std::filesystem::remove(root / "c/WORK/gone.txt");
  FormatDirectoryRows(list());
  std::vector<std::string> expected = {
      "kept.txt\tkept.txt\t7\t02/03/2001\t10:20a",
      "note.txt\tNOTE.TXT\t30\t02/03/2001\t10:20a",
      "note.txt\tNote.txt\t1\t02/03/2001\t10:20a",
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(slot().directoryFileCount, 3);
  // 7 + 30 + 1; the 500 bytes of the removed file are not counted.
  EXPECT_EQ(slot().directoryBytes, 38);
}

TEST_F(Panes, DrivesAndDirectoriesChangeWithEachDrivesMemory) {
  std::filesystem::create_directories(root / "c/WORK/SUB");
  WriteFile(root / "d/on-d.txt", 4);
  ASSERT_TRUE(RefreshDirectoryPane(0));
  KxTestClearMessageBoxes();
  struct Step {
    const char* row;
    BOOL moved;
    const char* directory;
  };
  // Each step starts where the one before it ended. Leaving C: from SUB makes the later [-c-]
  // return to SUB, and [..] then changes what is remembered for C: to WORK. A move that fails
  // returns FALSE and keeps the directory as it was, so the last [-c-] still leads to WORK.
  const Step steps[] = {
      {"[SUB]\t[SUB]\t", TRUE, "C:\\WORK\\SUB"},
      {"[-d-]\t[-d-]\t", TRUE, "D:"},
      {"[-c-]\t[-c-]\t", TRUE, "C:\\WORK\\SUB"},  // back where the pane last was on C:
      {"[..]\t[..]\t", TRUE, "C:\\WORK"},
      {"[-e-]\t[-e-]\t", FALSE, "C:\\WORK"},      // a drive whose directory is missing
      {"[GONE]\t[GONE]\t", FALSE, "C:\\WORK"},
      {"[-d-]\t[-d-]\t", TRUE, "D:"},
      {"[-c-]\t[-c-]\t", TRUE, "C:\\WORK"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ChangePaneDirectory(window, s.row), s.moved) << s.row;
    EXPECT_EQ(FieldText(slot().directory), s.directory) << s.row;
  }
  EXPECT_EQ(DriveDirectory(slot(), 'D'), "D:");
  EXPECT_EQ(DriveDirectory(slot(), 'C'), "C:\\WORK");
  ASSERT_TRUE(ChangePaneDirectory(window, "[-d-]\t[-d-]\t"));
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows.back().substr(0, 9), "on-d.txt\t");
  // The two moves that failed were reported by their return value alone, without a message box.
  EXPECT_TRUE(KxTestMessageBoxes().empty());
}

TEST_F(Panes, ALongDirectoryIsShownAndRememberedWhole) {
  std::filesystem::path host = root / "c/WORK";
  std::string dos = "C:\\WORK";
  // Goes well past the 260 characters of MAX_PATH, so a path held in a buffer of that size would
  // be cut.
  for (int level = 0; dos.size() < 400; ++level) {
    std::string name = "Level " + std::to_string(level) + " of a Deep Tree";
    // The host path and the DOS path grow by the same name, so both keep naming one directory.
    host /= name;
    dos += "\\" + name;
  }
  WriteFile(host / "Deep.txt", 4);
  std::filesystem::create_directories(root / "c/WORK/SUB");
  SetField(slot().directory, dos);
  ASSERT_TRUE(RefreshDirectoryPane(0));
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows.back().substr(0, 18), "deep.txt\tDeep.txt\t");
  // Larger than the path, so that a title cut short can only come from the pane and not from this
  // read.
  char title[1024] = {};
  GetWindowText(slot().directoryTitle, title, sizeof title);
  EXPECT_EQ(title, dos);
  ASSERT_TRUE(ChangePaneDirectory(window, "[-d-]\t[-d-]\t"));
  EXPECT_EQ(DriveDirectory(slot(), 'C'), dos);
  ASSERT_TRUE(ChangePaneDirectory(window, "[-c-]\t[-c-]\t"));
  EXPECT_EQ(FieldText(slot().directory), dos) << "back where the pane was on C:, not at a cut path";
  ASSERT_TRUE(ChangePaneDirectory(window, "[..]\t[..]\t"));
  // Going to the parent takes off exactly the last name of the path.
  EXPECT_EQ(FieldText(slot().directory), dos.substr(0, dos.rfind('\\')));
}

// Directories whose names differ only in case are different directories: each row enters its own,
// and the pane lists, titles and remembers it in its own spelling.
TEST_F(Panes, EachDirectoryRowEntersTheDirectoryOfItsOwnSpelling) {
  WriteFile(root / "c/WORK/Sub/in-lower.txt", 1);
  WriteFile(root / "c/WORK/SUB/in-upper.txt", 2);
  struct Case {
    const char* row;
    const char* directory;
    const char* file;
  };
  // The steps build on each other: [..] leaves Sub before SUB is entered, and the return from D:
  // must find SUB again, not Sub. A null file marks a step whose rows are not checked.
  const Case cases[] = {
      {"[Sub]\t[Sub]\t", "C:\\WORK\\Sub", "in-lower.txt"},
      {"[..]\t[..]\t", "C:\\WORK", nullptr},
      {"[SUB]\t[SUB]\t", "C:\\WORK\\SUB", "in-upper.txt"},
      {"[-d-]\t[-d-]\t", "D:", nullptr},
      {"[-c-]\t[-c-]\t", "C:\\WORK\\SUB", "in-upper.txt"},
  };
  ASSERT_TRUE(RefreshDirectoryPane(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(ChangePaneDirectory(window, c.row));
    EXPECT_EQ(FieldText(slot().directory), c.directory);
    char title[300] = {};
    GetWindowText(slot().directoryTitle, title, sizeof title);
    EXPECT_STREQ(title, c.directory);
    if (!c.file) continue;
    std::vector<std::string> rows = Rows();
    ASSERT_FALSE(rows.empty());
    // Files come after drives and directories, so the last row is the one file that tells the two
    // directories apart.
    EXPECT_EQ(rows.back().substr(0, rows.back().find('\t')), c.file);
  }
}

}  // namespace
