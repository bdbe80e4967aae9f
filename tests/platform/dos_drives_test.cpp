#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"
#include "platform/kernel.h"
#include "tests/child_report.h"
#include "tests/platform/kx_scratch.h"

namespace {

class Drives : public KxDosTree {};

TEST_F(Drives, WithoutATableCIsTheWholeFileSystem) {
  std::filesystem::remove(windir_ / "PLATFORM.INI");
  std::vector<KxDrive> drives = KxDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].root, "/");
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  // Further letters are only for media, shares and RAM file systems.
  for (size_t i = 1; i < drives.size(); ++i) {
    EXPECT_NE(drives[i].type, static_cast<UINT>(DRIVE_FIXED)) << drives[i].letter << " " << drives[i].root;
    EXPECT_NE(drives[i].root, "/");
  }
}

TEST_F(Drives, TheTableNamesLettersClassesAndLabels) {
  Write(windir_ / "PLATFORM.INI", "[Drives]\nc=/\nT=" + tree_.string() + "/\nm=" + (root_ / "gone").string() +
                                      "\nbad=/x\nR=relative\n[Drive Types]\nT=ramdisk\n");
  std::vector<KxDrive> drives = KxDrives();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[1].letter, 'M');
  EXPECT_EQ(drives[2].root, tree_.string());
  struct Case {
    int drive;
    UINT type;
  } cases[] = {{2, DRIVE_FIXED}, {19, DRIVE_RAMDISK}, {12, DRIVE_NO_ROOT_DIR}, {0, DRIVE_UNKNOWN},
               {17, DRIVE_UNKNOWN}, {26, DRIVE_UNKNOWN}, {-1, DRIVE_UNKNOWN}};
  for (const Case& c : cases) EXPECT_EQ(GetDriveType(c.drive), c.type) << c.drive;
  EXPECT_EQ(KxVolumeLabel(20), "RAMDISK");
  char remote[64];
  UINT size = sizeof remote;
  EXPECT_EQ(WNetGetConnection("T:", remote, &size), static_cast<UINT>(WN_NOT_CONNECTED));
  EXPECT_EQ(WNetGetConnection("Q:", remote, &size), static_cast<UINT>(WN_BAD_LOCALNAME));
}

TEST_F(Drives, HostPathsTakeTheDeepestDrive) {
  struct Case {
    std::string host, dos;
  } cases[] = {
      {tree_.string(), "T:\\"},
      {(tree_ / "Mixed" / "Data.ZIP").string(), "T:\\Mixed\\Data.ZIP"},
      {tree_.string() + "x/y", "C:" + tree_.string() + "x/y"},  // a sibling sharing the prefix is not on T:
      {"/", "C:\\"},
      {(tree_ / "Mixed" / ".." / "New").string(), "T:\\New"},
  };
  for (auto& c : cases) {
    std::string want = c.dos;
    for (char& ch : want)
      if (ch == '/') ch = '\\';
    EXPECT_EQ(HostPathToDos(c.host), want) << c.host;
  }
  Write(windir_ / "PLATFORM.INI", "[Drives]\nT=" + tree_.string() + "\n");
  EXPECT_EQ(HostPathToDos("/etc/passwd"), "");  // no drive holds it
}

