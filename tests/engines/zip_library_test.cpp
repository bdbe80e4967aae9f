// The zip library against Info-ZIP: what it writes, unzip accepts; what zip writes, it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engines/zip/add_data.h"
#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"
#include "engines/zip/writer.h"
#include "tests/engines/helpers.h"

using namespace kxzip;
using namespace kxtest;

namespace {

// Chunks are appended as DecodeMember hands them over, so after a fault the result may hold part
// of the member. Callers must look at f as well as at the data.
std::string Decode(const ZipReader& r, const Member& m, const std::string& password, Fault& f) {
  std::string out;
  f = DecodeMember(r, m, r.Locate(m), password,
                   [&](const uint8_t* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); });
  return out;
}

struct Case {
  const char* name;
  std::string data;
  int level;
  const char* password;
};

}  // namespace

TEST(ZipLibrary, WrittenArchivesPassInfoZip) {
  TempDir dir;
  // The order is part of the test: members come back in the order written, and further down index
  // 2 is taken for noise.bin and index 5 for secret.txt. New rows belong at the end.
  std::vector<Case> cases = {
      {"empty.txt", "", 6, ""},
      {"text.txt", SampleText(200000), 6, ""},
      {"noise.bin", SampleNoise(70000), 6, ""},
      {"stored.txt", SampleText(5000, 3), 0, ""},
      {"max.txt", SampleText(100000, 4), 12, ""},
      {"secret.txt", SampleText(30000, 5), 6, "pa55word"},
      {"sub/dir/deep.txt", "deep\n", 1, ""},
  };
  std::string zip = dir / "out.zip";
  int fd = open(zip.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    // The block ends the writer's life before close(fd), so its destructor still finds the
    // descriptor open.
    ZipWriter w(fd);
    struct stat st {};
    st.st_mode = S_IFREG | 0640;
    // An even second, which survives even where only a DOS time with its two-second steps is kept.
    st.st_mtime = 1700000000;
    for (const Case& c : cases) {
      Member m = MemberForFile(c.name, st);
      AddBuffer(w, m, c.data, {c.level, c.password});
    }
    w.Finish("the archive comment");
  }
  close(fd);
  std::string out;
  EXPECT_EQ(Shell("unzip -t -P pa55word " + Quote(zip), &out), 0) << out;
  for (const Case& c : cases) {
    std::string got;
    EXPECT_EQ(Shell("unzip -p -P pa55word " + Quote(zip) + " " + Quote(c.name), &got), 0);
    EXPECT_EQ(got, c.data) << c.name;
  }
  Shell("zipinfo -l " + Quote(zip), &out);
  EXPECT_NE(out.find("-rw-r-----"), std::string::npos) << out;

  ZipReader r(zip);
  ASSERT_EQ(r.members().size(), cases.size());
  EXPECT_EQ(r.comment(), "the archive comment");
  for (size_t i = 0; i < cases.size(); i++) {
    const Member& m = r.members()[i];
    EXPECT_EQ(m.name, cases[i].name);
    EXPECT_EQ(m.mtime, 1700000000);
    EXPECT_EQ(m.unixMode() & 07777, 0640u);
    Fault f;
    EXPECT_EQ(Decode(r, m, cases[i].password, f), cases[i].data);
    EXPECT_EQ(f, Fault::None) << m.name;
  }
  EXPECT_EQ(r.members()[2].method, kMethodStored) << "noise is stored, not inflated";
  Fault f;
  // Two faults are allowed because the traditional zip cipher checks a password against very
  // little of the encrypted header. Some wrong passwords get through and show only when the CRC of
  // the garbled bytes fails.
  Decode(r, r.members()[5], "wrong", f);
  EXPECT_TRUE(f == Fault::WrongPassword || f == Fault::Crc);
  Decode(r, r.members()[5], "", f);
  EXPECT_EQ(f, Fault::NeedPassword);
}

