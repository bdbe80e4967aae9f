// AES members both ways with 7z: what 7z encrypts tests and extracts byte for byte, a wrong
// password is refused before anything is written, and altered bytes fail the HMAC with no file kept.
#include <gtest/gtest.h>

#include <map>

#include "engines/zip/aes.h"
#include "engines/zip/codec.h"
#include "tests/engines/helpers.h"

using namespace kxtest;

namespace {

// The password reaches the engine through the environment, never its command line.
int Unzip(const std::string& dir, const std::string& args, const std::string& password,
          std::string* out) {
  std::string env = password.empty() ? "env -u KX_ZIP_PASSWORD " : "KX_ZIP_PASSWORD=" + Quote(password) + " ";
  return Shell("cd " + Quote(dir) + " && " + env + Bin("pkunzip") + " " + args + " -s </dev/null", out);
}

// The files below `root`, by relative name, with their bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
  return files;
}

// A tree with an empty file, a small and a compressible file, and one whose stored bytes pass
// the size decoded in one piece.
void MakeSource(const std::string& src) {
  WriteFile(src + "/empty", "");
  WriteFile(src + "/small.txt", "hi\n");
  WriteFile(src + "/sub dir/text.txt", SampleText(300000));
  WriteFile(src + "/noise.bin", SampleNoise(9 << 20));
}

// Makes `archive` from `src` with 7z, again while the verifier of some member lets "bad" through
// (one salt in 65536).
void SevenZip(const std::string& src, const std::string& archive, const std::string& options) {
  for (int attempt = 0; attempt < 5; attempt++) {
    fs::remove(archive);
    ASSERT_EQ(Shell("cd " + Quote(src) + " && 7z a -tzip -pPW " + options + " " + Quote(archive) + " . >/dev/null"), 0);
    kxzip::ZipReader r(archive);
    bool rejected = true;
    for (const kxzip::Member& m : r.members())
      if (m.encrypted() && kxzip::PasswordFits(r, m, r.Locate(m), "bad")) rejected = false;
    if (rejected) return;
  }
  FAIL() << "no archive turns the wrong password away";
}

}  // namespace

