// Extraction by pkunzip and by zip2exe's self-extractor over hostile and damaged archives made at
// test time: files complete or absent, links kept inside, names harmless on a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

// The unquoted path of a built program.
std::string BinPath(const std::string& tool) { return std::string(KX_BIN_DIR) + "/" + tool; }

int RunIn(const std::string& dir, const std::string& command, std::string* out = nullptr) {
  return Shell("cd " + Quote(dir) + " && " + command + " </dev/null", out);
}

// Writes an archive with python's zipfile: `body` is python working on the ZipFile z.
void MakeZip(const TempDir& dir, const std::string& archive, const std::string& body) {
  WriteFile(dir / "make.py", "import zipfile,sys,os,struct\nz=zipfile.ZipFile(sys.argv[1],'w')\n" + body + "\nz.close()\n");
  ASSERT_EQ(Shell("python3 " + Quote(dir / "make.py") + " " + Quote(archive)), 0);
}

std::set<std::string> Entries(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root)) names.insert(fs::relative(e.path(), root).string());
  return names;
}

// True once `pid` holds an unnamed file open in `dir` (one being extracted).
bool WritingInto(pid_t pid, const fs::path& dir) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind(dir.string() + "/", 0) == 0 && target.find("(deleted)") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(Extraction, AKillOrAFullDiskLeavesNoHalfFile) {
  TempDir dir;
  // Inflated in pieces (over 64 MiB), slow enough to be caught in the middle.
  MakeZip(dir, dir / "big.zip", "z.writestr('big.bin', b'kestrel archive window ' * (7 << 20), zipfile.ZIP_DEFLATED)");
  fs::create_directories(dir / "t");
  WriteFile(dir / "t/big.bin", "the old file\n");
  const std::set<std::string> before = Entries(dir / "t");
  int judged = 0;
  for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir((dir / "t").c_str()) != 0) _exit(99);
      freopen("/dev/null", "w", stderr);
      execl(BinPath("pkunzip").c_str(), "pkunzip", "-o", "../big.zip", nullptr);
      _exit(98);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!WritingInto(pid, dir / "t") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {  // done before the signal came (a slow machine)
      WriteFile(dir / "t/big.bin", "the old file\n");
      continue;
    }
    judged++;
    if (sig == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 6) << "a cancel, not a success";
    }
    EXPECT_EQ(ReadFile(dir / "t/big.bin"), "the old file\n");
    EXPECT_EQ(Entries(dir / "t"), before) << "no temporary file is left";
  }
  EXPECT_GT(judged, 0) << "every run ended before its signal came";
  std::string out;
  EXPECT_NE(RunIn(dir / "t", "(trap '' XFSZ; ulimit -f 4096; " + Quote(BinPath("pkunzip")) + " -o ../big.zip)", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "t/big.bin"), "the old file\n");
  EXPECT_EQ(Entries(dir / "t"), before);
}

