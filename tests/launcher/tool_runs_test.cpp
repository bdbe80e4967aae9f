// zip2exe, pkzipfix and the ZIP stand-ins, run by the launcher from the program's command lines.
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "kx52/catalogue/zip_reader.h"
#include "launcher_fixture.h"

namespace {

const std::string P = "C:\\KESTRIX";
const std::map<std::string, std::string> kNoDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

}  // namespace

class ToolRuns : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    fs::create_directories(work_ / "src" / "Docs");
    WriteFile(work_ / "src" / "Read Me.txt", "read me\n");
    WriteFile(work_ / "src" / "Docs" / "guide.txt", std::string(20000, 'g'));
    ASSERT_EQ(RunTool({"zip", "-qr", (work_ / "Data.zip").string(), "."}, work_ / "src"), 0);
  }
  std::string Listing(const fs::path& archive) {
    std::string out;
    RunTool({"unzip", "-l", archive.string()}, work_, &out);
    return out;
  }
};

TEST_F(ToolRuns, Zip2exeMakesAProgramThatExtractsItself) {
  // The program upper-cases the name; the stand-in finds the file in any case.
  EXPECT_EQ(Run(P + "\\zip2exe " + Dos(work_) + "\\DATA.ZIP", {}, work_), 0) << Log();
  fs::path program = work_ / "Data.exe";
  ASSERT_TRUE(fs::exists(program)) << Log();
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

  std::string listing = Listing(program);
  for (const char* name : {"Read Me.txt", "Docs/guide.txt"}) EXPECT_NE(listing.find(name), std::string::npos) << listing;
  std::string test;
  EXPECT_EQ(RunTool({"unzip", "-t", program.string()}, work_, &test), 0) << test;

  // The program's own reader finds the catalogue behind the stub, at the offsets it states.
  int fd = open(program.c_str(), O_RDONLY);
  ZipLayout layout;
  ASSERT_EQ(LocateZipCatalogue(FileSource(fd), layout), ZipLayoutStatus::Found);
  EXPECT_EQ(layout.prefix, 0) << "offsets are adjusted to the stub";
  EXPECT_GT(layout.centralOffset, int64_t(fs::file_size(std::string(KX_BIN_DIR) + "/zip2exe.sfx")));
  std::vector<std::string> rows;
  CatalogueSink sink;
  sink.kind = SinkKind::ArchivePane;
  sink.addRow = [&](std::string_view row) { rows.emplace_back(row); };
  EXPECT_EQ(ReadZipCatalogueFrom(FileSource(fd), Dos(program), sink, "*.*"), 1);
  close(fd);
  std::set<std::string> shown;
  for (const std::string& row : rows) shown.insert(row.substr(0, row.find('\t')));
  EXPECT_EQ(shown, (std::set<std::string>{"read me.txt", "docs\\guide.txt"}));

  // Run where the archive is not: it brings everything with it.
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(program, elsewhere / "Data.exe");
  std::string out;
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string()}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "read me\n");
  EXPECT_EQ(ReadFile(elsewhere / "Docs" / "guide.txt"), std::string(20000, 'g'));
  // A second run keeps what is there; -o replaces it.
  WriteFile(elsewhere / "Read Me.txt", "changed\n");
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string()}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "changed\n");
  EXPECT_EQ(RunTool({(elsewhere / "Data.exe").string(), "-o"}, elsewhere, &out), 0) << out;
  EXPECT_EQ(ReadFile(elsewhere / "Read Me.txt"), "read me\n");
}

TEST_F(ToolRuns, PkzipfixRebuildsALostCentralDirectory) {
  std::string whole = ReadFile(work_ / "Data.zip");
  size_t central = whole.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  std::string damaged = whole.substr(0, central) + std::string(7, '\0');
  WriteFile(work_ / "Broken.zip", damaged);
  std::string test;
  ASSERT_NE(RunTool({"unzip", "-t", (work_ / "Broken.zip").string()}, work_, &test), 0) << "it is damaged";

  EXPECT_EQ(Run(P + "\\pkzipfix BROKEN.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0) << Log();
  fs::path fixed = work_ / "PKFIXED.ZIP";
  EXPECT_EQ(RunTool({"unzip", "-t", fixed.string()}, work_, &test), 0) << test;
  EXPECT_NE(Listing(fixed).find("Docs/guide.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(work_ / "Broken.zip"), damaged) << "the damaged archive is left as it was";

  // Paths in one style: the DOS path of each file, never the host's.
  EXPECT_NE(Log().find(Dos(work_ / "PKFIXED.ZIP") + " made: 3 members recovered from " + Dos(work_ / "Broken.zip")),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find(work_.string()), std::string::npos) << Log();

  EXPECT_NE(Run(P + "\\pkzipfix NOTHERE.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0);
  EXPECT_NE(Log().find(Dos(work_ / "NOTHERE.ZIP") + ": "), std::string::npos) << Log();
  EXPECT_EQ(Log().find(work_.string()), std::string::npos) << Log();
  std::string fixedBytes = ReadFile(fixed);
  EXPECT_NE(Run(P + "\\pkzipfix PKFIXED.ZIP " + Dos(work_), {"-B"}, work_, kNoDisplay), 0);
  EXPECT_EQ(ReadFile(fixed), fixedBytes) << "an archive is never rebuilt over itself";
}

TEST_F(ToolRuns, ZipPasswordGoesThroughTheEnvironment) {
  WriteFile(list_, "Read Me.txt\r\n");
  fs::path locked = work_ / "Locked.zip";
  EXPECT_EQ(Run(P + "\\pkzip -a " + Dos(locked) + " -b" + Dos(temp_) + "\\ -ssesame @" + Dos(list_), {"-B"},
                work_ / "src", kNoDisplay),
            0)
      << Log();
  std::string out;
  EXPECT_EQ(RunTool({"unzip", "-t", "-P", "sesame", locked.string()}, work_, &out), 0) << out;
  EXPECT_NE(RunTool({"unzip", "-t", "-P", "wrong", locked.string()}, work_, &out), 0) << "it is encrypted";

  fs::path target = root_ / "target";
  fs::create_directories(target);
  WriteFile(list_, "*.*\r\n");
  EXPECT_EQ(Run(P + "\\pkunzip " + Dos(locked) + " -o -ssesame @" + Dos(list_), {"-B"}, target, kNoDisplay), 0)
      << Log();
  EXPECT_EQ(ReadFile(target / "Read Me.txt"), "read me\n");
  EXPECT_EQ(Log().find("sesame"), std::string::npos) << Log();
}
