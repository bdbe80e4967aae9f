// pkzip and pkunzip on the console: interop both ways with Info-ZIP, and the safety of what
// they write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <map>
#include <thread>

#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

// Every file under `root`, with a digest of its bytes, its mode and its time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are left out, so an empty directory or a directory's mode makes no difference
    // between two trees.
    if (!e.is_regular_file()) continue;
    struct stat st;
    stat(e.path().c_str(), &st);
    // Keys are relative to the root, so trees in different places compare equal. The value reads
    // digest|mode|time, with the mode in decimal: 0600 appears as 384. The digest comes first so
    // that a test can cut at the first bar and compare contents alone.
    files[fs::relative(e.path(), root).string()] =
        std::to_string(std::hash<std::string>{}(ReadFile(e.path()))) + "|" +
        std::to_string(st.st_mode & 0777) + "|" + std::to_string(st.st_mtime);
  }
  return files;
}

// Builds the tree that the round trips share: data that shrinks, data that does not, a 20 MiB
// file, an empty one, a nested one and a name outside ASCII. Two modes and one time are set
// explicitly, so a restore that falls back on defaults or on the current time shows up in the
// snapshot.
void MakeTree(const std::string& root) {
  WriteFile(root + "/text.txt", SampleText(400000));
  WriteFile(root + "/noise.bin", SampleNoise(200000));
  WriteFile(root + "/big.txt", SampleText(20 << 20, 11));  // compressed in pieces
  WriteFile(root + "/empty", "");
  WriteFile(root + "/d1/d2/deep.txt", "deep\n");
  WriteFile(root + "/d1/n\xc3\xa4me.txt", "utf-8 name\n");
  chmod((root + "/noise.bin").c_str(), 0600);
  chmod((root + "/d1/d2/deep.txt").c_str(), 0755);
  struct timespec t[2] = {{1500000000, 0}, {1500000000, 0}};
  utimensat(AT_FDCWD, (root + "/text.txt").c_str(), t, 0);
}

}  // namespace

TEST(StandIns, WhatPkzipWritesUnzipRestores) {
  TempDir dir;
  MakeTree(dir / "src");
  std::string out;
  // The pattern is quoted and reaches pkzip unexpanded. It has to take in the file "empty" too,
  // which has no dot, or the snapshots below would differ.
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a -rp ../ours.zip '*.*' -q", &out), 0) << out;
  ASSERT_EQ(Shell("unzip -tq " + Quote(dir / "ours.zip"), &out), 0) << out;
  fs::create_directories(dir / "x");
  ASSERT_EQ(Shell("cd " + Quote(dir / "x") + " && unzip -q ../ours.zip", &out), 0) << out;
  // Compares modes and modification times as well as contents, so all three must survive the trip
  // through the archive.
  EXPECT_EQ(Snapshot(dir / "x"), Snapshot(dir / "src"));
  // And our own engine gives the same back.
  fs::create_directories(dir / "y");
  // The -d switch recreates the stored directories; without it d1/d2/deep.txt would land directly
  // in y.
  ASSERT_EQ(Tool(dir / "y", "pkunzip", "-d ../ours.zip -q", &out), 0) << out;
  EXPECT_EQ(Snapshot(dir / "y"), Snapshot(dir / "src"));
}