TEST(ZipLibrary, ReadsWhatInfoZipWrites) {
  TempDir dir;
  std::string src = dir / "src";
  WriteFile(src + "/a.txt", SampleText(300000));
  WriteFile(src + "/b.bin", SampleNoise(150000));
  WriteFile(src + "/sub/c.txt", "small\n");
  // The streamed variants pipe zip's output through cat, where zip cannot seek back to fill in the
  // sizes. It writes them after the data instead, and the reader has to cope with that.
  struct Variant {
    const char* label;
    std::string command;
    std::string password;
  } variants[] = {
      {"plain", "zip -qr ../plain.zip .", ""},
      {"encrypted", "zip -qr -P s3cret ../enc.zip .", "s3cret"},
      {"streamed", "zip -qr - . | cat > ../stream.zip", ""},
      {"streamed-encrypted", "zip -qr -P s3cret - . | cat > ../stream-enc.zip", "s3cret"},
      {"split", "zip -qr -s 64k ../split.zip .", ""},
  };
  const char* archives[] = {"plain.zip", "enc.zip", "stream.zip", "stream-enc.zip", "split.zip"};
  for (size_t v = 0; v < std::size(variants); v++) {
    std::string out;
    ASSERT_EQ(Shell("cd " + Quote(src) + " && " + variants[v].command, &out), 0) << out;
    ZipReader r(dir / archives[v]);
    // Only index 4 is the split set. Its 150000 bytes of noise do not shrink and fill more than
    // two volumes of 64 KiB (131072 bytes), so a member has to be read across volume edges.
    EXPECT_EQ(r.split(), v == 4) << variants[v].label;
    int files = 0;
    for (const Member& m : r.members()) {
      if (m.isDirectory()) continue;
      files++;
      Fault f;
      std::string data = Decode(r, m, variants[v].password, f);
      EXPECT_EQ(f, Fault::None) << variants[v].label << " " << m.name;
      EXPECT_EQ(data, ReadFile(src + "/" + m.name)) << variants[v].label << " " << m.name;
    }
    EXPECT_EQ(files, 3) << variants[v].label;
  }
}

TEST(ZipLibrary, ForcedZip64RecordsAreValid) {
  TempDir dir;
  std::string zip = dir / "z64.zip";
  int fd = open(zip.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  {
    ZipWriter w(fd);
    // Zip64 records are otherwise needed only for sizes near 4 GiB or some 65000 members; forcing
    // them lets a member of 1000 bytes exercise them. The call comes before the first AddBuffer,
    // so that it is in force for that member.
    w.ForceZip64();
    struct stat st {};
    st.st_mode = S_IFREG | 0644;
    st.st_mtime = 1600000000;
    AddBuffer(w, MemberForFile("one.txt", st), SampleText(1000), {});
    w.Finish("");
  }
  close(fd);
  std::string out;
  EXPECT_EQ(Shell("unzip -t " + Quote(zip), &out), 0) << out;
  ZipReader r(zip);
  ASSERT_EQ(r.members().size(), 1u);
  EXPECT_EQ(r.members()[0].name, "one.txt");
}

TEST(ZipLibrary, SelfExtractorPrefixAndLocalScan) {
  TempDir dir;
  WriteFile(dir / "f.txt", SampleText(4000));
  ASSERT_EQ(Shell("cd " + Quote(dir.path()) + " && zip -q plain.zip f.txt"), 0);
  // The zip's own offsets still count from the start of plain.zip. They are 5000 too small here,
  // and the reader has to work out the shift.
  WriteFile(dir / "sfx.exe", std::string(5000, 'M') + ReadFile(dir / "plain.zip"));
  ZipReader r(dir / "sfx.exe");
  EXPECT_EQ(r.prefixSize(), 5000u);
  Fault f;
  EXPECT_EQ(Decode(r, r.members()[0], "", f), ReadFile(dir / "f.txt"));
  EXPECT_EQ(f, Fault::None);
  // The scan gives positions in the whole file: the single local header was at 0 in plain.zip and
  // is now at 0 + 5000.
  std::vector<Member> scanned = ScanLocalHeaders(dir / "sfx.exe");
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned[0].name, "f.txt");
  EXPECT_EQ(scanned[0].localOffset, 5000u);
}