TEST(Extraction, LinksInsideTheTargetAreLinksOthersAreSkipped) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* target;
    bool made;
  };
  const Case cases[] = {
      {"same.lnk", "good.txt", true},
      {"sub/up.lnk", "../good.txt", true},
      {"sub/down.lnk", "deeper/x", true},
      {"out.lnk", "../outside/secret", false},
      {"sub/out.lnk", "../../x", false},
      {"abs.lnk", "/etc/passwd", false},
      {"sub/chain.lnk", "x/../../..", false},
  };
  std::string body = "z.writestr('good.txt','fine')\nz.writestr('sub/f.txt','f')\n";
  for (const Case& c : cases)
    body += std::string("i=zipfile.ZipInfo('") + c.name + "'); i.create_system=3; i.external_attr=0o120777<<16\n" +
            "z.writestr(i,'" + c.target + "')\n";
  body += "i=zipfile.ZipInfo('open.sh'); i.create_system=3; i.external_attr=0o100777<<16\nz.writestr(i,'#!/bin/sh')\n";
  MakeZip(dir, dir / "links.zip", body);
  fs::create_directories(dir / "t");
  std::string out;
  EXPECT_EQ(RunIn(dir / "t", "umask 027 && " + Quote(BinPath("pkunzip")) + " -d -o ../links.zip", &out), 1) << out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir.path() / "t" / c.name;
    if (c.made) {
      ASSERT_TRUE(fs::is_symlink(p)) << out;
      EXPECT_EQ(fs::read_symlink(p).string(), c.target);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << "never a file holding the target";
      EXPECT_NE(out.find(std::string(c.name) + ": a link to"), std::string::npos) << out;
    }
  }
  struct stat st;
  ASSERT_EQ(stat((dir / "t/open.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u) << "the archive's mode within the umask";
}

TEST(Extraction, NamesReachTheTerminalWithoutControlCharacters) {
  TempDir dir;
  MakeZip(dir, dir / "names.zip", "z.writestr('red\\x1b[31m.txt','a')\nz.writestr('two\\nlines.txt','b')\n"
                                  "z.writestr('bell\\x07.txt','c')\nz.comment=b'first\\r\\nsecond \\x1b[2J'");
  fs::create_directories(dir / "t");
  for (const char* args : {"-v", "-t", "-o", "-t -q"}) {
    SCOPED_TRACE(args);
    std::string out;
    RunIn(dir / "t", "script -qec " + Quote(Quote(BinPath("pkunzip")) + " " + args + " ../names.zip") + " /dev/null", &out);
    EXPECT_EQ(out.find("\x1b[31m"), std::string::npos) << out;  // (progress lines keep their own erase code)
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
    if (std::string(args) == "-v" || std::string(args) == "-t") {
      EXPECT_NE(out.find("red_[31m.txt"), std::string::npos) << out;
    }
  }
  std::string listing;
  RunIn(dir / "t", Quote(BinPath("pkunzip")) + " -v ../names.zip", &listing);
  EXPECT_NE(listing.find("two_lines.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Comment: first\n"), std::string::npos) << "the comment keeps its lines: " << listing;
  EXPECT_NE(listing.find("second _[2J"), std::string::npos) << listing;
}

TEST(Extraction, DamagedDeflateDataIsReportedAsDamaged) {
  TempDir dir;
  // Small and streamed members, each damaged at several places inside its deflate data.
  for (size_t size : {size_t(200000), size_t(70) << 20}) {
    MakeZip(dir, dir / "ok.zip",
            "z.writestr(zipfile.ZipInfo('m.txt'), (b'kestrel archive window ' * " + std::to_string(size / 23) +
                ") + os.urandom(3000), zipfile.ZIP_DEFLATED)");
    std::string whole = ReadFile(dir / "ok.zip");
    size_t data = 30 + 5;  // local header and the name
    size_t compressed = whole.find(std::string("PK\x01\x02", 4)) - data;
    for (double at : {0.0, 0.1, 0.5, 0.9, 0.999}) {
      SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(at));
      std::string bad = whole;
      size_t pos = data + size_t(at * double(compressed - 1));
      bad[pos] = char(bad[pos] ^ 0x5a);
      WriteFile(dir / "bad.zip", bad);
      std::string out;
      EXPECT_EQ(RunIn(dir.path(), Quote(BinPath("pkunzip")) + " -t bad.zip", &out), 1) << out;
      EXPECT_EQ(out.find("size differs"), std::string::npos) << out;
      EXPECT_TRUE(out.find("damaged data") != std::string::npos || out.find("CRC error") != std::string::npos) << out;
    }
  }
}

TEST(Extraction, TheSelfExtractorRefusesWhatPkunzipRefuses) {
  TempDir dir;
  MakeZip(dir, dir / "evil.zip",
          "z.writestr('good.txt','fine')\nz.writestr('../escape.txt','x')\nz.writestr('/abs.txt','x')\n"
          "i=zipfile.ZipInfo('out.lnk'); i.create_system=3; i.external_attr=0o120777<<16\nz.writestr(i,'../outside')\n"
          "z.writestr('bomb.txt', b'A' * 2000000, zipfile.ZIP_DEFLATED)");
  // A second central record naming bomb.txt's local header: overlapping members.
  std::string d = ReadFile(dir / "evil.zip");
  size_t eocd = d.rfind(std::string("PK\x05\x06", 4));
  size_t rec = d.rfind(std::string("PK\x01\x02", 4), eocd);
  std::string copy = d.substr(rec, eocd - rec);
  copy.replace(46, 8, "bomb.two");
  std::string end = d.substr(eocd);
  uint16_t count = uint16_t(uint8_t(end[8]) | uint8_t(end[9]) << 8) + 1;
  uint32_t cdSize = uint32_t(uint8_t(end[12]) | uint8_t(end[13]) << 8 | uint8_t(end[14]) << 16) + uint32_t(copy.size());
  end[8] = end[10] = char(count & 0xff);
  end[12] = char(cdSize & 0xff);
  end[13] = char(cdSize >> 8 & 0xff);
  end[14] = char(cdSize >> 16 & 0xff);
  WriteFile(dir / "evil.zip", d.substr(0, eocd) + copy + end);
  // zip2exe refuses it: copying each member whole would expand the bomb into the program.
  std::string out;
  EXPECT_NE(RunIn(dir.path(), Quote(BinPath("zip2exe")) + " " + Quote(dir / "evil.zip"), &out), 0) << out;
  EXPECT_NE(out.find("overlaps another member (possible zip bomb). No program is made."), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "evil.exe"));
  // The extractor followed by the archive, as a hostile self-extracting program would be made.
  WriteFile(dir / "evil.exe", ReadFile(BinPath("zip2exe.sfx")) + ReadFile(dir / "evil.zip"));
  chmod((dir / "evil.exe").c_str(), 0755);
  fs::create_directories(dir / "run/here");
  for (const char* program : {"pkunzip -d -o ../../evil.zip", "../../evil.exe"}) {
    SCOPED_TRACE(program);
    fs::remove_all(dir / "run/here");
    fs::create_directories(dir / "run/here");
    std::string command = program[0] == 'p' ? Quote(BinPath("pkunzip")) + std::string(program + 7) : program;
    EXPECT_NE(RunIn(dir / "run/here", command, &out), 0) << out;
    EXPECT_EQ(ReadFile(dir / "run/here/good.txt"), "fine") << out;
    EXPECT_FALSE(fs::exists(dir / "run/escape.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "run/here/out.lnk")));
    EXPECT_FALSE(fs::exists(dir / "run/here/bomb.two")) << "an overlapping member is refused";
    EXPECT_NE(out.find("overlaps"), std::string::npos) << out;
    EXPECT_NE(out.find("../escape.txt"), std::string::npos) << out;
  }
}

// A member whose stored bytes run into the next one's header overlaps it, whether the central
// directory lists the members in the order they were written or in another.
TEST(Extraction, BytesRunningIntoTheNextMemberOverlapInEveryOrder) {
  TempDir dir;
  MakeZip(dir, dir / "made.zip", "for n in ('a.txt', 'b.txt', 'c.txt'): z.writestr(n, n * 40)");
  std::string d = ReadFile(dir / "made.zip");
  size_t eocd = d.rfind(std::string("PK\x05\x06", 4));
  std::vector<std::string> records;  // a, b, c
  for (size_t at = d.find(std::string("PK\x01\x02", 4)); at < eocd;) {
    size_t next = d.find(std::string("PK\x01\x02", 4), at + 4);
    records.push_back(d.substr(at, std::min(next, eocd) - at));
    at = next;
  }
  ASSERT_EQ(records.size(), 3u);
  records[1][20] = char(records[1][20] + 8);  // b's stored size, 8 bytes into c's local header
  const std::string data = d.substr(0, d.find(std::string("PK\x01\x02", 4)));
  // Archive order, another order, and archive order with a's local header damaged (a gap in the
  // spans found).
  struct Case {
    std::vector<int> order;
    bool damageA;
  };
  for (const Case& c : std::vector<Case>{{{0, 1, 2}, false}, {{2, 0, 1}, false}, {{0, 1, 2}, true}}) {
    std::string central;
    for (int i : c.order) central += records[size_t(i)];
    std::string members = data;
    if (c.damageA) members[0] = 'X';
    WriteFile(dir / "bad.zip", members + central + d.substr(eocd));
    std::string out;
    EXPECT_NE(RunIn(dir.path(), Quote(BinPath("pkunzip")) + " -t bad.zip", &out), 0) << out;
    for (const char* overlapping : {"b.txt: overlaps", "c.txt: overlaps"})
      EXPECT_NE(out.find(overlapping), std::string::npos) << c.order[0] << c.damageA << "\n" << out;
    EXPECT_EQ(out.find("a.txt: overlaps"), std::string::npos) << c.order[0] << c.damageA << "\n" << out;
    EXPECT_EQ(out.find("a.txt: ") != std::string::npos, c.damageA) << out;
  }
}

// Members are decoded on every core, each into its own file, with buffers a thread reuses: the
// tree and the test must not show it. Empty stored and deflated members, small ones side by side
// (a buffer of one must never show through in the next), members larger than a thread's kept
// buffer and one streamed in pieces come out the same on one core as on all, equal to the source.
TEST(Extraction, TheTreeIsTheSameOnOneCoreAndOnAll) {
  TempDir dir;
  MakeZip(dir, dir / "t.zip",
          "import random\nr=random.Random(5)\n"
          "for i in range(400):\n"
          "  data=bytes(r.randrange(256) for _ in range(r.randrange(0,3000))) if i%3 else b'kestrel '*r.randrange(0,900)\n"
          "  z.writestr('d%d/m%03d' % (i%9, i), data, zipfile.ZIP_DEFLATED if i%2 else zipfile.ZIP_STORED)\n"
          // Directories whose names differ only in case, several levels deep: each file in its own.
          "for i in range(40):\n"
          "  z.writestr('%s/deep/er/f%02d' % ('Case' if i%2 else 'case', i), b'x%d' % i)\n"
          "z.writestr('empty.stored', b'', zipfile.ZIP_STORED)\n"
          "z.writestr('empty.deflated', b'', zipfile.ZIP_DEFLATED)\n"
          "z.writestr('six.bin', (b'window volume ' * 450000) + os.urandom(50000), zipfile.ZIP_DEFLATED)\n"
          "z.writestr('streamed.bin', os.urandom(1 << 20) + b'member ' * (3 << 20), zipfile.ZIP_DEFLATED)\n"
          "z.writestr('stored.bin', os.urandom(5 << 20), zipfile.ZIP_STORED)\n");
  ASSERT_EQ(Shell("mkdir -p " + Quote(dir / "src") + " && cd " + Quote(dir / "src") + " && unzip -q ../t.zip"), 0);
  for (const char* cores : {"taskset -c 0 ", ""}) {
    SCOPED_TRACE(cores);
    std::string out;
    EXPECT_EQ(RunIn(dir.path(), std::string(cores) + Quote(BinPath("pkunzip")) + " -t t.zip", &out), 0) << out;
    EXPECT_NE(out.find("445 file(s) tested OK"), std::string::npos) << out;
    fs::path target = dir / (cores[0] ? "one" : "all");
    fs::create_directories(target);
    ASSERT_EQ(RunIn(target, std::string(cores) + Quote(BinPath("pkunzip")) + " -d -o ../t.zip -q", &out), 0) << out;
    EXPECT_EQ(Shell("diff -r " + Quote(dir / "src") + " " + Quote(target.string()), &out), 0) << out;
  }
}

TEST(Extraction, SmallMembersTestTheSameInEveryOrder) {
  // Many small members, stored and deflated, whose names sort in another order than they lie in
  // the archive; one stored member's data is damaged afterwards.
  TempDir dir;
  MakeZip(dir, dir / "t.zip",
          "import random\nr=random.Random(7)\n"
          "for i in range(600):\n"
          "  data=(b'CORRUPT-ME' if i==300 else b'') + bytes(r.randrange(97,100) for _ in range(r.randrange(0,400)))\n"
          "  z.writestr('n%03d' % (i*7%600), data, zipfile.ZIP_STORED if i%2==0 else zipfile.ZIP_DEFLATED)\n");
  ASSERT_EQ(Shell("python3 -c \"import sys;p=sys.argv[1];b=open(p,'rb').read();"
                  "open(p,'wb').write(b.replace(b'CORRUPT-ME',b'CORRUPT-ma',1))\" " + Quote(dir / "t.zip")), 0);
  for (const char* order : {"", " -en", " -en -er", " -es"}) {
    SCOPED_TRACE(order);
    std::string out;
    EXPECT_NE(RunIn(dir.path(), Quote(BinPath("pkunzip")) + " -t t.zip" + order, &out), 0) << out;
    EXPECT_NE(out.find("599 file(s) tested OK, 1 failed"), std::string::npos) << out;
    EXPECT_NE(out.find("n300: CRC error"), std::string::npos) << out;
  }
}