// Runs one tree through four ways of writing a zip and, for each, first tests the archive and then
// extracts it to a directory of its own.
TEST(StandIns, WhatZipWritesPkunzipRestores) {
  TempDir dir;
  MakeTree(dir / "src");
  struct Variant {
    const char* label;
    std::string make, archive, password;
  } variants[] = {
      {"plain", "zip -qr ../a.zip .", "a.zip", ""},
      {"encrypted", "zip -qr -P pw9 ../b.zip .", "b.zip", "pw9"},
      {"streamed", "zip -qr - . > ../c.zip", "c.zip", ""},
      {"split", "zip -qr -s 1m ../d.zip .", "d.zip", ""},
  };
  for (const Variant& v : variants) {
    std::string out;
    ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && " + v.make, &out), 0) << out;
    // The password is joined to its switch, as in " -spw9". An unencrypted variant gets no switch
    // at all.
    std::string pw = v.password.empty() ? "" : " -s" + v.password;
    EXPECT_EQ(Tool(dir.path().string(), "pkunzip", "-t " + v.archive + pw + " -q", &out), 0) << v.label << out;
    std::string target = dir / (std::string("x-") + v.label);
    fs::create_directories(target);
    EXPECT_EQ(Tool(target, "pkunzip", "-d ../" + v.archive + pw + " -q", &out), 0) << v.label << out;
    auto want = Snapshot(dir / "src");
    auto got = Snapshot(target);
    // Equal sizes rule out extra files. A missing one is then caught in the loop: got[name]
    // creates an empty string for it, which cannot equal a digest.
    ASSERT_EQ(got.size(), want.size()) << v.label;
    for (auto& [name, data] : want)  // zip -s does not keep every time and mode the same way
      EXPECT_EQ(got[name].substr(0, got[name].find('|')), data.substr(0, data.find('|'))) << v.label << " " << name;
  }
}

// The classic end record counts members in 16 bits, at most 65535, so 66000 members force the
// Zip64 records. Both directions are covered: reading what zip wrote and writing what unzip reads.
TEST(StandIns, ManyMembersAndZip64) {
  TempDir dir;
  std::string src = dir / "many";
  fs::create_directories(src);
  for (int i = 0; i < 66000; i++) {
    // The temporary stream closes at the end of the statement, so the loop never holds more than
    // one of these files open.
    std::ofstream(src + "/f" + std::to_string(i)) << i;
  }
  std::string out;
  ASSERT_EQ(Shell("cd " + Quote(src) + " && zip -q -r ../info.zip .", &out), 0) << out;
  EXPECT_EQ(Tool(dir.path().string(), "pkunzip", "-t info.zip -q", &out), 0) << out;
  ASSERT_EQ(Tool(src, "pkzip", "-a ../ours.zip '*.*' -q", &out), 0) << out;
  ASSERT_EQ(Shell("unzip -tq " + Quote(dir / "ours.zip"), &out), 0) << out;
  Shell("zipinfo -t " + Quote(dir / "ours.zip"), &out);
  // A count cut to 16 bits would show as 464 (66000 - 65536).
  EXPECT_NE(out.find("66000 files"), std::string::npos) << out;
}

TEST(StandIns, PasswordFromTheEnvironment) {
  TempDir dir;
  WriteFile(dir / "s.txt", "secret text\n");
  std::string out;
  // Calls Shell directly because Tool leaves no place for a variable before the program. Input
  // comes from /dev/null, so a password prompt could not be answered and the bare -s must find its
  // value in the environment.
  ASSERT_EQ(Shell("cd " + Quote(dir.path()) + " && KX_ZIP_PASSWORD=hush " + Bin("pkzip") +
                  " -a p.zip s.txt -s -q </dev/null", &out), 0) << out;
  // Holds even when the wrong password happens to fit the header check, since the decrypted data
  // then fails its CRC.
  EXPECT_NE(Shell("unzip -p -P wrong " + Quote(dir / "p.zip"), &out), 0);
  EXPECT_EQ(Shell("unzip -p -P hush " + Quote(dir / "p.zip"), &out), 0);
  EXPECT_EQ(out, "secret text\n");
  // With the source gone, the file read at the end can only come from the extraction, and no
  // overwrite question arises.
  fs::remove(dir / "s.txt");
  ASSERT_EQ(Shell("cd " + Quote(dir.path()) + " && KX_ZIP_PASSWORD=hush " + Bin("pkunzip") +
                  " p.zip -s -q </dev/null", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "s.txt"), "secret text\n");
}