TEST(ZipLibrary, DamagedArchivesAreReported) {
  TempDir dir;
  WriteFile(dir / "junk.zip", "not a zip at all");
  EXPECT_THROW({ ZipReader r(dir / "junk.zip"); }, kxzip::ZipError);
  WriteFile(dir / "f.txt", SampleText(40000));
  ASSERT_EQ(Shell("cd " + Quote(dir.path()) + " && zip -q ok.zip f.txt"), 0);
  std::string good = ReadFile(dir / "ok.zip");
  // Flip a byte inside the compressed data: a CRC or inflate failure, never wrong bytes.
  std::string bad = good;
  // The flip leaves the directory at the end intact, so the constructor succeeds and the damage
  // shows only on decoding.
  bad[200] ^= 0x55;
  WriteFile(dir / "bad.zip", bad);
  ZipReader r(dir / "bad.zip");
  Fault f;
  Decode(r, r.members()[0], "", f);
  // Which fault comes depends on how the changed bits decode: as an impossible code, as another
  // length, or as other bytes of the right length.
  EXPECT_TRUE(f == Fault::Crc || f == Fault::Damaged || f == Fault::Size) << FaultText(f);
}

TEST(ZipLibrary, SplitSetsReadFromOneMediumAfterAnother) {
  TempDir dir;
  WriteFile(dir / "src/noise.bin", SampleNoise(200000));
  // Noise does not shrink, and three volumes of 65536 bytes hold only 196608 of the 200000, so a
  // fourth is needed: set.z01 to set.z03 and the last one, set.zip.
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q -s 64k ../set.zip noise.bin"), 0);
  // Only the last volume is in the drive; the others wait on the "shelf" until asked for, and
  // each goes back to the shelf when the next one is put in.
  fs::create_directories(dir / "shelf");
  fs::path shelf = dir.path() / "shelf", drive = dir.path();
  for (const char* v : {"set.z01", "set.z02", "set.z03"}) fs::rename(drive / v, shelf / v);
  std::vector<std::string> asked;
  std::string inDrive;
  // The callback plays the user: it takes out the volume in the drive, puts in the one asked for
  // and answers true. At most one of the earlier volumes is in place at a time.
  ZipReader r(dir / "set.zip", [&](const std::string& name) {
    std::string base = fs::path(name).filename();
    asked.push_back(base);
    if (!inDrive.empty()) fs::rename(drive / inDrive, shelf / inDrive);
    fs::rename(shelf / base, drive / base);
    inDrive = base;
    return true;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"set.z01", "set.z02", "set.z03"}));
  Fault f;
  // Decoding needs the bytes of set.z01 and set.z02, which are back on the shelf by now.
  EXPECT_EQ(Decode(r, r.members()[0], "", f), ReadFile(dir / "src/noise.bin"));
  EXPECT_EQ(f, Fault::None);
  // Giving up is a clear failure.
  fs::rename(drive / inDrive, shelf / inDrive);
  EXPECT_THROW({ ZipReader gaveUp(dir / "set.zip", [](const std::string&) { return false; }); }, ZipError);
}

