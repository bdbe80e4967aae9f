// Adding with pkzip: every name of a tree kept, links stored as links, what is left out said by
// name, a cancel that leaves the archive as it was, and archives every reader opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engines/zip/add_data.h"
#include "engines/zip/reader.h"
#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> Listing(const std::string& archive) {
  std::string out;
  EXPECT_EQ(Shell("unzip -Z1 " + Quote(archive), &out), 0) << out;
  return Lines(out);
}

const kxzip::Member* Find(const kxzip::ZipReader& r, const std::string& name) {
  for (const kxzip::Member& m : r.members())
    if (m.name == name) return &m;
  return nullptr;
}

bool IsLinkMember(const kxzip::Member& m) { return (m.unixMode() & S_IFMT) == S_IFLNK; }

// The entries of a directory, names only.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Adding, ATreeKeepsEveryNameAndItsLinks) {
  TempDir dir;
  std::string src = dir / "src";
  for (const char* f : {"Makefile", "makefile", "a*b.txt", "axxb.txt", "inc/xt_mark.h",
                        "inc/xt_MARK.h", "inc/XT_MARK.H", "Inc/other.h"})
    WriteFile(src + "/" + f, std::string("file ") + f + "\n");
  WriteFile(dir / "outside/secret.txt", "not in the tree\n");
  ASSERT_EQ(link((src + "/Makefile").c_str(), (src + "/inc/hard.mk").c_str()), 0);
  fs::create_symlink("../Makefile", src + "/inc/soft.mk");
  fs::create_symlink(dir / "outside", src + "/out");  // a directory outside: not entered
  fs::create_symlink("loop2", src + "/loop1");
  fs::create_symlink("loop1", src + "/loop2");
  fs::create_directories(src + "/empty");
  fs::create_directories(src + "/inc/none");
  std::string out;
  ASSERT_EQ(Tool(src, "pkzip", "-a -rp ../t.zip", &out), 0) << out;
  EXPECT_EQ(Listing(dir / "t.zip"),
            (std::vector<std::string>{"Inc/other.h", "Makefile", "a*b.txt", "axxb.txt", "empty/",
                                      "inc/XT_MARK.H", "inc/hard.mk", "inc/none/", "inc/soft.mk",
                                      "inc/xt_MARK.h", "inc/xt_mark.h", "loop1", "loop2",
                                      "makefile", "out"}));
  kxzip::ZipReader r(dir / "t.zip");
  for (const char* name : {"inc/soft.mk", "out", "loop1"}) {
    const kxzip::Member* m = Find(r, name);
    ASSERT_TRUE(m) << name;
    EXPECT_TRUE(IsLinkMember(*m)) << name;
  }
  EXPECT_FALSE(IsLinkMember(*Find(r, "inc/hard.mk")));
  // What Info-ZIP extracts is the tree itself, links as links.
  fs::create_directories(dir / "x");
  ASSERT_EQ(Shell("cd " + Quote(dir / "x") + " && unzip -q ../t.zip", &out), 0) << out;
  EXPECT_EQ(Shell("diff -r --no-dereference " + Quote(src) + " " + Quote(dir / "x"), &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "x/inc/hard.mk"), "file Makefile\n");
}

// A name on the command line is the file of that name: another case only when no file has it
// exactly, a pattern only when no file bears it literally.
TEST(Adding, ANamedFileIsTheFileOfThatName) {
  TempDir dir;
  for (const char* f : {"Makefile", "makefile", "a*b.txt", "axxb.txt", "xt_mark.h", "xt_MARK.h"})
    WriteFile(dir / (std::string("src/") + f), f);
  struct Case {
    const char* specs;
    std::vector<std::string> want;
  } cases[] = {
      {"makefile", {"makefile"}},
      {"MAKEFILE", {"Makefile", "makefile"}},
      {"'a*b.txt'", {"a*b.txt"}},
      {"'a?xb.txt'", {"axxb.txt"}},
      {"XT_MARK.H", {"xt_MARK.h", "xt_mark.h"}},
      {"'*.h' Makefile", {"Makefile", "xt_MARK.h", "xt_mark.h"}},
      {"-p .", {"Makefile", "a*b.txt", "axxb.txt", "makefile", "xt_MARK.h", "xt_mark.h"}},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string archive = 'c' + std::to_string(i++) + ".zip", out;
    EXPECT_EQ(Tool(dir / "src", "pkzip", "-a ../" + archive + " " + c.specs + " -q", &out), 0) << out;
    EXPECT_EQ(Listing(dir / archive), c.want) << c.specs;
  }
}