TEST(StandIns, CommentsTypedAtThePrompt) {
  TempDir dir;
  WriteFile(dir / "a.txt", "a\n");
  WriteFile(dir / "b.txt", "b\n");
  ASSERT_EQ(Tool(dir.path().string(), "pkzip", "-a c.zip a.txt b.txt -q"), 0);
  std::string out;
  // Tool feeds the text as standard input, ending in a line with a single dot. The -z run sets the
  // comment of the archive, the -c run below that of one member.
  ASSERT_EQ(Tool(dir.path().string(), "pkzip", "-z c.zip -q", &out, "First line\nSecond line\n."), 0) << out;
  ASSERT_EQ(Tool(dir.path().string(), "pkzip", "-c c.zip b.txt -q", &out, "about b\n."), 0) << out;
  Shell("zipinfo -z " + Quote(dir / "c.zip"), &out);
  EXPECT_NE(out.find("First line"), std::string::npos) << out;
  EXPECT_NE(out.find("Second line"), std::string::npos) << out;
  Shell("unzip -l -v " + Quote(dir / "c.zip") + " b.txt; zipinfo -v " + Quote(dir / "c.zip"), &out);
  EXPECT_NE(out.find("about b"), std::string::npos) << out;
}

// Archives with hostile members, made with Python's zipfile.
TEST(StandIns, HostileMembersStayOutOrFail) {
  TempDir dir;
  fs::create_directories(dir / "target");
  fs::create_directories(dir / "outside");
  // The link sits inside the target but leads out of it, so writing link/through.txt by simply
  // opening the path would create a file in "outside".
  fs::create_symlink(dir / "outside", dir / "target/link");
  std::string script =
      "import zipfile,sys\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "z.writestr('../escape.txt','x')\n"
      "z.writestr('/abs.txt','x')\n"
      "z.writestr('link/through.txt','x')\n"
      "z.writestr('good.txt','fine')\n"
      "z.close()\n";
  WriteFile(dir / "mk.py", script);
  ASSERT_EQ(Shell("python3 " + Quote(dir / "mk.py") + " " + Quote(dir / "evil.zip")), 0);
  std::string out;
  // Status 1 reports the refused members, yet good.txt must still be written: one bad member does
  // not end the run.
  EXPECT_EQ(Tool(dir / "target", "pkunzip", "-d -o ../evil.zip -q", &out), 1) << out;
  EXPECT_EQ(ReadFile(dir / "target/good.txt"), "fine");
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "outside")) << "nothing written through the link";
  EXPECT_NE(out.find("../escape.txt"), std::string::npos) << out;

  // Damaged data, overlapping members and a cut archive: each member reported, no file kept.
  std::string bad =
      "import zipfile,sys,struct\n"
      "z=zipfile.ZipFile(sys.argv[1]+'/crc.zip','w',zipfile.ZIP_DEFLATED)\n"
      "z.writestr('a.txt','hello world '*1000); z.writestr('b.txt','second')\n"
      "z.close()\n"
      "d=bytearray(open(sys.argv[1]+'/crc.zip','rb').read())\n"
      "d[60]^=0xff\n"
      "open(sys.argv[1]+'/crc.zip','wb').write(d)\n"
      // Two central records naming one local header: the classic overlapping bomb.
      "z=zipfile.ZipFile(sys.argv[1]+'/bomb.zip','w',zipfile.ZIP_DEFLATED)\n"
      "z.writestr('x.txt','A'*100000); z.close()\n"
      "d=open(sys.argv[1]+'/bomb.zip','rb').read()\n"
      "cd=d.find(b'PK\\x01\\x02'); eocd=d.find(b'PK\\x05\\x06')\n"
      "rec=d[cd:eocd]; rec2=rec[:46]+b'y.txt'+rec[51:]\n"
      "end=bytearray(d[eocd:]); end[8:10]=struct.pack('<H',2); end[10:12]=struct.pack('<H',2)\n"
      "end[12:16]=struct.pack('<I',2*len(rec))\n"
      "open(sys.argv[1]+'/bomb.zip','wb').write(d[:eocd]+rec2+bytes(end))\n";
  // In crc.zip the first local header takes 30 bytes and the name "a.txt" 5, so its data starts at
  // offset 35 and the flipped byte 60 lies inside the compressed stream. The member b.txt stays
  // intact.
  WriteFile(dir / "bad.py", bad);
  ASSERT_EQ(Shell("python3 " + Quote(dir / "bad.py") + " " + Quote(dir.path())), 0);
  fs::create_directories(dir / "t2");
  EXPECT_EQ(Tool(dir / "t2", "pkunzip", "-o ../crc.zip -q", &out), 1) << out;
  EXPECT_NE(out.find("a.txt"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "t2/a.txt")) << "a partly written file is removed";
  EXPECT_EQ(ReadFile(dir / "t2/b.txt"), "second");
  // The second central record is a copy with only the name changed at bytes 46 to 50, so it keeps
  // the local header offset of the first. The end record is adjusted to two entries and twice the
  // directory size, which leaves the overlap as the thing to be reported.
  EXPECT_EQ(Tool(dir / "t2", "pkunzip", "-t ../bomb.zip -q", &out), 1) << out;
  EXPECT_NE(out.find("overlaps"), std::string::npos) << out;
}

