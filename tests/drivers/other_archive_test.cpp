// The internal engine of the read-only formats on archives made here by tar, 7z and bsdtar: listing
// against bsdtar's own, extraction against the source tree, tests, and the refusals.
#include "kx52/drivers/other_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drivers/rar_writer.h"

namespace fs = std::filesystem;

namespace {

int Shell(const fs::path& directory, const std::string& command) {
  return std::system(("cd '" + directory.string() + "' && " + command).c_str());
}

std::string Output(const fs::path& directory, const std::string& command) {
  std::string text;
  FILE* pipe = popen(("cd '" + directory.string() + "' && " + command).c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

bool HaveProgram(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Format {
  const char* file;
  const char* make;        // run in the work directory, over the tree "tree"
  const char* needs;       // a program that must exist, or nullptr
  bool compressed;         // a ratio bomb can be made
};

// Every format made by the tools users make them with.
const Format kFormats[] = {
    {"t.tar", "tar -cf t.tar tree", nullptr, false},
    {"t.tar.gz", "tar -czf t.tar.gz tree", nullptr, true},
    {"t.tar.bz2", "tar -cjf t.tar.bz2 tree", nullptr, true},
    {"t.tar.xz", "tar -cJf t.tar.xz tree", nullptr, true},
    {"t.tar.zst", "tar --zstd -cf t.tar.zst tree", "zstd", true},
    {"t.7z", "7z a -bd -bso0 t.7z tree", "7z", true},
    {"t.cpio", "bsdtar -cf t.cpio --format cpio tree", "bsdtar", false},
    {"t.iso", "bsdtar -cf t.iso --format iso9660 --options '!joliet' tree", "bsdtar", false},
};

class OtherArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kxother.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work = pattern;
  }
  void TearDown() override { fs::remove_all(work); }

  // A tree with text, binary, mixed-case and spaced names, a deep path and an empty file.
  void MakeTree() {
    fs::create_directories(work / "tree/data");
    Write(work / "tree/Read Me.TXT", "hello, world\n");
    // Random bytes: a cut or a changed byte falls inside the compressed data.
    ASSERT_EQ(Shell(work, "head -c 200000 /dev/urandom > tree/data/Binary.bin"), 0);
    Write(work / "tree/data/empty", "");
    std::string deep = "tree";
    for (int i = 0; i < 12; ++i) deep += "/level_" + std::to_string(i) + "_with_a_long_directory_name";
    Write(work / deep / "deep file.txt", "deep\n");
    // As long as a name may be: no name of the engine's own beside it may be longer.
    Write(work / "tree/data" / (std::string(251, 'n') + ".txt"), "long\n");
  }

  // Regular members and their sizes, as `bsdtar -tv` lists them.
  std::map<std::string, int64_t> BsdtarFiles(const std::string& archive) {
    std::map<std::string, int64_t> files;
    std::istringstream lines(Output(work, "bsdtar -tvf " + archive));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string mode, links, user, group, month, day, when;
      int64_t size = 0;
      fields >> mode >> links >> user >> group >> size >> month >> day >> when;
      std::string name;
      std::getline(fields >> std::ws, name);
      if (!mode.empty() && mode[0] == '-') files[name] = size;
    }
    return files;
  }

  std::string Host(const char* file) const { return (work / file).string(); }

  fs::path work;
};

TEST_F(OtherArchive, EachFormatListsAsBsdtarExtractsWholeAndTests) {
  MakeTree();
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.file);
    if (format.needs && !HaveProgram(format.needs)) continue;
    ASSERT_EQ(Shell(work, format.make), 0);
    std::map<std::string, int64_t> listed;
    size_t entries = 0;
    std::string problem;
    ASSERT_TRUE(ListOtherArchive(Host(format.file), [&](const OtherMember& m) {
      ++entries;
      if (!m.directory) listed[m.storedName] = m.size;
    }, problem)) << problem;
    EXPECT_EQ(listed, BsdtarFiles(format.file));
    EXPECT_EQ(entries, static_cast<size_t>(std::stoul(Output(work, std::string("bsdtar -tf ") + format.file + " | wc -l"))));

    const fs::path out = work / "out";
    fs::create_directories(out);
    OtherOutcome extracted = ExtractOtherArchive(Host(format.file), out.string(), {}, true);
    EXPECT_TRUE(extracted.succeeded) << (extracted.problems.empty() ? "" : extracted.problems[0]);
    EXPECT_EQ(extracted.files, static_cast<int64_t>(listed.size()));
    EXPECT_EQ(Shell(work, "diff -r tree out/tree"), 0);

