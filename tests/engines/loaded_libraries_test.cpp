// What a console run of the stand-ins and kxlist maps: only what its work uses. The drawing and
// display modules and the libraries behind them stay out unless a window or a font is wanted,
// and libcrypto until an AES member is met.
#include <gtest/gtest.h>

#include <set>

#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

const char* const kOnDemand[] = {"libcrypto.so", "libkxdraw.so", "libkxsdl.so", "libcairo.so", "libfontconfig.so",
                                 "libfreetype.so", "libpng16.so", "libSDL2", "libX11.so"};

// Runs `tool` in `dir` under the dynamic loader's report of the files it loads; the base names of
// those files, and the run's exit status and output.
std::set<std::string> Loaded(const std::string& dir, const std::string& tool, const std::string& args,
                             int& status, std::string& out, const std::string& env = "") {
  std::string report = dir + "/loader";
  fs::remove_all(report);
  fs::create_directories(report);
  status = Shell("cd " + Quote(dir) + " && LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quote(report + "/run") + " " + env +
                     " " + Bin(tool) + " " + args + " </dev/null",
                 &out);
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(report)) {
    std::istringstream lines(ReadFile(e.path().string()));
    for (std::string line; std::getline(lines, line);) {
      size_t at = line.find("file=");
      if (at == std::string::npos) continue;
      std::string file = line.substr(at + 5, line.find_first_of(" \t", at) - at - 5);
      files.insert(fs::path(file).filename().string());
    }
  }
  return files;
}

std::string OnDemandAmong(const std::set<std::string>& files) {
  std::string found;
  for (const std::string& f : files)
    for (const char* lib : kOnDemand)
      if (f.rfind(lib, 0) == 0) found += f + " ";
  return found;
}

}  // namespace

TEST(LoadedLibraries, ConsoleRunsMapNothingTheirWorkDoesNotUse) {
  TempDir dir;
  WriteFile(dir / "src/a.txt", SampleText(5000));
  WriteFile(dir / "src/b.txt", "b\n");
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q ../plain.zip a.txt b.txt"), 0);
  struct Case {
    const char* tool;
    std::string args;
    const char* expect;  // in the output
  } cases[] = {
      {"pkunzip", "-t plain.zip", "2 file(s) tested OK"},
      {"pkunzip", "-v plain.zip", "b.txt"},
      {"pkzip", "-a made.zip src/a.txt", "a.txt"},
      {"kxlist", "plain.zip", "a.txt"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::string out;
    std::set<std::string> files = Loaded(dir.path().string(), c.tool, c.args, status, out);
    EXPECT_EQ(status, 0) << c.tool << " " << c.args << ": " << out;
    EXPECT_NE(out.find(c.expect), std::string::npos) << c.tool << " " << c.args << ": " << out;
    EXPECT_TRUE(files.count("libkxplatform.so")) << c.tool << ": the report lists no platform library";
    EXPECT_EQ(OnDemandAmong(files), "") << c.tool << " " << c.args;
  }
}

TEST(LoadedLibraries, AnAesMemberLoadsLibcryptoAndIsTested) {
  TempDir dir;
  WriteFile(dir / "src/secret.txt", SampleText(20000));
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && 7z a -tzip -mem=AES256 -pPW ../aes.zip secret.txt >/dev/null"), 0);
  int status = -1;
  std::string out;
  std::set<std::string> files = Loaded(dir.path().string(), "pkunzip", "-t aes.zip -s", status, out, "KX_ZIP_PASSWORD=PW");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("1 file(s) tested OK"), std::string::npos) << out;
  std::string found = OnDemandAmong(files);
  EXPECT_EQ(found.rfind("libcrypto.so", 0), 0u) << found;
  EXPECT_EQ(found.find(' '), found.size() - 1) << "only libcrypto: " << found;
  // A wrong password is still refused by the keys the library derives.
  Loaded(dir.path().string(), "pkunzip", "-t aes.zip -s", status, out, "KX_ZIP_PASSWORD=bad");
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("wrong password"), std::string::npos) << out;
}