TEST(StandIns, FailedOrKilledChangesLeaveTheArchiveAlone) {
  TempDir dir;
  MakeTree(dir / "src");
  // 60 MiB that do not compress: far more than the size limit below allows, and enough work to
  // keep pkzip busy until it is killed.
  WriteFile(dir / "src/huge.bin", SampleNoise(60 << 20));
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../keep.zip text.txt -q"), 0);
  std::string original = ReadFile(dir / "keep.zip");
  // Lists the directory that holds the archive, so a temporary file left beside it shows up as an
  // extra name. Sorting is needed because directory order is unspecified.
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  auto before = entries();
  // A full disk: writes past the size limit fail.
  std::string out;
  // With XFSZ ignored, a write past the limit returns an error to pkzip instead of killing it. The
  // limit is 1 or 2 MiB, depending on whether the shell counts blocks of 512 or 1024 bytes, and
  // the parentheses confine it to the subshell.
  int rc = Shell("cd " + Quote(dir / "src") + " && (trap '' XFSZ; ulimit -f 2048; " + Bin("pkzip") +
                     " -a ../keep.zip huge.bin -e0 -q)", &out);
  EXPECT_EQ(rc, 5) << out;
  EXPECT_EQ(ReadFile(dir / "keep.zip"), original);
  EXPECT_EQ(entries(), before);
  // A kill in the middle.
  pid_t pid = fork();
  // The child becomes pkzip itself, with no shell between, so the signal reaches the right
  // process. It leaves through _exit, which skips the parent's cleanup and buffered output; codes
  // 98 and 99 mark a failed start.
  if (pid == 0) {
    if (chdir((dir / "src").c_str()) != 0) _exit(99);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string bin = std::string(KX_BIN_DIR) + "/pkzip";
    execl(bin.c_str(), "pkzip", "-a", "-ex", "../keep.zip", "*.*", "-q", nullptr);
    _exit(98);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  // Had pkzip finished or failed to start before the signal, the status would be a normal exit and
  // the checks below would prove nothing.
  EXPECT_TRUE(WIFSIGNALED(status)) << "the change should still be running when killed";
  EXPECT_EQ(ReadFile(dir / "keep.zip"), original);
  // SIGKILL cannot be caught, so no cleanup code of pkzip could have run, and still no extra name
  // may remain.
  EXPECT_EQ(entries(), before);
}

TEST(StandIns, PromptsForOverwriteAndPassword) {
  TempDir dir;
  WriteFile(dir / "a.txt", "new a\n");
  WriteFile(dir / "b.txt", "new b\n");
  // Retries until neither member's header lets "wrong" through. Otherwise that answer could now
  // and then be accepted at the prompt and fail only at the CRC.
  ASSERT_TRUE(MakeEncrypted("cd " + Quote(dir.path()) + " && zip -q -P right p.zip a.txt b.txt",
                            dir / "p.zip", "wrong"));
  fs::create_directories(dir / "x");
  WriteFile(dir / "x/a.txt", "old a\n");
  WriteFile(dir / "x/b.txt", "old b\n");
  // Answers, in order: "no" for a.txt, "yes" for b.txt, then a wrong password and the right one.
  std::string out;
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "../p.zip -s -q", &out, "n\ny\nwrong\nright"), 0) << out;
  EXPECT_EQ(ReadFile(dir / "x/a.txt"), "old a\n");
  EXPECT_EQ(ReadFile(dir / "x/b.txt"), "new b\n");
  EXPECT_NE(out.find("Wrong password"), std::string::npos) << out;
}