TEST(Adding, ANameDifferingInCaseIsANewMember) {
  TempDir dir;
  WriteFile(dir / "src/A.txt", "upper\n");
  std::string out;
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q ../a.zip A.txt", &out), 0) << out;
  fs::rename(dir / "src/A.txt", dir / "src/kept");
  WriteFile(dir / "src/a.txt", "lower\n");
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../a.zip a.txt -q", &out), 0) << out;
  EXPECT_EQ(Listing(dir / "a.zip"), (std::vector<std::string>{"A.txt", "a.txt"}));
  Shell("unzip -p " + Quote(dir / "a.zip") + " A.txt", &out);
  EXPECT_EQ(out, "upper\n");
  Shell("unzip -p " + Quote(dir / "a.zip") + " a.txt", &out);
  EXPECT_EQ(out, "lower\n");
}

TEST(Adding, NamedLinksAreAdded) {
  TempDir dir;
  WriteFile(dir / "src/target.txt", "target\n");
  fs::create_symlink("target.txt", dir / "src/link.txt");
  fs::create_symlink("gone.txt", dir / "src/dangling.txt");
  std::string out;
  EXPECT_EQ(Tool(dir / "src", "pkzip", "-a ../l.zip link.txt dangling.txt -q", &out), 0) << out;
  EXPECT_EQ(out.find("No file matches"), std::string::npos) << out;
  kxzip::ZipReader r(dir / "l.zip");
  ASSERT_EQ(r.members().size(), 2u);
  for (const kxzip::Member& m : r.members()) EXPECT_TRUE(IsLinkMember(m)) << m.name;
  Shell("unzip -p " + Quote(dir / "l.zip") + " dangling.txt", &out);
  EXPECT_EQ(out, "gone.txt");  // a link member holds its target
}

