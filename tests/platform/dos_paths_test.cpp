#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos.h"

namespace fs = std::filesystem;

class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kxdosXXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "Mixed" / "SubDir");
    std::ofstream(root_ / "Mixed" / "SubDir" / "ReadMe.Txt") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Dos(const fs::path& p) { return HostPathToDos(p.string()); }
  fs::path root_;
};

TEST_F(DosPaths, AnyCaseNamesTheSameHostFile) {
  std::string want = (root_ / "Mixed" / "SubDir" / "ReadMe.Txt").string();
  for (const char* spelling : {"MIXED\\SUBDIR\\README.TXT", "mixed/subdir/readme.txt", "Mixed\\SubDir\\ReadMe.Txt"}) {
    std::string host;
    ASSERT_TRUE(DosPathToHost(Dos(root_) + "\\" + spelling, host)) << spelling;
    EXPECT_EQ(host, want) << spelling;
  }
}

TEST_F(DosPaths, NewNameKeepsItsCaseAndDotsResolve) {
  std::string host;
  ASSERT_TRUE(DosPathToHost(Dos(root_) + "\\MIXED\\.\\SUBDIR\\..\\NewFile.Zip", host));
  EXPECT_EQ(host, (root_ / "Mixed" / "NewFile.Zip").string());
}

TEST_F(DosPaths, LeavingTheDriveRootOrAnUnknownDriveIsRefused) {
  std::string host;
  EXPECT_FALSE(DosPathToHost("C:\\..\\etc", host));
  EXPECT_FALSE(DosPathToHost("Q:\\X", host));
}

TEST_F(DosPaths, NamesMadeRemovedOrRecasedAfterALookupAreFoundAsTheyAreNow) {
  std::string dir = Dos(root_ / "Mixed" / "SubDir");
  std::string host;
  ASSERT_TRUE(DosPathToHost(dir + "\\README.TXT", host));  // the directory's names are now known
  struct Step {
    const char* remove;
    const char* make;
    const char* ask;
    const char* want;
  } steps[] = {
      {nullptr, "Fresh.Zip", "FRESH.ZIP", "Fresh.Zip"},   // made just after the lookup
      {"ReadMe.Txt", "README.txt", "readme.TXT", "README.txt"},  // the same name in another case
      {"Fresh.Zip", nullptr, "FRESH.ZIP", "FRESH.ZIP"},   // gone: a new file would take the name as given
  };
  for (const Step& s : steps) {
    if (s.remove) fs::remove(root_ / "Mixed" / "SubDir" / s.remove);
    if (s.make) std::ofstream(root_ / "Mixed" / "SubDir" / s.make) << "x";
    ASSERT_TRUE(DosPathToHost(dir + "\\" + s.ask, host)) << s.ask;
    EXPECT_EQ(host, (root_ / "Mixed" / "SubDir" / s.want).string()) << s.ask;
  }
}

TEST_F(DosPaths, ANameMadeInADirectoryWhoseTimeStampStaysTheSameIsFound) {
  // A directory last changed long ago, its listing remembered by a lookup; then a name is made in it
  // and the time stamp put back, as tools that keep directory times do.
  fs::path sub = root_ / "Mixed" / "SubDir";
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, sub.c_str(), old, 0), 0);
  std::string dir = Dos(sub), host;
  ASSERT_TRUE(DosPathToHost(dir + "\\LATE.TXT", host));
  EXPECT_EQ(host, (sub / "LATE.TXT").string());
  std::ofstream(sub / "Late.Txt") << "x";
  ASSERT_EQ(utimensat(AT_FDCWD, sub.c_str(), old, 0), 0);
  ASSERT_TRUE(DosPathToHost(dir + "\\LATE.TXT", host));
  EXPECT_EQ(host, (sub / "Late.Txt").string());
  // Removed, the name is free again; made in another case, it is found in that case.
  fs::remove(sub / "Late.Txt");
  ASSERT_TRUE(DosPathToHost(dir + "\\LATE.TXT", host));
  EXPECT_EQ(host, (sub / "LATE.TXT").string());
  std::ofstream(sub / "late.txt") << "x";
  ASSERT_TRUE(DosPathToHost(dir + "\\LATE.TXT", host));
  EXPECT_EQ(host, (sub / "late.txt").string());
}