TEST(StandIns, SplitArchivesAndArchiveDates) {
  TempDir dir;
  WriteFile(dir / "src/noise.bin", SampleNoise(300000));
  WriteFile(dir / "src/text.txt", SampleText(100000));
  std::string out;
  // The quotes are needed for the ampersand, which would otherwise send the command to the
  // background.
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a '-&64k' ../vol.zip '*.*' -q", &out), 0) << out;
  EXPECT_TRUE(fs::exists(dir / "vol.z01"));
  // The noise alone fills more than four volumes (300000 / 65536 is about 4.6), so z01 to z04 must
  // exist besides the closing vol.zip.
  EXPECT_TRUE(fs::exists(dir / "vol.z04"));
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.is_regular_file()) {
      EXPECT_LE(e.file_size(), 65536u) << e.path();
    }
  }
  // Info-ZIP's unzip cannot read split sets; 7-Zip can.
  EXPECT_EQ(Shell("7z t " + Quote(dir / "vol.zip"), &out), 0) << out;
  EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
  fs::create_directories(dir / "x");
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "../vol.zip -q", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "x/noise.bin"), ReadFile(dir / "src/noise.bin"));

  // -k keeps the archive's own date; -o dates it like its newest member.
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../d.zip text.txt -q"), 0);
  // A date well in the past, so an archive stamped at the time of the update cannot pass for one
  // that kept its date.
  struct timespec old[2] = {{1400000000, 0}, {1400000000, 0}};
  utimensat(AT_FDCWD, (dir / "d.zip").c_str(), old, 0);
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../d.zip noise.bin -k -q"), 0);
  struct stat st;
  stat((dir / "d.zip").c_str(), &st);
  EXPECT_EQ(st.st_mtime, 1400000000);
  // Both sources get the same time, so the newest member is certain. It is an even second, which
  // zip's two-second DOS times hold exactly.
  struct timespec member[2] = {{1300000000, 0}, {1300000000, 0}};
  utimensat(AT_FDCWD, (dir / "src/text.txt").c_str(), member, 0);
  utimensat(AT_FDCWD, (dir / "src/noise.bin").c_str(), member, 0);
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../e.zip '*.*' -o -q"), 0);
  stat((dir / "e.zip").c_str(), &st);
  EXPECT_EQ(st.st_mtime, 1300000000);
}

TEST(StandIns, LargeEncryptedMembersAndReplacedFiles) {
  TempDir dir;
  WriteFile(dir / "src/big.txt", SampleText(12 << 20, 5));  // in pieces, with a data descriptor
  std::string out;
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../e.zip big.txt -sbigsecret -q", &out), 0) << out;
  EXPECT_EQ(Shell("unzip -tq -P bigsecret " + Quote(dir / "e.zip"), &out), 0) << out;
  // Extracting over what is there: a file is replaced, a link is replaced and not followed.
  fs::create_directories(dir / "x");
  WriteFile(dir / "outside.txt", "keep me\n");
  // The link stands where the member will go. Opening that path for writing would overwrite
  // outside.txt, so the link has to be replaced by a new file.
  fs::create_symlink(dir / "outside.txt", dir / "x/big.txt");
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "-o ../e.zip -sbigsecret -q", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(dir / "x/big.txt"));
  EXPECT_EQ(ReadFile(dir / "x/big.txt"), ReadFile(dir / "src/big.txt"));
}