TEST(Adding, WhatIsLeftOutIsSaidByName) {
  TempDir dir;
  std::string src = dir / "src";
  WriteFile(src + "/kept.txt", "kept\n");
  ASSERT_EQ(mkfifo((src + "/pipe").c_str(), 0600), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::string sockPath = src + "/sock";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  WriteFile(src + "/back\\slash.txt", "backslash\n");
  // A directory whose path is longer than the host can open.
  int fd = open(src.c_str(), O_RDONLY | O_DIRECTORY);
  std::string level(200, 'd');
  size_t depth = 0;
  for (; depth < 25; depth++) {
    ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
    int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  int deep = openat(fd, "deep.txt", O_CREAT | O_WRONLY, 0644);
  close(deep);
  close(fd);
  // Hidden entries are a choice, told once.
  WriteFile(src + "/.hidden1", "h\n");
  WriteFile(src + "/.config/h2", "h\n");

  // An unreadable directory (root reads every directory, so only for other users).
  std::vector<std::string> named = {src + "/pipe: a FIFO", src + "/sock: a socket",
                                    src + "/back\\slash.txt", "File name too long"};
  if (geteuid() != 0) {
    fs::create_directories(src + "/locked");
    chmod((src + "/locked").c_str(), 0);
    named.push_back(src + "/locked: cannot be read");
  }

  std::string out;
  EXPECT_EQ(Tool(src, "pkzip", "-a -rp ../w.zip -q", &out), 1) << out;
  for (const std::string& n : named) EXPECT_NE(out.find(n), std::string::npos) << n << "\n" << out;
  size_t note = out.find("Hidden files");
  EXPECT_NE(note, std::string::npos) << out;
  EXPECT_EQ(out.find("Hidden files", note + 1), std::string::npos) << out;
  EXPECT_EQ(Listing(dir / "w.zip"), (std::vector<std::string>{"kept.txt"}));
  // With -w the hidden entries are added and nothing is said about them.
  EXPECT_EQ(Tool(src, "pkzip", "-a -p -w ../h.zip .hidden1 .config -q", &out), 0) << out;
  EXPECT_EQ(out.find("Hidden files"), std::string::npos) << out;
  EXPECT_EQ(Listing(dir / "h.zip"), (std::vector<std::string>{".config/h2", ".hidden1"}));
  close(sock);
  chmod((src + "/locked").c_str(), 0755);
  Shell("rm -rf " + Quote(src));  // removes the deep tree that paths cannot reach
}

TEST(Adding, ACancelInsideOneLargeFileLeavesTheArchive) {
  TempDir dir;
  WriteFile(dir / "src/small.txt", "small\n");
  std::string out;
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../keep.zip small.txt -q", &out), 0) << out;
  const std::string original = ReadFile(dir / "keep.zip");
  // Zeros compress fast but not in an instant: 64 GiB take far longer than a signal.
  int big = open((dir / "src/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(big, off_t(64) << 30), 0);
  close(big);
  const auto before = Entries(dir.path());
  for (int sig : {SIGINT, SIGTERM}) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir((dir / "src").c_str()) != 0) _exit(99);
      dup2(pipefd[1], 2);
      close(pipefd[0]);
      std::string bin = std::string(KX_BIN_DIR) + "/pkzip";
      execl(bin.c_str(), "pkzip", "-a", "../keep.zip", "huge.bin", nullptr);
      _exit(98);
    }
    close(pipefd[1]);
    // Progress names the file once its member is begun in the new archive's temporary file.
    std::string seen;
    char buf[256];
    ssize_t n;
    while (seen.find("huge.bin") == std::string::npos && (n = read(pipefd[0], buf, sizeof buf)) > 0)
      seen.append(buf, size_t(n));
    ASSERT_NE(seen.find("huge.bin"), std::string::npos) << seen;
    kill(pid, sig);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "signal " << sig << " did not stop the change";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) seen.append(buf, size_t(n));
    close(pipefd[0]);
    ASSERT_TRUE(WIFEXITED(status)) << sig;
    EXPECT_EQ(WEXITSTATUS(status), 6) << sig << seen;
    EXPECT_NE(seen.find("Cancelled"), std::string::npos) << seen;
    EXPECT_EQ(ReadFile(dir / "keep.zip"), original) << sig;
    EXPECT_EQ(Entries(dir.path()), before) << sig;
  }
}

TEST(Adding, NamesEveryReaderOpens) {
  TempDir dir;
  const std::string names[] = {"plain.txt", "n\xc3\xa4me.txt", "raw\xff.txt", "overlong\xc0\xaf.txt",
                               "surrogate\xed\xa0\x80.txt"};
  for (const std::string& n : names) WriteFile(dir / ("src/" + n), n);
  std::string out;
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../u.zip -q", &out), 0) << out;
  kxzip::ZipReader r(dir / "u.zip");
  ASSERT_EQ(r.members().size(), std::size(names));
  for (const kxzip::Member& m : r.members())
    EXPECT_EQ((m.flags & kxzip::kFlagUtf8) != 0, m.name == names[1]) << m.name;
  // Python's zipfile decodes flagged names strictly: it opens the archive and reads every member.
  std::string py = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                   "print(len([z.read(i) for i in z.infolist()]), z.testzip())\n";
  WriteFile(dir / "open.py", py);
  EXPECT_EQ(Shell("python3 " + Quote(dir / "open.py") + " " + Quote(dir / "u.zip"), &out), 0) << out;
  EXPECT_EQ(out, std::to_string(std::size(names)) + " None\n");
}

