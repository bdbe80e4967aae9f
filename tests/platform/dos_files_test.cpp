/*
 * Exercises the DOS-style file calls on a small host directory tree that the tests reach as drive
 * T:. Most tests act through a DOS path, often in the wrong case, and then look at the same entry
 * through tree_ on the host side, so both the returned value and the real effect are checked. The
 * seeded names Data.ZIP, NoExt, .hidden and SubDir/ReadMe.Txt under Mixed are shared by the tests,
 * and steps within one test build on each other, so their order matters.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace fs = std::filesystem;

namespace {

class DosFiles : public KxDosTree {
 protected:
  // Sorted because directory_iterator gives entries in no fixed order.
  std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string ReadDos(const char* dos) {
    HFILE h = _lopen(dos, OF_READ);
    if (h == HFILE_ERROR) return "<none>";
    char buf[64] = {};
    UINT n = _lread(h, buf, sizeof buf - 1);
    _lclose(h);
    return std::string(buf, n);
  }
};

TEST_F(DosFiles, UpperAndLowerCasePathsOpenTheSameFile) {
  for (const char* p : {"T:\\MIXED\\SUBDIR\\README.TXT", "t:/mixed/subdir/readme.txt", "T:\\Mixed\\SubDir\\ReadMe.Txt"})
    EXPECT_EQ(ReadDos(p), "readme") << p;
  std::string host;
  // The "." drops out and ".." takes back subdir, leaving mixed\DATA.zip. The result must carry
  // the spelling on disk, not the one asked for.
  ASSERT_TRUE(DosPathToHost("T:\\mixed\\.\\subdir\\..\\DATA.zip", host));
  EXPECT_EQ(host, (tree_ / "Mixed" / "Data.ZIP").string());
}

TEST_F(DosFiles, PathsThatLeaveTheDriveOrCannotBeDrivePathsAreRefused) {
  std::string host;
  // In turn: a climb above the root at once, one level down and two up, a network path, a drive
  // letter that is not set up, and a name of 256 characters.
  for (const std::string& bad : {std::string("T:\\..\\windir\\WIN.INI"), std::string("T:\\Mixed\\..\\..\\x"),
                                 std::string("\\\\server\\share\\x"), std::string("Q:\\X"),
                                 "T:\\" + std::string(256, 'a')})
    EXPECT_FALSE(DosPathToHost(bad, host)) << bad;
  // 255 characters is the longest name accepted. No such file exists, which shows that a missing
  // last part is no error.
  EXPECT_TRUE(DosPathToHost("T:\\" + std::string(255, 'a'), host));
}

TEST_F(DosFiles, EachDriveKeepsItsOwnCurrentDirectory) {
  // Drives count from 1 for A:, so 20 is T:, 3 is C: and 17 is the unknown Q:.
  ASSERT_EQ(_chdrive(20), 0);
  EXPECT_EQ(_getdrive(), 20);
  ASSERT_EQ(_chdir("mixed\\subdir"), 0);
  ASSERT_EQ(_chdir("C:\\tmp"), 0);  // another drive's directory: the current drive stays
  EXPECT_EQ(_getdrive(), 20);
  char buf[MAX_PATH];
  ASSERT_NE(_getcwd(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "T:\\Mixed\\SubDir");
  ASSERT_NE(_getdcwd(3, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "C:\\tmp");
  EXPECT_EQ(ReadDos("readme.txt"), "readme");
  EXPECT_EQ(ReadDos("..\\data.zip"), "zipdata");
  // With no backslash after the colon the path starts from the current directory of T:, so
  // Mixed\SubDir and ".." lead to Mixed\NoExt.
  EXPECT_EQ(ReadDos("T:..\\noext"), "n");
  char host[PATH_MAX];
  ASSERT_NE(getcwd(host, sizeof host), nullptr);  // the process stands where the current drive does
  EXPECT_EQ(std::string(host), (tree_ / "Mixed" / "SubDir").string());
  EXPECT_EQ(_chdir("T:\\nowhere"), -1);
  EXPECT_EQ(_chdrive(17), -1);
  EXPECT_EQ(_getdrive(), 20);
  // The directory needs 16 bytes with its closing zero. A buffer that is too small gives null, not
  // a shortened path.
  char tiny[4];
  EXPECT_EQ(_getcwd(tiny, sizeof tiny), nullptr);
  // Going back to C: finds the directory that was set for it while T: was current.
  ASSERT_EQ(_chdrive(3), 0);
  EXPECT_STREQ(_getcwd(buf, sizeof buf), "C:\\tmp");
}

TEST_F(DosFiles, WritingOntoAnExistingFileKeepsItsName) {
  OFSTRUCT of{};
  // OF_CREATE must empty the file first: writing three bytes over "readme" without that would
  // leave "newdme". The directory listing below shows that no second README.TXT was made beside
  // ReadMe.Txt.
  HFILE h = OpenFile("T:\\MIXED\\SUBDIR\\README.TXT", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "new", 3), 3u);
  _lclose(h);
  EXPECT_EQ(Names(tree_ / "Mixed" / "SubDir"), std::vector<std::string>{"ReadMe.Txt"});
  EXPECT_EQ(Read(tree_ / "Mixed" / "SubDir" / "ReadMe.Txt"), "new");
  EXPECT_EQ(std::string(of.szPathName), "T:\\Mixed\\SubDir\\ReadMe.Txt");
  // A new file takes the name as given.
  h = _lcreat("T:\\MIXED\\New File.Txt", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(fs::exists(tree_ / "Mixed" / "New File.Txt"));
}

TEST_F(DosFiles, DirectoriesAndRenames) {
  ASSERT_EQ(_mkdir("T:\\MIXED\\Made"), 0);
  EXPECT_TRUE(fs::is_directory(tree_ / "Mixed" / "Made"));
  // On a case-sensitive host mkdir alone would accept this second spelling, so the existing
  // directory has to be found without regard to case first.
  EXPECT_EQ(_mkdir("T:\\mixed\\made"), -1);
  // The directory parts match existing names in any case, while the new last part, Moved.zip, is
  // stored as given.
  ASSERT_EQ(_rename("T:\\MIXED\\DATA.ZIP", "T:\\mixed\\made\\Moved.zip"), 0);
  EXPECT_EQ(Read(tree_ / "Mixed" / "Made" / "Moved.zip"), "zipdata");
  // Renaming onto an existing file is refused and both stay.
  EXPECT_EQ(_rename("T:\\MIXED\\NOEXT", "T:\\MIXED\\MADE\\MOVED.ZIP"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(tree_ / "Mixed" / "NoExt"), "n");
  EXPECT_EQ(Read(tree_ / "Mixed" / "Made" / "Moved.zip"), "zipdata");
  // Source and target must be on the same drive letter.
  EXPECT_EQ(_rename("T:\\MIXED\\NOEXT", "C:\\tmp\\elsewhere"), -1);
  EXPECT_EQ(errno, EXDEV);
  // A rename that changes only the case takes the new spelling.
  ASSERT_EQ(_rename("T:\\mixed\\noext", "T:\\mixed\\NOEXT"), 0);
  EXPECT_TRUE(fs::exists(tree_ / "Mixed" / "NOEXT"));
  EXPECT_FALSE(fs::exists(tree_ / "Mixed" / "NoExt"));
  EXPECT_EQ(_unlink("T:\\MIXED\\MADE"), -1);  // a directory is not a file
  EXPECT_EQ(_rmdir("T:\\MIXED\\MADE"), -1);   // not empty
  // The directory can go only once its last file is gone.
  ASSERT_EQ(_unlink("T:\\MIXED\\MADE\\MOVED.ZIP"), 0);
  ASSERT_EQ(_rmdir("T:\\MIXED\\MADE"), 0);
  // The root of a drive cannot be removed, even under its DOS name.
  EXPECT_EQ(_rmdir("T:\\"), -1);
  EXPECT_TRUE(fs::exists(tree_));
}

TEST_F(DosFiles, AttributesRoundTrip) {
  // The cases run in order on the same files, and each set replaces the attributes left by the one
  // before: Data.ZIP loses archive and system when it becomes read-only. The directory bit comes
  // from the entry itself, so it is reported even after setting 0.
  struct Case {
    const char* path;
    unsigned set;
    unsigned want;
  } cases[] = {
      {"T:\\MIXED\\DATA.ZIP", _A_ARCH | _A_SYSTEM, _A_ARCH | _A_SYSTEM},
      {"T:\\MIXED\\DATA.ZIP", _A_RDONLY, _A_RDONLY},
      {"T:\\MIXED\\NOEXT", _A_HIDDEN, _A_HIDDEN},
      {"T:\\MIXED\\NOEXT", 0, 0},
      {"T:\\MIXED\\.HIDDEN", 0, _A_HIDDEN},  // a leading dot is hidden whatever is stored
      {"T:\\MIXED\\SUBDIR", _A_ARCH, _A_ARCH | _A_SUBDIR},
      {"T:\\MIXED\\SUBDIR", 0, _A_SUBDIR},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(_dos_setfileattr(c.path, c.set), 0u) << c.path;
    // Starts at a value that no case expects, so a call that leaves it unwritten cannot pass.
    unsigned got = 0xFF;
    ASSERT_EQ(_dos_getfileattr(c.path, &got), 0u) << c.path;
    EXPECT_EQ(got, c.want) << c.path << " set " << c.set;
  }
  // Data.ZIP is still read-only from its last case above.
  struct stat st;
  ASSERT_EQ(stat((tree_ / "Mixed" / "Data.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);  // read-only is the permission bits
  unsigned fresh = 0;
  ASSERT_EQ(_dos_getfileattr("T:\\MIXED\\SUBDIR\\README.TXT", &fresh), 0u);
  EXPECT_EQ(fresh, static_cast<unsigned>(_A_ARCH));  // a file never marked reads as archived
  // 2 is the DOS code for file not found.
  EXPECT_EQ(_dos_getfileattr("T:\\MIXED\\MISSING", &fresh), 2u);
}

TEST_F(DosFiles, AttributesNeverFailWhereNoneCanBeStored) {
  // The file system keeps no user attributes on a FIFO: setting still succeeds and read-only holds.
  ASSERT_EQ(mkfifo((tree_ / "Mixed" / "Pipe").c_str(), 0644), 0);
  // The pipe was made writable by its owner, so the read-only bit read back must come from this
  // call. The system bit is not checked, since it has nowhere to be kept.
  EXPECT_EQ(_dos_setfileattr("T:\\MIXED\\PIPE", _A_RDONLY | _A_SYSTEM), 0u);
  unsigned got = 0;
  ASSERT_EQ(_dos_getfileattr("T:\\MIXED\\PIPE", &got), 0u);
  EXPECT_EQ(got & _A_RDONLY, static_cast<unsigned>(_A_RDONLY));
}

TEST_F(DosFiles, FileTimesRoundTrip) {
  // The years 1980 and 2107 are the ends of the seven-bit year field (0 and 127). Seconds are even
  // because DOS stores them halved, so an odd second would not survive.
  struct Case {
    int y, mo, d, h, mi, s;
  } cases[] = {{1980, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 58}, {2026, 6, 15, 12, 30, 10}, {2107, 12, 31, 23, 59, 58}};
  HFILE h = _lopen("T:\\MIXED\\DATA.ZIP", OF_READWRITE);
  ASSERT_NE(h, HFILE_ERROR);
  for (const Case& c : cases) {
    // For 1999-12-31 this is (19 << 9) | (12 << 5) | 31 = 10143, and 23:59:58 becomes (23 << 11) |
    // (59 << 5) | 29 = 49021.
    unsigned date = static_cast<unsigned>(((c.y - 1980) << 9) | (c.mo << 5) | c.d);
    unsigned time = static_cast<unsigned>((c.h << 11) | (c.mi << 5) | (c.s / 2));
    ASSERT_EQ(_dos_setftime(h, date, time), 0u);
    unsigned gd = 0, gt = 0;
    ASSERT_EQ(_dos_getftime(h, &gd, &gt), 0u);
    EXPECT_EQ(gd, date) << c.y;
    EXPECT_EQ(gt, time) << c.y;
  }
  _lclose(h);
  // 6 is the DOS code for an invalid handle. The handle has to be checked before the null pointers
  // are written through.
  EXPECT_EQ(_dos_getftime(h, nullptr, nullptr), 6u);
  WORD d = 0, t = 0;
  KxUnixToDosTime(0, &d, &t);  // before 1980: the first DOS day
  EXPECT_EQ(d, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(t, 0);
}

}  // namespace