// Without -d both members lose their directory and become x.txt. They are written in archive
// order, a before b, so the text from b remains, and the final count shows that nothing else was
// left.
TEST(StandIns, MembersBoundForOneFileLeaveTheLastOne) {
  TempDir dir;
  WriteFile(dir / "src/a/x.txt", "from a\n");
  WriteFile(dir / "src/b/x.txt", "from b\n");
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q ../d.zip a/x.txt b/x.txt"), 0);
  fs::create_directories(dir / "flat");
  std::string out;
  EXPECT_EQ(Tool(dir / "flat", "pkunzip", "-o ../d.zip -q", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "flat/x.txt"), "from b\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "flat"), fs::directory_iterator()), 1);
}

TEST(StandIns, ViewListsTheMembers) {
  TempDir dir;
  WriteFile(dir / "one.txt", SampleText(5000));
  WriteFile(dir / "two.bin", SampleNoise(3000));
  ASSERT_EQ(Tool(dir.path().string(), "pkzip", "-a v.zip one.txt two.bin -q"), 0);
  for (const char* tool : {"pkzip", "pkunzip"}) {
    std::string out;
    EXPECT_EQ(Tool(dir.path().string(), tool, "-v v.zip", &out), 0) << out;
    EXPECT_NE(out.find("one.txt"), std::string::npos) << tool << out;
    // The noise cannot shrink, so two.bin is the member listed as stored.
    EXPECT_NE(out.find("Stored"), std::string::npos) << tool << out;
    EXPECT_NE(out.find("2 file(s)"), std::string::npos) << tool << out;
  }
}

TEST(StandIns, SplitOntoARemovableDriveAsksForEachMedium) {
  TempDir dir;
  fs::create_directories(dir / "floppy");
  // TempDir has already pointed KX_WINDIR at this directory. The file maps drive A to the "floppy"
  // directory and declares it removable, which is what makes pkzip ask for disks.
  WriteFile(dir / "windir/PLATFORM.INI",
            "[Drives]\r\nC=/\r\nA=" + dir / "floppy" + "\r\n[Drive Types]\r\nA=removable\r\n");
  WriteFile(dir / "src/noise.bin", SampleNoise(200000));
  std::string out;
  // The empty lines answer the prompts, with more of them than the three changes need.
  EXPECT_EQ(Tool(dir / "src", "pkzip", "-a '-&64k' 'A:\\SET.ZIP' noise.bin -q", &out, "\n\n\n\n\n"), 0) << out;
  size_t prompts = 0;
  for (size_t at = out.find("Put a new disk"); at != std::string::npos; at = out.find("Put a new disk", at + 1))
    prompts++;
  EXPECT_EQ(prompts, 3u) << out;  // four volumes of 64 KiB, three changes of disk
  EXPECT_TRUE(fs::exists(dir / "floppy/SET.Z03"));
  EXPECT_EQ(Shell("7z t " + Quote(dir / "floppy/SET.ZIP"), &out), 0) << out;
  // Read back from the drive; each volume is copied aside as it is read.
  EXPECT_EQ(Tool(dir / "src", "pkunzip", "-t 'A:\\SET.ZIP' -q", &out), 0) << out;
  // Giving up at the first change leaves no archive under the final name.
  fs::remove_all(dir / "floppy");
  fs::create_directories(dir / "floppy");
  // No input is given this time, so the first prompt meets the end of /dev/null and the run ends
  // with status 6.
  EXPECT_EQ(Tool(dir / "src", "pkzip", "-a '-&64k' 'A:\\SET.ZIP' noise.bin -q", &out), 6) << out;
  EXPECT_FALSE(fs::exists(dir / "floppy/SET.ZIP"));
}