    OtherOutcome tested = TestOtherArchive(Host(format.file));
    EXPECT_TRUE(tested.succeeded);
    EXPECT_EQ(tested.files, static_cast<int64_t>(listed.size()));
    fs::remove_all(out);
  }
}

TEST_F(OtherArchive, SelectedMembersWithAndWithoutPaths) {
  MakeTree();
  ASSERT_EQ(Shell(work, "tar -czf t.tar.gz tree"), 0);
  const std::vector<std::string> chosen = {"tree/data/Binary.bin", "tree/Read Me.TXT"};
  const fs::path withPaths = work / "with", flat = work / "flat";
  fs::create_directories(withPaths);
  fs::create_directories(flat);
  EXPECT_TRUE(ExtractOtherArchive(Host("t.tar.gz"), withPaths.string(), chosen, true).succeeded);
  EXPECT_EQ(Read(withPaths / "tree/data/Binary.bin"), Read(work / "tree/data/Binary.bin"));
  EXPECT_TRUE(fs::exists(withPaths / "tree/Read Me.TXT"));
  EXPECT_FALSE(fs::exists(withPaths / "tree/data/empty"));
  OtherOutcome outcome = ExtractOtherArchive(Host("t.tar.gz"), flat.string(), chosen, false);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.files, 2);
  EXPECT_EQ(Read(flat / "Binary.bin"), Read(work / "tree/data/Binary.bin"));
  EXPECT_EQ(Read(flat / "Read Me.TXT"), "hello, world\n");
  EXPECT_FALSE(fs::exists(flat / "tree"));
  // A name the archive does not hold is no success.
  OtherOutcome missing = ExtractOtherArchive(Host("t.tar.gz"), flat.string(), {"tree/Read Me.TXT", "tree/gone"}, false);
  EXPECT_FALSE(missing.succeeded);
  ASSERT_EQ(missing.problems.size(), 1u);
  EXPECT_EQ(missing.problems[0], "tree/gone: not found in the archive.");
}

TEST_F(OtherArchive, DamagedAndForeignFilesAreReportedNotPassed) {
  MakeTree();
  ASSERT_EQ(Shell(work, "tar -czf t.tar.gz tree && head -c 30000 t.tar.gz > cut.tar.gz && "
                      "cp t.tar.gz flipped.tar.gz && printf 'XXXX' | dd of=flipped.tar.gz bs=1 seek=20000 "
                      "conv=notrunc 2>/dev/null && printf 'not an archive at all' > plain.tar"),
            0);
  for (const char* file : {"cut.tar.gz", "flipped.tar.gz", "plain.tar"}) {
    SCOPED_TRACE(file);
    OtherOutcome tested = TestOtherArchive(Host(file));
    EXPECT_FALSE(tested.succeeded);
    EXPECT_FALSE(tested.problems.empty());
    const fs::path out = work / "out";
    fs::create_directories(out);
    EXPECT_FALSE(ExtractOtherArchive(Host(file), out.string(), {}, true).succeeded);
    // No half-written member is left behind under its own name or a partial one.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      EXPECT_EQ(entry.path().filename().string().find(".kxpart"), std::string::npos) << entry.path();
    }
    fs::remove_all(out);
  }
}