// The volumes of a split set read as one run of bytes, an empty volume included: every range
// across every edge comes back as the volumes hold it, and one past the end is a truncation.
TEST(ZipLibrary, VolumesReadAsOneRunOfBytes) {
  TempDir dir;
  const std::vector<std::pair<const char*, std::string>> volumes = {
      {"set.z01", "abcde"}, {"set.z02", ""}, {"set.z03", "fghijkl"}, {"set.zip", "mno"}};
  std::string whole;
  for (const auto& [name, bytes] : volumes) {
    WriteFile(dir / name, bytes);
    whole += bytes;
  }
  VolumeSet v(dir / "set.zip");
  v.OpenEarlierVolumes(uint32_t(volumes.size()), {});
  ASSERT_EQ(v.count(), 4u);
  EXPECT_EQ(v.Size(), whole.size());
  // Each base is the sum of the lengths before it: 0, 0 + 5, 5 + 0, 5 + 7. The empty set.z02
  // therefore shares base 5 with set.z03.
  const uint64_t bases[] = {0, 5, 5, 12};
  for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(v.Base(i), bases[i]) << i;
  EXPECT_EQ(v.LastBase(), 12u);
  EXPECT_THROW(v.Base(4), ZipError);
  for (size_t pos = 0; pos <= whole.size(); pos++) {
    for (size_t len = 0; pos + len <= whole.size(); len++) {
      std::string got(len, '?');
      v.Read(pos, got.data(), len);
      EXPECT_EQ(got, whole.substr(pos, len)) << pos << "+" << len;
    }
    // The longest overrun is 16 bytes, from position 0: 15 - 0 + 1. At position 15 even one byte
    // is too many.
    char past[16];
    EXPECT_THROW(v.Read(pos, past, whole.size() - pos + 1), ZipError) << pos;
  }
}

// DOS times are local times: every one of three days around each change of clocks, in zones that
// move by an hour, by half an hour, (Lord Howe) by half an hour at 2:00 and (St John's until 2011)
// at a minute past midnight, reads as mktime has it.
TEST(ZipLibrary, DosTimesReadAsLocalTimeAcrossChangesOfClocks) {
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  struct Case {
    const char* zone;
    int year, month, day;  // the day before a change
  };
  for (const Case& c : {Case{"Europe/Berlin", 2021, 3, 27}, Case{"Europe/Berlin", 2021, 10, 30},
                        Case{"America/St_Johns", 2022, 11, 5}, Case{"America/St_Johns", 2006, 4, 1},
                        Case{"America/St_Johns", 2006, 10, 28}, Case{"Australia/Lord_Howe", 2023, 4, 1},
                        Case{"Australia/Lord_Howe", 2023, 10, 1}, Case{"UTC", 2020, 2, 28}}) {
    setenv("TZ", c.zone, 1);
    tzset();
    // Made anew after tzset, so nothing it may remember from the zone before can count.
    DosTimeReader fromDos;
    int mismatches = 0;
    for (int day = c.day; day < c.day + 3; day++)
      for (int seconds = 0; seconds < 86400; seconds += 2) {
        struct tm tm {};
        tm.tm_year = c.year - 1900, tm.tm_mon = c.month - 1, tm.tm_mday = day;
        tm.tm_hour = seconds / 3600, tm.tm_min = seconds / 60 % 60, tm.tm_sec = seconds % 60;
        tm.tm_isdst = -1;
        time_t want = mktime(&tm);
        // mktime normalises the date it is given: 30 February 2020 becomes 1 March, so the month
        // no longer agrees and the day is passed over.
        if (tm.tm_mon != c.month - 1) continue;  // the month has fewer days
        // Hours start at bit 11, minutes at bit 5, and the two-second steps are below: 13:37:42 is
        // 13 << 11 | 37 << 5 | 21, or 27829.
        uint16_t time = uint16_t((seconds / 3600) << 11 | (seconds / 60 % 60) << 5 | (seconds % 60) / 2);
        uint16_t date = uint16_t((c.year - 1980) << 9 | c.month << 5 | day);
        // Counted rather than expected one by one, as a broken zone could fail up to 129600 times.
        if (fromDos(time, date) != want) mismatches++;
      }
    EXPECT_EQ(mismatches, 0) << c.zone << " " << c.year << "-" << c.month << "-" << c.day;
  }
  // A TZ that was unset has to become unset again, since an empty value can mean another zone.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}