TEST(Adding, AnArchiveBehindALinkIsUpdatedWhereItIs) {
  TempDir dir;
  WriteFile(dir / "src/one.txt", "one\n");
  WriteFile(dir / "src/two.txt", "two\n");
  std::string out;
  fs::create_directories(dir / "real");
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../real/r.zip one.txt -q", &out), 0) << out;
  fs::create_symlink("real/r.zip", dir / "link.zip");
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a ../link.zip two.txt -q", &out), 0) << out;
  EXPECT_TRUE(fs::is_symlink(dir / "link.zip"));
  EXPECT_EQ(Listing(dir / "real/r.zip"), (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(Entries(dir / "real"), (std::vector<std::string>{"r.zip"}));
  fs::create_symlink("real/none.zip", dir / "dangling.zip");
  EXPECT_EQ(Tool(dir / "src", "pkzip", "-a ../dangling.zip two.txt -q", &out), 3) << out;
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.zip"));
  EXPECT_FALSE(fs::exists(dir / "real/none.zip"));
}

TEST(Adding, SplitVolumesNeverWriteThroughLinks) {
  TempDir dir;
  WriteFile(dir / "src/noise.bin", SampleNoise(200000));
  WriteFile(dir / "victim", "keep me\n");
  // Links where volumes are written, under the names a writer could foresee.
  for (const char* name : {"v.zip.kxvol0", "v.zip.kxvol1", "v.zip.kxvol2", "v.z01", "v.z02"})
    fs::create_symlink(dir / "victim", dir / name);
  std::string out;
  ASSERT_EQ(Tool(dir / "src", "pkzip", "-a '-&64k' ../v.zip noise.bin -q", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "victim"), "keep me\n");
  for (const char* name : {"v.zip.kxvol0", "v.zip.kxvol1", "v.zip.kxvol2"})
    EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
  EXPECT_FALSE(fs::is_symlink(dir / "v.z01"));  // the volume replaced the link, not its target
  fs::create_directories(dir / "x");
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "../v.zip -q", &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "x/noise.bin"), ReadFile(dir / "src/noise.bin"));
}

TEST(Adding, AMemberNamedDotIsRefusedInItsOwnWords) {
  TempDir dir;
  std::string py = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                   "z.writestr('.', 'dot')\nz.writestr('ok.txt', 'ok')\nz.close()\n";
  WriteFile(dir / "make.py", py);
  std::string out;
  ASSERT_EQ(Shell("python3 " + Quote(dir / "make.py") + " " + Quote(dir / "d.zip"), &out), 0) << out;
  fs::create_directories(dir / "x");
  EXPECT_EQ(Tool(dir / "x", "pkunzip", "../d.zip -q", &out), 1) << out;
  EXPECT_NE(out.find("the name \".\" names no file"), std::string::npos) << out;
  EXPECT_EQ(Entries(dir / "x"), (std::vector<std::string>{"ok.txt"}));
}