// The compressed stream's own check is damaged while every member's bytes stay whole. The tar is
// written in 1 MiB records, so the check lies past a long run of padding that the tar reader never
// needs: only a stream read through to its end shows the damage. Like a zip member whose CRC fails,
// nothing the check covers is kept, and a file already in the target is left as it was.
TEST_F(OtherArchive, ADamagedStreamCheckFailsAndKeepsNothing) {
  MakeTree();
  ASSERT_EQ(Shell(work, "tar -b 2048 -cf t.tar tree"), 0);
  struct Damage {
    const char* file;
    const char* compress;
    long fromEnd;  // the byte changed, counted from the end
    const char* needs;
  };
  const Damage kDamages[] = {
      {"t.tar.gz", "gzip -c", 8, nullptr},        // the CRC-32 of the data
      {"t.tar.gz", "gzip -c", 4, nullptr},        // the length of the data
      {"t.tar.bz2", "bzip2 -c", 2, nullptr},      // the stream's combined CRC (only padding bits follow it)
      {"t.tar.xz", "xz -c", 12, nullptr},         // the stream footer's CRC-32
      {"t.tar.zst", "zstd -q -c", 1, "zstd"},     // the frame's content checksum
  };
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(std::string(damage.file) + " byte -" + std::to_string(damage.fromEnd));
    if (damage.needs && !HaveProgram(damage.needs)) continue;
    ASSERT_EQ(Shell(work, std::string(damage.compress) + " t.tar > " + damage.file), 0);
    ASSERT_TRUE(TestOtherArchive(Host(damage.file)).succeeded);
    std::string bytes = Read(work / damage.file);
    bytes[bytes.size() - static_cast<size_t>(damage.fromEnd)] ^= 0x5a;
    Write(work / damage.file, bytes);

    OtherOutcome tested = TestOtherArchive(Host(damage.file));
    EXPECT_FALSE(tested.succeeded);
    ASSERT_FALSE(tested.problems.empty());
    EXPECT_NE(tested.problems.back().find("damaged"), std::string::npos) << tested.problems.back();

    const fs::path out = work / "out";
    Write(out / "tree/Read Me.TXT", "an earlier file\n");
    OtherOutcome extracted = ExtractOtherArchive(Host(damage.file), out.string(), {}, true);
    EXPECT_FALSE(extracted.succeeded);
    EXPECT_EQ(extracted.files, 0);
    ASSERT_FALSE(extracted.problems.empty());
    EXPECT_NE(extracted.problems.back().find("was kept"), std::string::npos) << extracted.problems.back();
    EXPECT_EQ(Read(out / "tree/Read Me.TXT"), "an earlier file\n");
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.path() != out / "tree/Read Me.TXT") {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
      }
    }
    fs::remove_all(out);
  }
}

