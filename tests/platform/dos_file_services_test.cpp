// The file services the operations build on: link and device facts of found entries, literal name
// lookups, replacing a file whole, copying permissions and times, removing trees, private files.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace {

namespace fs = std::filesystem;

// T: is the tree; "outside" is a directory beside it that links inside the tree point to.
class FileServices : public KxDosTree {
 protected:
  void SetUp() override {
    KxDosTree::SetUp();
    // Lies beside tree_, not under it, so drive T: reaches it through links alone.
    outside_ = root_ / "outside";
    Write(outside_ / "keep.txt", "keep");
  }
  // Uses lstat, so a link reports itself and not its target. The mask keeps the set-id and sticky
  // bits along with the permissions. The check is an EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  static mode_t Mode(const fs::path& p) {
    struct stat st{};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  // Entries other than "." and ".." of a host directory.
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted by byte value: upper case comes
    // before lower case in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path outside_;
};

TEST_F(FileServices, FoundEntriesTellLinksAndTheirDevice) {
  fs::path dir = tree_ / "Links";
  Write(dir / "plain.txt", "12345");
  fs::create_symlink(outside_ / "keep.txt", dir / "to_file");
  fs::create_directory_symlink(outside_, dir / "to_dir");
  fs::create_symlink(root_ / "nothing", dir / "dangling");
  struct stat st{};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // A link is expected to carry its target's facts beside the link flag: to_file has the 4 bytes
  // of "keep", to_dir counts as a directory, and a dangling link has size 0.
  struct Want {
    bool link;
    long size;
    bool directory;
  };
  std::map<std::string, Want> want = {{"plain.txt", {false, 5, false}},
                                      {"to_file", {true, 4, false}},
                                      {"to_dir", {true, 0, true}},
                                      {"dangling", {true, 0, false}}};
  std::map<std::string, Want> got;
  _find_t f;
  for (unsigned r = _dos_findfirst("T:\\LINKS\\*.*", _A_SUBDIR, &f); r == 0; r = _dos_findnext(&f)) {
    std::string name = f.name;
    if (name == "." || name == "..") continue;
    got[name] = {f.link, f.size, (f.attrib & _A_SUBDIR) != 0};
    EXPECT_EQ(f.device, static_cast<unsigned long>(st.st_dev)) << name;
  }
  // Compared before the lookups below, because got[name] would add an empty entry for a missing
  // name and hide the difference.
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [name, w] : want) {
    EXPECT_EQ(got[name].link, w.link) << name;
    EXPECT_EQ(got[name].size, w.size) << name;
    EXPECT_EQ(got[name].directory, w.directory) << name;
  }
  // A name looked up alone carries the same facts.
  ASSERT_EQ(_dos_findfirst("T:\\LINKS\\TO_FILE", _A_NORMAL, &f), 0u);
  // The upper-case spelling finds to_file, so the flag has to survive a case-blind lookup as well.
  EXPECT_TRUE(f.link);
}