// A kept member is copied in chunks with a chance to stop between them: a large member never
// holds a cancel back until it is copied whole.
TEST(Adding, ACopiedMemberCanBeStoppedBetweenChunks) {
  TempDir dir;
  std::string from = dir / "from.zip";
  int fd = open(from.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  {
    kxzip::ZipWriter w(fd);
    struct stat st {};
    st.st_mode = S_IFREG | 0644;
    kxzip::AddBuffer(w, kxzip::MemberForFile("noise.bin", st), SampleNoise(5 << 20), {0, ""});
    w.Finish("");
  }
  close(fd);
  kxzip::ZipReader r(from);
  struct Stop {};
  int calls = 0;
  int out = open((dir / "to.zip").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  kxzip::ZipWriter w(out);
  EXPECT_THROW(w.CopyMember(r, r.members()[0], r.members()[0], [&] {
    if (++calls == 2) throw Stop();
  }), Stop);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(w.members().empty());
  close(out);
}

// The workers finish their tasks in any order; the archive must not show it. Many small files,
// incompressible ones, an empty one and two larger than a task (cut into pieces, with a noisy
// and a compressible piece side by side) give the same bytes on one core as on every core, at
// each level, and the archive passes unzip's test.
TEST(Adding, TheArchiveIsTheSameOnOneCoreAndOnAll) {
  TempDir dir;
  for (int i = 0; i < 300; i++)
    WriteFile(dir / ("src/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt"),
              i % 5 == 0 ? SampleNoise(size_t(i) * 97, unsigned(i)) : SampleText(size_t(i) * 331, unsigned(i)));
  WriteFile(dir / "src/empty", "");
  WriteFile(dir / "src/big1.bin", SampleText(9 << 20) + SampleNoise(3 << 20));
  WriteFile(dir / "src/big2.bin", SampleNoise(5 << 20) + SampleText(6 << 20, 3));
  for (const char* level : {"", "-ex", "-e0"}) {
    std::string out;
    for (const char* cores : {"taskset -c 0 ", ""}) {
      std::string archive = dir / (cores[0] ? "one.zip" : "all.zip");
      ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && " + cores + Bin("pkzip") + " -a -rp " + level +
                      " " + Quote(archive) + " '*.*' -q"),
                0) << level << cores;
    }
    EXPECT_EQ(ReadFile(dir / "one.zip"), ReadFile(dir / "all.zip")) << level;
    EXPECT_EQ(Shell("unzip -tq " + Quote(dir / "all.zip"), &out), 0) << level << out;
    EXPECT_EQ(Listing(dir / "all.zip").size(), 303u) << level;
    fs::remove(dir / "one.zip");
    fs::remove(dir / "all.zip");
  }
}

// A member's comment and the extra fields the library does not read belong to the member: a
// delete copies the others with both, and an update that replaces a file keeps its comment.
TEST(Adding, MemberCommentsAndForeignExtraFieldsOutliveARewrite) {
  TempDir dir;
  WriteFile(dir / "make.py",
            "import zipfile,struct,sys\n"
            "z=zipfile.ZipFile(sys.argv[1],'w')\n"
            "i=zipfile.ZipInfo('noted.txt',(2001,1,1,0,0,0)); i.comment=b'kept note'\n"
            "i.extra=struct.pack('<HH4s',0xCAFE,4,b'kx42'); z.writestr(i,b'old noted\\n')\n"
            "z.writestr(zipfile.ZipInfo('plain.txt',(2001,1,1,0,0,0)),b'plain\\n')\n"
            "z.writestr(zipfile.ZipInfo('gone.txt',(2001,1,1,0,0,0)),b'gone\\n')\n"
            "z.close()\n");
  ASSERT_EQ(Shell("python3 " + Quote(dir / "make.py") + " " + Quote(dir / "a.zip")), 0);
  // Each member as "name|comment|extra ids of the central record".
  auto members = [&] {
    std::string out;
    EXPECT_EQ(Shell("python3 -c \"import zipfile,struct,sys\n"
                    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                    "  e=i.extra; ids=[]\n"
                    "  while len(e)>=4:\n"
                    "    t,n=struct.unpack('<HH',e[:4]); ids.append('%x'%t); e=e[4+n:]\n"
                    "  print(i.filename+'|'+i.comment.decode()+'|'+','.join(ids))\" " +
                        Quote(dir / "a.zip"),
                    &out),
              0)
        << out;
    return out;
  };
  std::string out;
  ASSERT_EQ(Tool(dir.path(), "pkzip", "-d a.zip gone.txt -q", &out), 0) << out;
  EXPECT_EQ(members(), "noted.txt|kept note|cafe\nplain.txt||\n");
  WriteFile(dir / "noted.txt", "new noted\n");
  ASSERT_EQ(Tool(dir.path(), "pkzip", "-u a.zip noted.txt -q", &out), 0) << out;
  std::string now = members();
  EXPECT_NE(now.find("noted.txt|kept note|"), std::string::npos) << now;
  EXPECT_NE(now.find("plain.txt||\n"), std::string::npos) << now;
  Shell("unzip -p " + Quote(dir / "a.zip") + " noted.txt", &out);
  EXPECT_EQ(out, "new noted\n");
}