// Traversal archives: "../", an absolute name, a link out and a file through it, a relative link
// that climbs out, and a file through a link already in the target.
TEST_F(OtherArchive, TraversalIsRefusedInEveryFormat) {
  if (!HaveProgram("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  const fs::path outside = work / "outside", stage = work / "stage";
  fs::create_directories(outside);
  Write(work / "climb.txt", "climb\n");
  Write(stage / "good.txt", "good\n");
  Write(outside / "through.txt", "through\n");
  fs::create_symlink(outside, stage / "out");
  fs::create_symlink("../../..", stage / "up");
  fs::create_directories(stage / "pre");
  Write(stage / "pre/x.txt", "x\n");
  const std::string absolute = (work / "climb.txt").string();
  const char* kMakers[][2] = {{"trav.tar", "--format pax"}, {"trav.tar.gz", "--format pax -z"},
                              {"trav.7z", "--format 7zip"}, {"trav.cpio", "--format cpio"}};
  for (const auto& maker : kMakers) {
    SCOPED_TRACE(maker[0]);
    ASSERT_EQ(Shell(stage, std::string("bsdtar -cPf ../") + maker[0] + " " + maker[1] +
                             " good.txt ../climb.txt " + absolute + " out out/through.txt up pre/x.txt"),
              0);
  }
  fs::remove(outside / "through.txt");
  fs::remove(work / "climb.txt");
  for (const auto& maker : kMakers) {
    SCOPED_TRACE(maker[0]);
    const fs::path target = work / "target" / "in";
    fs::create_directories(target);
    fs::create_symlink(outside, target / "pre");
    OtherOutcome outcome = ExtractOtherArchive(Host(maker[0]), target.string(), {}, true);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_GE(outcome.problems.size(), 4u);
    EXPECT_EQ(Read(target / "good.txt"), "good\n");
    EXPECT_FALSE(fs::exists(work / "climb.txt"));
    EXPECT_FALSE(fs::exists(work / "target" / "climb.txt"));
    EXPECT_FALSE(fs::exists(outside / "through.txt"));
    EXPECT_FALSE(fs::exists(outside / "x.txt"));
    EXPECT_FALSE(fs::is_symlink(target / "out"));
    EXPECT_FALSE(fs::is_symlink(target / "up"));
    fs::remove_all(work / "target");
  }
}

// RAR 5 and 4.x archives written here (stored members, a directory, an empty file): listed as
// bsdtar lists them, extracted byte for byte and tested; a changed byte in a member's header fails
// the header's CRC.
TEST_F(OtherArchive, RarArchivesListExtractAndTest) {
  std::mt19937 random(32);
  std::string binary(70000, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  const std::vector<rar::Entry> entries = {
      {"docs", "", true}, {"docs/Read Me.txt", "hello, rar\n"}, {"bin/Data.BIN", binary}, {"empty", ""}};
  const std::map<std::string, int64_t> files = {{"docs/Read Me.txt", 11}, {"bin/Data.BIN", 70000}, {"empty", 0}};
  const std::pair<const char*, std::string> kArchives[] = {{"t5.rar", rar::Rar5(entries)}, {"t4.rar", rar::Rar4(entries)}};
  for (const auto& [file, bytes] : kArchives) {
    SCOPED_TRACE(file);
    Write(work / file, bytes);
    std::map<std::string, int64_t> listed;
    std::string problem;
    ASSERT_TRUE(ListOtherArchive(Host(file), [&](const OtherMember& m) {
      if (!m.directory) listed[m.storedName] = m.size;
    }, problem)) << problem;
    EXPECT_EQ(listed, files);
    if (HaveProgram("bsdtar")) {
      EXPECT_EQ(BsdtarFiles(file), files);
    }

    const fs::path out = work / "out";
    fs::create_directories(out);
    OtherOutcome extracted = ExtractOtherArchive(Host(file), out.string(), {}, true);
    EXPECT_TRUE(extracted.succeeded) << (extracted.problems.empty() ? "" : extracted.problems[0]);
    EXPECT_EQ(extracted.files, 3);
    EXPECT_EQ(Read(out / "docs/Read Me.txt"), "hello, rar\n");
    EXPECT_EQ(Read(out / "bin/Data.BIN"), binary);
    EXPECT_TRUE(fs::is_regular_file(out / "empty"));
    EXPECT_EQ(fs::file_size(out / "empty"), 0u);
    OtherOutcome tested = TestOtherArchive(Host(file));
    EXPECT_TRUE(tested.succeeded) << (tested.problems.empty() ? "" : tested.problems[0]);
    EXPECT_EQ(tested.files, 3);
    fs::remove_all(out);

    std::string damaged = bytes;
    damaged[damaged.find("bin/Data.BIN")] ^= 0x5a;
    Write(work / file, damaged);
    EXPECT_FALSE(TestOtherArchive(Host(file)).succeeded);
    fs::create_directories(out);
    EXPECT_FALSE(ExtractOtherArchive(Host(file), out.string(), {}, true).succeeded);
    EXPECT_FALSE(fs::exists(out / "bin/Data.BIN"));
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      EXPECT_EQ(entry.path().filename().string().find(".kxpart"), std::string::npos) << entry.path();
    }
    fs::remove_all(out);
  }
}

// RAR members named to climb out of the target or from the root are refused as in the other formats.
TEST_F(OtherArchive, RarNamesThatLeaveTheTargetAreRefused) {
  const fs::path target = work / "target" / "in";
  const std::vector<rar::Entry> entries = {{"good.txt", "good\n"},
                                           {"../climb.txt", "climb\n"},
                                           {"sub/../../up.txt", "up\n"},
                                           {(work / "abs.txt").string(), "absolute\n"}};
  for (const auto& [file, bytes] : {std::pair{"trav5.rar", rar::Rar5(entries)}, std::pair{"trav4.rar", rar::Rar4(entries)}}) {
    SCOPED_TRACE(file);
    Write(work / file, bytes);
    fs::create_directories(target);
    OtherOutcome outcome = ExtractOtherArchive(Host(file), target.string(), {}, true);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.problems.size(), 3u);
    for (const std::string& problem : outcome.problems) EXPECT_NE(problem.find("leaves the target"), std::string::npos) << problem;
    EXPECT_EQ(Read(target / "good.txt"), "good\n");
    EXPECT_FALSE(fs::exists(work / "target" / "climb.txt"));
    EXPECT_FALSE(fs::exists(work / "target" / "up.txt"));
    EXPECT_FALSE(fs::exists(work / "abs.txt"));
    fs::remove_all(work / "target");
  }
}

// ISO 9660 images whose directory "qq" is renamed ".." in place (the same length, so the image
// stays sound): in its Rock Ridge name, its Joliet name and its plain identifier, so the reader
// gives "../evil.txt" whichever name set it reads.
TEST_F(OtherArchive, IsoNamesThatClimbOutAreRefused) {
  if (!HaveProgram("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
  Write(work / "stage/good.txt", "good\n");
  Write(work / "stage/qq/evil.txt", "evil\n");
  const fs::path target = work / "target" / "in";
  const char* kMakers[][2] = {{"rr.iso", ""}, {"joliet.iso", "--options '!rockridge'"}};
  for (const auto& [file, options] : kMakers) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Shell(work / "stage", std::string("bsdtar -cf ../") + file + " --format iso9660 " + options + " good.txt qq"), 0);
    std::string image = Read(work / file);
    const std::pair<std::string, std::string> kRenames[] = {
        {"qq", ".."}, {"QQ", ".."}, {std::string("\0q\0q", 4), std::string("\0.\0.", 4)}};
    for (const auto& [from, to] : kRenames)
      for (size_t at = image.find(from); at != std::string::npos; at = image.find(from, at)) image.replace(at, from.size(), to);
    Write(work / file, image);
    ASSERT_NE(Output(work, std::string("bsdtar -tf ") + file).find("../evil.txt"), std::string::npos);

    fs::create_directories(target);
    OtherOutcome outcome = ExtractOtherArchive(Host(file), target.string(), {}, true);
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_EQ(outcome.problems.size(), 2u);
    EXPECT_EQ(outcome.problems[1], "../evil.txt: refused, its name leaves the target directory.");
    EXPECT_EQ(Read(target / "good.txt"), "good\n");
    EXPECT_FALSE(fs::exists(work / "target" / "evil.txt"));
    fs::remove_all(work / "target");
  }
}

// A member far past the size limit, and one whose expansion passes the ratio, in each format;
// the test refuses them as extraction does, and nothing of them is left on disk.
TEST_F(OtherArchive, BombsAreRefusedInEveryFormat) {
  Write(work / "tree/zeros.bin", std::string(size_t(8) << 20, '\0'));
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.file);
    if (format.needs && !HaveProgram(format.needs)) continue;
    ASSERT_EQ(Shell(work, format.make), 0);
    OtherLimits bySize;
    bySize.memberBytes = int64_t(1) << 20;
    OtherLimits byRatio;
    byRatio.ratioFloor = int64_t(1) << 20;
    byRatio.ratio = 100;
    std::vector<OtherLimits> limits = {bySize};
    if (format.compressed) limits.push_back(byRatio);
    for (const OtherLimits& limit : limits) {
      const fs::path out = work / "out";
      fs::create_directories(out);
      OtherOutcome outcome = ExtractOtherArchive(Host(format.file), out.string(), {}, true, limit);
      EXPECT_FALSE(outcome.succeeded);
      ASSERT_FALSE(outcome.problems.empty());
      EXPECT_NE(outcome.problems.back().find("archive bomb"), std::string::npos) << outcome.problems.back();
      EXPECT_FALSE(fs::exists(out / "tree/zeros.bin"));
      for (const auto& entry : fs::recursive_directory_iterator(out)) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
      }
      EXPECT_FALSE(TestOtherArchive(Host(format.file), limit).succeeded);
      fs::remove_all(out);
    }
    // Within the default limits the same archive is sound.
    EXPECT_TRUE(TestOtherArchive(Host(format.file)).succeeded);
  }
}