TEST_F(FileServices, ChangingOrRemovingALinkNeverReachesItsTarget) {
  fs::path dir = tree_ / "Links";
  fs::create_directories(dir);
  // Sets the mode outright, so the 0600 expected below does not depend on the umask.
  fs::permissions(outside_ / "keep.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(outside_ / "keep.txt", dir / "to_file");
  fs::create_directory_symlink(outside_, dir / "to_dir");
  // Attributes of a link are refused: making it read-only must not make the target read-only.
  EXPECT_EQ(_dos_setfileattr("T:\\LINKS\\TO_FILE", _A_RDONLY), 5u);
  EXPECT_EQ(Mode(outside_ / "keep.txt"), 0600u);
  // A link to a directory is not a directory to _rmdir; _unlink is the call that takes it away, as
  // the lines below show.
  EXPECT_NE(_rmdir("T:\\LINKS\\TO_DIR"), 0);
  EXPECT_EQ(_unlink("T:\\LINKS\\TO_FILE"), 0);
  EXPECT_EQ(_unlink("T:\\LINKS\\TO_DIR"), 0);
  EXPECT_TRUE(Names(dir).empty());
  EXPECT_EQ(Read(outside_ / "keep.txt"), "keep");
}

TEST_F(FileServices, NamesAreLookedUpLiterally) {
  fs::path dir = tree_ / "Odd";
  // Every text has its own length, from 1 to 8, so the size found tells which file was hit. Taken
  // as a pattern, "a*b.txt" could also match "axxb.txt", which would show as size 2 instead of 1.
  for (const auto& [name, text] : std::map<std::string, std::string>{{"a*b.txt", "1"},
                                                                     {"axxb.txt", "22"},
                                                                     {"a(b.txt", "333"},
                                                                     {"a?b.txt", "4444"},
                                                                     {"x:y.txt", "55555"},
                                                                     {"Makefile", "666666"},
                                                                     {"makefile", "7777777"},
                                                                     {"Only.Txt", "88888888"}})
    Write(dir / name, text);
  // Results are DOS error codes: 2 means file not found and 3 path not found. Patterns, an empty
  // name and a name with a slash give 2, as no entry is spelled so; a missing directory gives 3.
  struct Case {
    const char* directory;
    const char* name;
    unsigned result;
    const char* found;
    long size;
  } cases[] = {
      {"T:\\ODD", "a*b.txt", 0, "a*b.txt", 1},   {"T:\\ODD\\", "axxb.txt", 0, "axxb.txt", 2},
      {"T:\\ODD", "a?b.txt", 0, "a?b.txt", 4},   {"T:\\ODD", "x:y.txt", 0, "x:y.txt", 5},
      {"T:\\ODD", "Makefile", 0, "Makefile", 6}, {"T:\\ODD", "makefile", 0, "makefile", 7},
      {"T:\\ODD", "ONLY.TXT", 0, "Only.Txt", 8},  // case-blind when no exact spelling exists
      {"T:\\ODD", "a*", 2, "", 0},               {"T:\\ODD", "*.*", 2, "", 0},
      {"T:\\ODD", "", 2, "", 0},                 {"T:\\ODD", "x/y.txt", 2, "", 0},
      {"T:\\NOWHERE", "a*b.txt", 3, "", 0},
  };
  for (const Case& c : cases) {
    _find_t f{};
    EXPECT_EQ(KxFindName(c.directory, c.name, _A_NORMAL, &f), c.result) << c.name;
    // After a failure there is no found entry to compare.
    if (c.result != 0) continue;
    EXPECT_STREQ(f.name, c.found);
    EXPECT_EQ(f.size, c.size) << c.name;
    // 18 is the DOS code for no more files.
    EXPECT_EQ(_dos_findnext(&f), 18u);  // no search is left open
  }
  // The current directory when none is given.
  ASSERT_EQ(_chdrive(20), 0);
  // Together with the change to drive 20, which is T: counted from A as 1, this makes ODD the
  // directory that an empty argument stands for.
  ASSERT_EQ(_chdir("T:\\ODD"), 0);
  _find_t f{};
  ASSERT_EQ(KxFindName("", "a(b.txt", _A_NORMAL, &f), 0u);
  EXPECT_EQ(f.size, 3);
}

TEST_F(FileServices, AReplacementTakesThePlaceOfTheOldFileOnlyWhenCommitted) {
  fs::path dir = tree_ / "Rep";
  Write(dir / "Data.bin", "old contents");
  fs::permissions(dir / "Data.bin", fs::perms(0640));
  // A Linux file name holds at most 255 bytes on the usual file systems, so 250 leaves 5: a
  // temporary name made by adding a longer suffix to this one could not be created.
  std::string longName(250, 'n');
  struct Case {
    std::string name;
    bool commit;
    std::string want;
  } cases[] = {
      {"DATA.BIN", true, "new"},   // the file as spelled on disk, its mode kept
      {"Data.bin", false, "new"},  // abandoned: the committed contents stay
      {"Fresh.txt", true, "new"},  // a file that did not exist
      {longName, true, "new"},     // the longest names leave room for the name beside
  };
  for (const Case& c : cases) {
    KxReplacement r;
    UINT error = 0;
    std::string path = "T:\\REP\\" + c.name;
    // The caller writes through the handle it gets and then either commits or abandons the
    // KxReplacement. The test does not close the handle itself.
    HFILE h = KxBeginReplace(path.c_str(), &r, &error);
    ASSERT_NE(h, HFILE_ERROR) << c.name << " " << error;
    ASSERT_EQ(_lwrite(h, "new", 3), 3u);
    if (c.commit) EXPECT_TRUE(KxCommitReplace(&r)) << c.name;
    else KxAbandonReplace(&r);
  }
  EXPECT_EQ(Read(dir / "Data.bin"), "new");
  // The new contents took over the mode 0640 of the old file, though the commit put another file
  // in its place.
  EXPECT_EQ(Mode(dir / "Data.bin"), 0640u);
  EXPECT_EQ(Read(dir / "Fresh.txt"), "new");
  EXPECT_EQ(Read(dir / longName), "new");
  // The exact list shows two things: no temporary file stayed behind, and "DATA.BIN" replaced
  // "Data.bin" under its spelling on disk instead of adding a second file.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Data.bin", "Fresh.txt", longName}));

  // A link at the name is replaced itself; its target is untouched.
  fs::create_symlink(outside_ / "keep.txt", dir / "link");
  KxReplacement r;
  // The error pointer may be null when the caller does not want the code.
  HFILE h = KxBeginReplace("T:\\REP\\LINK", &r, nullptr);
  ASSERT_NE(h, HFILE_ERROR);
  _lwrite(h, "mine", 4);
  ASSERT_TRUE(KxCommitReplace(&r));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(Read(dir / "link"), "mine");
  EXPECT_EQ(Read(outside_ / "keep.txt"), "keep");

  // When the rename cannot be done (the name became a directory meanwhile), nothing is left behind.
  h = KxBeginReplace("T:\\REP\\Later", &r, nullptr);
  ASSERT_NE(h, HFILE_ERROR);
  // Writing inside "Later" makes it a directory while the replacement is still open, and a file
  // cannot be renamed over a directory.
  Write(dir / "Later" / "inside.txt", "x");
  EXPECT_FALSE(KxCommitReplace(&r));
  EXPECT_EQ(Read(dir / "Later" / "inside.txt"), "x");
  // The failed commit has to clear away its own temporary file, or it would show up here.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Data.bin", "Fresh.txt", "Later", "link", longName}));
  // A directory is not a file to replace.
  EXPECT_EQ(KxBeginReplace("T:\\REP\\LATER", &r, nullptr), HFILE_ERROR);  // now the directory, by any case
}

TEST_F(FileServices, PermissionsAndTimesAreCopiedButNeverThroughALink) {
  fs::path dir = tree_ / "Facts";
  Write(dir / "from", "f");
  Write(dir / "to", "t");
  // The leading 4 is the set-user-id bit; the copy is expected to drop it, so 04751 arrives as
  // 0751.
  ASSERT_EQ(chmod((dir / "from").c_str(), 04751), 0);
  // The first entry is the access time, the second the modification time. Different seconds show
  // up a swap, and the odd nanoseconds show up a copy that rounds to whole seconds.
  const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "from").c_str(), times, 0), 0);
  ASSERT_EQ(KxCopyFileFacts("T:\\FACTS\\FROM", "T:\\FACTS\\TO"), 0);
  struct stat st{};
  ASSERT_EQ(stat((dir / "to").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);  // the set-id bit stays behind
  EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);

  fs::create_symlink(outside_ / "keep.txt", dir / "link");
  // Taken now and compared after the loop, to show that the attempt on the link left its target's
  // mode alone.
  mode_t before = Mode(outside_ / "keep.txt");
  // Tries the link once as the destination and once as the source; both must fail with ELOOP.
  for (auto [from, to] : {std::pair{"T:\\FACTS\\FROM", "T:\\FACTS\\LINK"}, {"T:\\FACTS\\LINK", "T:\\FACTS\\TO"}}) {
    // Cleared so that a value left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(KxCopyFileFacts(from, to), -1) << from << " " << to;
    EXPECT_EQ(errno, ELOOP);
  }
  EXPECT_EQ(Mode(outside_ / "keep.txt"), before);
  EXPECT_EQ(KxCopyFileFacts("T:\\FACTS\\NONE", "T:\\FACTS\\TO"), -1);
}

