#include "kx52/core/paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/catalogue/private_settings.h"
#include "tests/platform/kx_scratch.h"

namespace {

TEST(ProgramFilePath, NamesAFileBesideTheProgramOrNothing) {
  // The program's own directory, in DOS spelling, from the host's view of the running program.
  std::string program = HostPathToDos(KxProgramPath());
  std::string directory = program.substr(0, program.rfind('\\') + 1);
  ASSERT_FALSE(directory.empty());

  EXPECT_EQ(ProgramFilePath("kx52.ini"), directory + "kx52.ini");
  std::string host;
  ASSERT_TRUE(DosPathToHost(ProgramFilePath("kx52.ini"), host));
  EXPECT_EQ(host.substr(0, host.rfind('/')), KxProgramPath().substr(0, KxProgramPath().rfind('/')));

  std::string longName(300, 'n');
  EXPECT_EQ(ProgramFilePath(longName), directory + longName) << "never cut";
}

}  // namespace

namespace {

// The letter of a drive that the drive table does not map; 0 when every letter is taken.
char UnmappedDrive() {
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    bool mapped = false;
    for (const KxDrive& d : KxDrives()) mapped = mapped || d.letter == letter;
    if (!mapped) return letter;
  }
  return 0;
}

class ChangeToDirectoryTest : public KxScratch {};

TEST_F(ChangeToDirectoryTest, DrivesAndDirectories) {
  std::filesystem::create_directories(root_ / "Work" / "Sub");
  std::string dos = HostPathToDos((root_ / "Work" / "Sub").string());
  ASSERT_EQ(dos.substr(0, 2), "C:");

  std::string lower = dos;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(ChangeToDirectory(lower.data()), 0);
  EXPECT_EQ(std::filesystem::current_path(), root_ / "Work" / "Sub");

  // Names that differ only in case are different directories: each path enters its own.
  std::filesystem::create_directories(root_ / "WORK" / "SUB");
  for (const char* name : {"WORK/SUB", "Work/Sub", "WORK/SUB"}) {
    std::string exact = HostPathToDos((root_ / name).string());
    EXPECT_EQ(ChangeToDirectory(exact.c_str()), 0) << exact;
    EXPECT_EQ(std::filesystem::current_path(), root_ / name);
  }
  ASSERT_EQ(ChangeToDirectory(dos.c_str()), 0);

  // Without a drive: the current drive; a relative path from the current directory.
  std::string parent = "..";
  EXPECT_EQ(ChangeToDirectory(parent.data()), 0);
  EXPECT_EQ(std::filesystem::current_path(), root_ / "Work");

  std::string missing = dos + "\\NOPE";
  EXPECT_EQ(ChangeToDirectory(missing.data()), -1);
  EXPECT_EQ(std::filesystem::current_path(), root_ / "Work");

  std::string bare = "c:";
  EXPECT_EQ(ChangeToDirectory(bare.data()), 0);
  EXPECT_EQ(std::filesystem::current_path(), "/");

  char letter = UnmappedDrive();
  ASSERT_NE(letter, 0);
  int before = _getdrive();
  std::string elsewhere = std::string(1, letter) + ":\\DATA";
  EXPECT_EQ(ChangeToDirectory(elsewhere.data()), -1);
  EXPECT_EQ(_getdrive(), before);
}

// Two files whose names differ only in case: the exact path of each spelling is that file's.
TEST_F(ChangeToDirectoryTest, ExactPathsNameTheFileOfTheirOwnSpelling) {
  std::filesystem::create_directories(root_ / "Arc");
  for (const char* name : {"Data.ZIP", "data.zip"}) std::ofstream(root_ / "Arc" / name) << name;
  std::string dos = HostPathToDos((root_ / "Arc").string());
  std::string lowerDirectory = dos;
  for (char& c : lowerDirectory) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string given, exact;
  };
  const Case cases[] = {
      {dos + "\\Data.ZIP", dos + "\\Data.ZIP"},
      {dos + "\\data.zip", dos + "\\data.zip"},
      {lowerDirectory + "\\Data.ZIP", dos + "\\Data.ZIP"},     // the directory gets its own spelling
      {lowerDirectory + "\\new.zip", dos + "\\new.zip"},       // a file yet to be made keeps its name
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactDosPath(c.given), c.exact) << c.given;
  }
}

}  // namespace