TEST(Aes, WhatSevenZipEncryptsTestsListsAndExtractsTheSame) {
  TempDir dir;
  MakeSource(dir / "src");
  const char* variants[] = {"-mem=AES256", "-mem=AES192", "-mem=AES128", "-mem=AES256 -mx=0"};
  int n = 0;
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    std::string archive = dir / ("a" + std::to_string(n++) + ".zip");
    SevenZip(dir / "src", archive, v);
    kxzip::ZipReader r(archive);
    for (const kxzip::Member& m : r.members()) {
      if (m.isDirectory()) continue;
      ASSERT_EQ(m.method, kxzip::kMethodAes) << m.name;
      ASSERT_TRUE(kxzip::FindAesField(m.centralExtra)) << m.name;
    }
    std::string out;
    EXPECT_EQ(Unzip(dir.path().string(), "-t " + Quote(archive), "PW", &out), 0) << out;
    EXPECT_EQ(Unzip(dir.path().string(), "-v " + Quote(archive), "PW", &out), 0) << out;
    EXPECT_NE(out.find("*sub dir/text.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find("Other"), std::string::npos) << out;  // the method inside is shown
    std::string target = archive + ".out";
    fs::create_directories(target);
    EXPECT_EQ(Unzip(target, "-d " + Quote(archive), "PW", &out), 0) << out;
    EXPECT_EQ(Files(target), Files(dir / "src"));
  }
}

TEST(Aes, AWrongOrMissingPasswordWritesNothing) {
  TempDir dir;
  MakeSource(dir / "src");
  std::string archive = dir / "a.zip";
  SevenZip(dir / "src", archive, "-mem=AES256");
  struct Case {
    const char* password;
    const char* message;
  } cases[] = {{"bad", "wrong password"}, {"", "no password given"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    std::string out, target = dir / (std::string("x-") + c.password);
    fs::create_directories(target);
    EXPECT_NE(Unzip(target, "-d " + Quote(archive), c.password, &out), 0) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_TRUE(Files(target).empty());
    EXPECT_NE(Unzip(dir.path().string(), "-t " + Quote(archive), c.password, &out), 0) << out;
  }
}

// One byte flipped in a member's salt, data or HMAC; AE-1 members (which keep their CRC) made from
// AE-2 ones, and one whose recorded CRC is wrong while its HMAC holds.
TEST(Aes, AlteredMembersFailAndLeaveNoFile) {
  TempDir dir;
  WriteFile(dir / "src/keep.txt", "kept\n");
  WriteFile(dir / "src/text.txt", SampleText(200000));
  WriteFile(dir / "src/noise.bin", SampleNoise(50000));
  std::string archive = dir / "a.zip";
  SevenZip(dir / "src", archive, "-mem=AES256");
  const std::string bytes = ReadFile(archive);
  struct Where {
    uint64_t local, data, end;  // local header, first data byte after salt and verifier, HMAC
  };
  std::map<std::string, Where> where;
  {
    kxzip::ZipReader r(archive);
    for (const kxzip::Member& m : r.members()) {
      kxzip::DataSpan s = r.Locate(m);
      size_t head = kxzip::FindAesField(m.centralExtra)->saltSize() + kxzip::kAesVerifierSize;
      where[m.name] = {s.headerPos, s.dataPos + head, s.dataPos + m.compressedSize - kxzip::kAesMacSize};
    }
  }
  // The archive made AE-1 with its true CRCs; `badCrc` records a wrong one for `name`.
  auto ae1 = [&](const std::string& name, bool badCrc) {
    std::string b = bytes;
    for (const auto& [member, w] : where) {
      std::string data = ReadFile(dir / ("src/" + member));
      uint32_t crc = kxzip::Crc32(0, data.data(), data.size());
      if (badCrc && member == name) crc ^= 1;
      std::string le(4, '\0');
      for (int i = 0; i < 4; i++) le[i] = char(crc >> (8 * i));
      b.replace(w.local + 14, 4, le);
      size_t central = b.find("PK\x01\x02", 0);
      while (central != std::string::npos) {
        size_t nameLen = uint8_t(b[central + 28]) | uint8_t(b[central + 29]) << 8;
        if (b.compare(central + 46, nameLen, member) == 0) b.replace(central + 16, 4, le);
        central = b.find("PK\x01\x02", central + 4);
      }
    }
    // The whole field, NULs included: its first three bytes alone turn up in the data now and then.
    const std::string field("\x01\x99\x07\x00\x02\x00" "AE", 8);
    for (size_t at = 0; (at = b.find(field, at)) != std::string::npos; at++) b[at + 4] = 1;
    return b;
  };
  auto flipped = [&](uint64_t at) {
    std::string b = bytes;
    b[at] ^= 0x40;
    return b;
  };
  struct Case {
    const char* label;
    std::string archive;
    const char* failing;  // the member that fails, or null
    const char* message;
  } cases[] = {
      {"first data byte, deflated", flipped(where["text.txt"].data), "text.txt", "authentication failed"},
      {"mid data, deflated", flipped(where["text.txt"].data + 3000), "text.txt", "authentication failed"},
      {"last data byte, stored", flipped(where["noise.bin"].end - 1), "noise.bin", "authentication failed"},
      {"HMAC", flipped(where["keep.txt"].end + 9), "keep.txt", "authentication failed"},
      {"salt", flipped(where["noise.bin"].data - 5), "noise.bin", "wrong password"},
      {"AE-1 whole", ae1("", false), nullptr, ""},
      {"AE-1 wrong CRC", ae1("text.txt", true), "text.txt", "CRC error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir / "t.zip", out;
    WriteFile(path, c.archive);
    int tested = Unzip(dir.path().string(), "-t t.zip", "PW", &out);
    EXPECT_EQ(tested != 0, c.failing != nullptr) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    std::string target = dir / (std::string("x-") + c.label);
    fs::create_directories(target);
    Unzip(target, "-d ../t.zip", "PW", &out);
    std::map<std::string, std::string> want = Files(dir / "src");
    if (c.failing) want.erase(c.failing);
    EXPECT_EQ(Files(target), want) << out;
  }
}

// pkzip -ya: members that 7z tests and extracts byte for byte, stored or deflated, small or in
// pieces; without it the members keep the traditional encryption that every unzip opens.
TEST(Aes, WhatPkzipEncryptsSevenZipTestsAndExtracts) {
  TempDir dir;
  MakeSource(dir / "src");
  struct Variant {
    const char* label;
    const char* switches;
    bool aes;
  } variants[] = {
      {"deflated", "-ya", true}, {"stored", "-ya -e0", true}, {"traditional", "", false}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    std::string archive = dir / (std::string(v.label) + ".zip"), out;
    ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && KX_ZIP_PASSWORD=PW " + Bin("pkzip") + " -a -rp -s " +
                        v.switches + " " + Quote(archive) + " '*.*' -q </dev/null", &out), 0) << out;
    kxzip::ZipReader r(archive);
    for (const kxzip::Member& m : r.members()) {
      if (m.isDirectory()) continue;
      EXPECT_TRUE(m.encrypted()) << m.name;
      EXPECT_EQ(m.method == kxzip::kMethodAes, v.aes) << m.name;
    }
    EXPECT_EQ(Shell("7z t -pPW " + Quote(archive), &out), 0) << out;
    EXPECT_NE(Shell("7z t -pbad " + Quote(archive), &out), 0) << out;
    std::string target = archive + ".out";
    fs::create_directories(target);
    EXPECT_EQ(Shell("cd " + Quote(target) + " && 7z x -pPW " + Quote(archive), &out), 0) << out;
    EXPECT_EQ(Files(target), Files(dir / "src"));
    EXPECT_EQ(Unzip(dir.path().string(), "-t " + Quote(archive), "PW", &out), 0) << out;
  }
}