// A small tar followed, inside its gzip stream, by 64 MiB of zeros that no member holds: reading the
// stream through to its check counts them against the limits as well.
TEST_F(OtherArchive, ABombAfterTheLastMemberIsRefused) {
  Write(work / "tree/small.txt", "small\n");
  ASSERT_EQ(Shell(work, "(tar -cf - tree; head -c 64M /dev/zero) | gzip -c > padded.tar.gz"), 0);
  OtherLimits byRatio;
  byRatio.ratioFloor = int64_t(1) << 20;
  byRatio.ratio = 100;
  const fs::path out = work / "out";
  fs::create_directories(out);
  for (const OtherOutcome& outcome : {TestOtherArchive(Host("padded.tar.gz"), byRatio),
                                      ExtractOtherArchive(Host("padded.tar.gz"), out.string(), {}, true, byRatio)}) {
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_FALSE(outcome.problems.empty());
    EXPECT_NE(outcome.problems[0].find("archive bomb"), std::string::npos) << outcome.problems[0];
  }
  EXPECT_FALSE(fs::exists(out / "tree/small.txt"));
  EXPECT_TRUE(TestOtherArchive(Host("padded.tar.gz")).succeeded);
}

TEST(OtherArchiveNames, TheReadOnlyFormatsByName) {
  for (const char* name : {"a.tar", "A.TAR.GZ", "a.tgz", "a.tar.bz2", "a.tar.xz", "a.tar.zst", "a.7z", "a.rar",
                           "a.cpio", "disc.iso"})
    EXPECT_TRUE(IsOtherArchiveName(name)) << name;
  for (const char* name : {"a.zip", "a.arj", "a.exe", "a.txt", "tar", "a.7zz"}) EXPECT_FALSE(IsOtherArchiveName(name)) << name;
}

}  // namespace