TEST_F(FileServices, TreesAreRemovedWithoutFollowingLinks) {
  fs::path top = tree_ / "Gone";
  // "...", "..x" and ".hidden" must not be taken for the "." and ".." entries that a removal
  // skips, and " x " is found again only if its blanks are kept.
  for (const char* name : {"a.txt", "sub/b.txt", "sub/deeper/c.txt", "...", "..x", ".hidden", "sub/ x "})
    Write(top / name, "x");
  fs::create_directory_symlink(outside_, top / "sub" / "to_outside");
  fs::create_symlink(outside_ / "keep.txt", top / "to_keep");
  fs::create_symlink(root_ / "nothing", top / "dangling");
  EXPECT_EQ(KxRemoveTree("T:\\GONE"), 0);
  // Asks for the status of the entry itself; a plain exists would follow a link and call a
  // dangling one absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
  // Both links led here, so following either would have cost keep.txt.
  EXPECT_EQ(Names(outside_), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(Read(outside_ / "keep.txt"), "keep");

  // A link named as the tree is removed as a link; a file as a file.
  fs::create_directory_symlink(outside_, tree_ / "AsLink");
  EXPECT_EQ(KxRemoveTree("T:\\ASLINK"), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_ / "AsLink")));
  EXPECT_EQ(Names(outside_), std::vector<std::string>{"keep.txt"});
  Write(tree_ / "single.txt", "s");
  EXPECT_EQ(KxRemoveTree("T:\\SINGLE.TXT"), 0);
  EXPECT_FALSE(fs::exists(tree_ / "single.txt"));

  errno = 0;
  // The root of a drive is refused with EACCES before anything is removed, as the file checked
  // below is still there.
  EXPECT_EQ(KxRemoveTree("T:\\"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(fs::exists(tree_ / "Mixed" / "Data.ZIP"));
  EXPECT_EQ(KxRemoveTree("T:\\MISSING"), -1);
}

TEST_F(FileServices, TreeRemovalStopsAtAnotherFileSystem) {
  fs::path top = tree_ / "Mounted";
  Write(top / "a.txt", "a");
  fs::create_directories(top / "other");
  // A file system of its own inside the tree, in a private mount namespace of a child process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code: 77 means that mounting is not possible, 1 that the
  // removal did not stop with EXDEV, 2 that the mounted file was lost, and 3 both.
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0) {
      // Without the right to mount, a user namespace of one's own gives it, mapped to oneself.
      std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
      // The ids were read before this call, because in a new user namespace getuid gives the
      // overflow id until a map is written.
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
      // The kernel refuses an unprivileged process its gid_map until setgroups has been denied, so
      // this write comes first.
      Write("/proc/self/setgroups", "deny");
      // The fields are the id inside, the id outside and the count, so user 1000 writes "1000 1000
      // 1".
      Write("/proc/self/uid_map", uid + " " + uid + " 1");
      Write("/proc/self/gid_map", gid + " " + gid + " 1");
    }
    // Makes every mount private first; with shared propagation the tmpfs below could also appear
    // outside the child's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount("none", (top / "other").c_str(), "tmpfs", 0, "size=64k") != 0) _exit(77);
    Write(top / "other" / "safe.txt", "safe");
    errno = 0;
    int result = KxRemoveTree("T:\\MOUNTED");
    // errno is read before the file checks on the next line, which could change it.
    bool stopped = result == -1 && errno == EXDEV;
    bool kept = Read(top / "other" / "safe.txt") == "safe" && fs::exists(top / "other");
    // _exit leaves at once, without running the parent's exit handlers or writing out its copied
    // output buffers a second time.
    _exit((stopped ? 0 : 1) + (kept ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so that case fails here and is not read as a
  // result.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileServices, PrivateFilesAreNewAndNeverFollowALink) {
  fs::path dir = tree_ / "Priv";
  Write(dir / "exists.txt", "old");
  fs::create_symlink(outside_ / "keep.txt", dir / "to_keep");
  fs::create_symlink(outside_ / "made_through_link", dir / "dangling");
  // With an empty umask, the mode 0600 checked below can come only from the call itself.
  mode_t saved = umask(0);
  UINT error = 0;
  HFILE h = KxCreatePrivateFile("T:\\PRIV\\NEW.TXT", &error);
  // Restored before the first ASSERT, which would leave the test at once on failure and keep the
  // umask at 0.
  umask(saved);
  ASSERT_NE(h, HFILE_ERROR) << error;
  EXPECT_EQ(_lwrite(h, "secret", 6), 6u);
  _lclose(h);
  EXPECT_EQ(Mode(dir / "NEW.TXT"), 0600u);
  EXPECT_EQ(Read(dir / "NEW.TXT"), "secret");
  // An existing file, a link to a file and a dangling link all count as taken names and give 80,
  // the DOS code for file exists.
  for (const char* name : {"T:\\PRIV\\EXISTS.TXT", "T:\\PRIV\\TO_KEEP", "T:\\PRIV\\DANGLING"}) {
    error = 0;
    EXPECT_EQ(KxCreatePrivateFile(name, &error), HFILE_ERROR) << name;
    EXPECT_EQ(error, 80u) << name;
  }
  EXPECT_EQ(Read(dir / "exists.txt"), "old");
  EXPECT_EQ(Read(outside_ / "keep.txt"), "keep");
  // Opening through the dangling link would have created this file in the other directory.
  EXPECT_FALSE(fs::exists(outside_ / "made_through_link"));
  EXPECT_EQ(KxCreatePrivateFile("T:\\NOWHERE\\X.TXT", &error), HFILE_ERROR);
  EXPECT_EQ(error, 3u);
}

}  // namespace