TEST_F(Drives, FreeSpaceFitsThirtyTwoBitsWithoutWrapping) {
  uint64_t freeBytes = 0, total = 0;
  ASSERT_TRUE(KxDiskSpace(20, freeBytes, total));
  EXPECT_GT(total, 0u);
  _diskfree_t space{};
  ASSERT_EQ(_dos_getdiskfree(20, &space), 0u);
  uint64_t product = uint64_t{space.avail_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
  EXPECT_LE(product, 0xFFFFFFFFull);
  uint64_t cluster = uint64_t{space.sectors_per_cluster} * space.bytes_per_sector;
  // Either the real figure (to the cluster) or, above 4 GB, the most a 32-bit product holds.
  EXPECT_GE(product + cluster, std::min<uint64_t>(freeBytes, 0xFFFFFFFFull - cluster));
  EXPECT_EQ(uint32_t(space.avail_clusters * space.sectors_per_cluster * space.bytes_per_sector), product);
  EXPECT_EQ(_dos_getdiskfree(17, &space), 15u);
}

// Free space of directories on file systems of their own, mounted in a private mount namespace of a
// child process so that nothing stays mounted whatever happens: a 4 MiB tmpfs inside drive T: and a
// read-only view of it. The child reports each answer as a line: the path, 1 or 0, the bytes.
TEST_F(Drives, FreeSpaceIsThatOfTheDirectorysOwnFileSystem) {
  const std::filesystem::path ram = tree_ / "ram", readOnly = tree_ / "ro";
  std::filesystem::create_directories(ram);
  std::filesystem::create_directories(readOnly);
  const char* paths[] = {"T:\\ram", "t:\\RAM\\not\\made\\yet", "T:\\ro", "T:\\Mixed"};
  bool clean = false;
  std::string report = kxtest::ReportFromChild(
      [&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("kxtest", ram.c_str(), "tmpfs", 0, "size=4m") != 0 ||
            mount(ram.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
          return std::string("skip ") + std::strerror(errno) + "\n";
        std::string lines;
        for (const char* path : paths) {
          uint64_t bytes = 0;
          bool known = KxDirectoryFreeSpace(path, bytes);
          lines += std::string(path) + "\t" + (known ? "1" : "0") + "\t" + std::to_string(bytes) + "\n";
        }
        return lines;
      },
      clean);
  ASSERT_TRUE(clean) << report;
  if (report.rfind("skip ", 0) == 0) GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << report.substr(5);
  const std::string ramBytes = std::to_string(4u << 20);
  std::istringstream lines(report);
  std::string line;
  std::vector<std::string> answers;
  while (std::getline(lines, line)) answers.push_back(line.substr(line.find('\t') + 1));
  ASSERT_EQ(answers.size(), 4u) << report;
  EXPECT_EQ(answers[0], "1\t" + ramBytes) << "the tmpfs, not the disk that holds the drive's root";
  EXPECT_EQ(answers[1], "1\t" + ramBytes) << "a directory yet to be made: the file system it goes on";
  EXPECT_EQ(answers[2], "1\t0") << "a read-only file system has no room";
  EXPECT_EQ(answers[3].substr(0, 2), "1\t");
  EXPECT_NE(answers[3], "1\t" + ramBytes) << "beside the mounts: the disk";
  uint64_t bytes = 7;
  EXPECT_FALSE(KxDirectoryFreeSpace("Q:\\", bytes)) << "no such drive";
}

}  // namespace

namespace {

class MountedDrives : public KxDosTree {};

TEST_F(MountedDrives, TheDefaultTableGivesLettersToMediaSharesAndRamDisks) {
  std::filesystem::remove(windir_ / "PLATFORM.INI");
  namespace fs = std::filesystem;
  for (const char* d : {"media/Stick 1", "net", "cd", "ram", "run/user", "tmpro", "fixed"}) fs::create_directories(tree_ / d);
  std::string t = tree_.string();
  // Blanks in mount points are written \040; a later mount on the same point hides the earlier one.
  Write(root_ / "mounts",
        "/dev/vda / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "server:/export " + t + "/net nfs4 rw 0 0\n"
        "/dev/sr0 " + t + "/cd iso9660 ro 0 0\n"
        "none " + t + "/ram tmpfs rw,size=1k 0 0\n"
        "none " + t + "/tmpro tmpfs ro 0 0\n"
        "/dev/vdb1 " + t + "/fixed ext4 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/loop9 " + t + "/media/Stick\\0401 vfat rw 0 0\n"
        "//nas/share " + t + "/media/Stick\\0401 cifs rw 0 0\n");
  setenv("KX_MOUNTS", (root_ / "mounts").c_str(), 1);
  std::vector<KxDrive> drives = KxDrives();
  std::vector<std::string> got;
  for (const KxDrive& d : drives) got.push_back(std::string(1, d.letter) + " " + d.root + " " + std::to_string(d.type));
  EXPECT_EQ(got, (std::vector<std::string>{"C / 3", "D " + t + "/cd 5", "E " + t + "/media/Stick 1 4",
                                           "F " + t + "/net 4", "G " + t + "/ram 6"}));
  char remote[64];
  UINT size = sizeof remote;
  ASSERT_EQ(WNetGetConnection("f:", remote, &size), static_cast<UINT>(WN_SUCCESS));
  EXPECT_STREQ(remote, "server:/export");
  size = 4;
  EXPECT_EQ(WNetGetConnection("F:", remote, &size), static_cast<UINT>(WN_MORE_DATA));
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(KxVolumeLabel(7), "RAMDISK");
  EXPECT_EQ(HostPathToDos(t + "/media/Stick 1/a.zip"), "E:\\a.zip");
}

}  // namespace

namespace {

class NetworkDrives : public KxDosTree {
 protected:
  void SetUp() override {
    KxDosTree::SetUp();
    std::filesystem::create_directories(tree_ / "net");
    Write(root_ / "mounts", "/dev/vda / ext4 rw 0 0\nserver:/export " + (tree_ / "net").string() + " nfs rw 0 0\n");
    std::filesystem::remove(windir_ / "PLATFORM.INI");
    setenv("KX_MOUNTS", (root_ / "mounts").c_str(), 1);
  }
  void TearDown() override {
    Release();
    KxSetMountProbe(nullptr, 0);
    unsetenv("KX_MOUNTS");
    KxDosTree::TearDown();
  }
  // A share that answers only once the test lets it.
  static bool Hanging(const std::string&) {
    std::unique_lock<std::mutex> guard(Gate().lock);
    Gate().opened.wait(guard, [] { return Gate().open; });
    return true;
  }
  static bool Answering(const std::string& dir) { return std::filesystem::is_directory(dir); }
  struct Latch {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
  };
  static Latch& Gate() {
    static Latch latch;
    return latch;
  }
  static void Release() {
    std::lock_guard<std::mutex> guard(Gate().lock);
    Gate().open = true;
    Gate().opened.notify_all();
  }
};

TEST_F(NetworkDrives, AShareThatDoesNotAnswerIsDownAndNeverHangsTheCaller) {
  ASSERT_EQ(KxDrives().size(), 2u);
  char remote[64];
  UINT size = sizeof remote;
  KxSetMountProbe(Answering, 5000);
  EXPECT_EQ(GetDriveType(3), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(WNetGetConnection("D:", remote, &size), static_cast<UINT>(WN_SUCCESS));
  EXPECT_EQ(_chdrive(4), 0);
  EXPECT_EQ(_chdrive(3), 0);

  // Each call below returns although the probe is still stuck in the share.
  {
    std::lock_guard<std::mutex> guard(Gate().lock);
    Gate().open = false;
  }
  KxSetMountProbe(Hanging, 100);
  EXPECT_EQ(GetDriveType(3), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(WNetGetConnection("D:", remote, &size), static_cast<UINT>(WN_NET_ERROR));
  uint64_t freeBytes = 0, total = 0;
  EXPECT_FALSE(KxDiskSpace(4, freeBytes, total));
  EXPECT_EQ(_chdrive(4), -1);
  EXPECT_EQ(_getdrive(), 3);
  // Local drives are not held up by the share.
  EXPECT_EQ(GetDriveType(2), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_TRUE(KxDiskSpace(3, freeBytes, total));
}

TEST_F(NetworkDrives, DrivesKeepTheirLettersWhenAnotherMountComes) {
  std::string t = tree_.string();
  for (const char* d : {"cd", "ram"}) std::filesystem::create_directories(tree_ / d);
  Write(root_ / "mounts", "/dev/vda / ext4 rw 0 0\nserver:/export " + t + "/net nfs rw 0 0\nnone " + t +
                              "/ram tmpfs rw 0 0\n");
  auto table = [] {
    std::vector<std::string> got;
    for (const KxDrive& d : KxDrives()) got.push_back(std::string(1, d.letter) + " " + d.root);
    return got;
  };
  EXPECT_EQ(table(), (std::vector<std::string>{"C /", "D " + t + "/net", "E " + t + "/ram"}));
  unsigned generation = KxDriveTableGeneration();
  EXPECT_EQ(KxDriveTableGeneration(), generation);
  // A CD-ROM sorting first arrives: the drives already there stay where they were.
  Write(root_ / "mounts2", "/dev/vda / ext4 rw 0 0\n/dev/sr0 " + t + "/cd iso9660 ro 0 0\nserver:/export " + t +
                               "/net nfs rw 0 0\nnone " + t + "/ram tmpfs rw 0 0\n");
  setenv("KX_MOUNTS", (root_ / "mounts2").c_str(), 1);
  EXPECT_EQ(table(), (std::vector<std::string>{"C /", "D " + t + "/net", "E " + t + "/ram", "F " + t + "/cd"}));
  EXPECT_NE(KxDriveTableGeneration(), generation);
  // The letter of a drive that went away is free again for the next one.
  setenv("KX_MOUNTS", (root_ / "mounts").c_str(), 1);
  EXPECT_EQ(table(), (std::vector<std::string>{"C /", "D " + t + "/net", "E " + t + "/ram"}));
}

TEST_F(NetworkDrives, TheSettingsFileIsSeenAtOnceByEveryCaller) {
  // Seen through the settings watch, and in the table's first second (before there is a watch)
  // by looking at the file on each question.
  for (int watchDelay : {0, 3600 * 1000}) {
    SCOPED_TRACE(watchDelay ? "before the watch" : "through the watch");
    std::filesystem::remove(windir_ / "PLATFORM.INI");
    std::filesystem::remove(windir_ / "platform.ini");
    KxSetSettingsWatchDelay(watchDelay);
    EXPECT_EQ(KxDrives().size(), 2u);
    unsigned generation = KxDriveTableGeneration();
    ASSERT_TRUE(WritePrivateProfileString("Drives", "C", "/", "PLATFORM.INI"));
    EXPECT_EQ(KxDrives().size(), 1u);
    EXPECT_NE(KxDriveTableGeneration(), generation);
    // Another writer, and the file in another spelling (the reader finds it without regard to case):
    // each change is seen at the next question.
    std::filesystem::remove(windir_ / "PLATFORM.INI");
    Write(windir_ / "platform.ini", "[Drives]\nC=/\n");
    EXPECT_EQ(KxDrives().size(), 1u);
    Write(windir_ / "platform.ini", "[Drives]\nC=/\nT=" + tree_.string() + "\nU=" + tree_.string() + "\n");
    std::string host;
    EXPECT_TRUE(DosPathToHost("U:\\MIXED", host));
    EXPECT_EQ(GetDriveType(19), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(KxDrives().size(), 3u);
    // Rewritten in place at once, to the same size: only the contents tell.
    Write(windir_ / "platform.ini", "[Drives]\nC=/\nT=" + tree_.string() + "\nV=" + tree_.string() + "\n");
    EXPECT_TRUE(DosPathToHost("V:\\MIXED", host));
    EXPECT_FALSE(DosPathToHost("U:\\MIXED", host));
  }
  KxSetSettingsWatchDelay(-1);
}

}  // namespace
