/*
 * Exercises the private and win.ini profile calls against real files in a scratch folder. Most
 * tests start from one hand-written text that the fixture puts on disk, call the API with the
 * file's DOS path, then compare either what is read back or the file's exact bytes. Get and List
 * wrap the reading call, for one value and for lists of names. Reading is covered first, then
 * writes that must leave the rest of the file alone, damaged input, refused or failed writes, and
 * the settings directory.
 */
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The oddities are test input: blanks round names and values, quotes, a line with no equals sign,
// an empty value, a number with a tail, and one key in two spellings. Expected texts and lengths
// further down depend on these exact bytes.
const char kHandWritten[] =
    "; written by hand\n"
    "[Defaults]\n"
    "  Working Directory =  C:\\WORK  \n"
    "Target=\"D:\\OUT\"\n"
    "; a comment inside\n"
    "odd line without equals\n"
    "Empty=\n"
    "Count = 42x\n"
    "Negative=-7\n"
    "\n"
    "[ switches ]\n"
    "Toolbar=On\n"
    "toolbar=Second\n"
    "\n";

std::string Get(const char* section, const char* key, const char* def, const std::string& file, int size = 256) {
  // The buffer is filled with '#' and the result is cut by the returned count, not at the
  // terminator, so a count that is too large shows up as stray characters in the comparison.
  std::vector<char> buf(static_cast<size_t>(size) + 1, '#');
  int n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::vector<std::string> List(const char* section, const std::string& file, int size, int* result) {
  std::vector<char> buf(static_cast<size_t>(size), '#');
  *result = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file.c_str());
  std::vector<std::string> names;
  // The names lie end to end, each closed by a zero, with an empty one marking the end. The step
  // uses the name just added, and an empty list stops before the first.
  for (const char* p = buf.data(); *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

// host_ and dos_ name the same file: tests read and write its bytes through the first and hand the
// second to the API.
class Profile : public KxScratch {
 protected:
  void SetUp() override {
    KxScratch::SetUp();
    host_ = root_ / "Kx52.Ini";
    Write(host_, kHandWritten);
    dos_ = HostPathToDos(host_.string());
  }
  fs::path host_;
  std::string dos_;
};

TEST_F(Profile, ReadsValuesAsTheRulesSay) {
  struct Case {
    const char *section, *key, *def, *want;
  } cases[] = {
      {"defaults", "WORKING DIRECTORY", "x", "C:\\WORK"},  // case-blind, trimmed
      {"Defaults", "Target", "", "D:\\OUT"},                // quotes dropped
      {"Defaults", "Empty", "def", ""},                     // present but empty
      {"Defaults", "Missing", "  fallback  ", "  fallback"},  // default keeps leading blanks only
      {"Defaults", "Missing", nullptr, ""},
      {"Nowhere", "Toolbar", "d", "d"},
      {"SWITCHES", "toolbar", "", "On"},                    // first of two spellings wins
      {"Defaults", "odd line without equals", "d", "d"},
      {" Defaults ", " Target ", "", "D:\\OUT"},          // outer blanks of the names do not count
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key, c.def, dos_), c.want) << c.section << "/" << c.key;
  // A size of 4 leaves room for three characters and the terminator, so C:\WORK is cut to C:\.
  EXPECT_EQ(Get("Defaults", "Working Directory", "", dos_, 4), "C:\\");
}

TEST_F(Profile, ReadsIntegers) {
  // Digits are read up to the first other character, so 42x gives 42 and the path in Target gives
  // 0. The default serves a missing key and also an empty value.
  struct Case {
    const char* key;
    int def;
    int want;
  } cases[] = {{"Count", 5, 42}, {"Negative", 5, -7}, {"Target", 5, 0}, {"Empty", 5, 5}, {"Missing", 9, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Defaults", c.key, c.def, dos_.c_str())), c.want) << c.key;
}

TEST_F(Profile, NullSectionAndNullKeyListNames) {
  int n = 0;
  EXPECT_EQ(List(nullptr, dos_, 256, &n), (std::vector<std::string>{"Defaults", "switches"}));
  // Eight letters and a zero for each of the two names: 9 + 9 = 18. The extra zero that closes the
  // list is not counted.
  EXPECT_EQ(n, 18);
  EXPECT_EQ(List("defaults", dos_, 256, &n),
            (std::vector<std::string>{"Working Directory", "Target", "Empty", "Count", "Negative"}));
  // A list cut short ends in two zeros and reports size - 2.
  EXPECT_EQ(List(nullptr, dos_, 12, &n), (std::vector<std::string>{"Defaults", "s"}));
  // "Defaults", its zero and the "s" make 10, and the two closing zeros fill the 12.
  EXPECT_EQ(n, 10);
  EXPECT_EQ(List("Absent", dos_, 32, &n), std::vector<std::string>{});
  EXPECT_EQ(n, 0);
}

TEST_F(Profile, WritesKeepCommentsUnknownLinesAndSpellings) {
  // The file's own spelling of the key survives, but the blanks round the rewritten line do not.
  ASSERT_TRUE(WritePrivateProfileString("DEFAULTS", "working directory", "C:\\NEW", dos_.c_str()));
  // A new key goes after the section's last key and before the blank line that follows it.
  ASSERT_TRUE(WritePrivateProfileString("defaults", "Added", "1", dos_.c_str()));
  // A null value deletes the key. Only the first of the two spellings goes, so toolbar=Second
  // stays in the text expected below.
  ASSERT_TRUE(WritePrivateProfileString("Switches", "Toolbar", nullptr, dos_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Window1", "Archive", "c:\\a.zip", dos_.c_str()));
  EXPECT_EQ(Read(host_),
            "; written by hand\n"
            "[Defaults]\n"
            "Working Directory=C:\\NEW\n"
            "Target=\"D:\\OUT\"\n"
            "; a comment inside\n"
            "odd line without equals\n"
            "Empty=\n"
            "Count = 42x\n"
            "Negative=-7\n"
            "Added=1\n"
            "\n"
            "[ switches ]\n"
            "toolbar=Second\n"
            "\n"
            "[Window1]\n"
            "Archive=c:\\a.zip\n");
  // A null key deletes the whole section, with its comment and the line that has no equals sign,
  // so the next header follows the opening comment directly.
  ASSERT_TRUE(WritePrivateProfileString("DEFAULTS", nullptr, nullptr, dos_.c_str()));
  EXPECT_EQ(Get("Defaults", "Target", "gone", dos_), "gone");
  EXPECT_EQ(Read(host_).rfind("; written by hand\n[ switches ]\n", 0), 0u) << Read(host_);
  // Deleting what is not there succeeds and changes nothing.
  std::string before = Read(host_);
  EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, dos_.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("Window1", "Nothing", nullptr, dos_.c_str()));
  EXPECT_EQ(Read(host_), before);
}

TEST_F(Profile, DamagedLinesReadTheSameBeforeAndAfterAWrite) {
  // Every key of every listed section, as read back through the names the listing gives.
  auto everything = [&] {
    // Each entry is section/key=value. A name that is listed but cannot be found again would show
    // up as (none).
    std::vector<std::string> out;
    int n = 0;
    for (const std::string& section : List(nullptr, dos_, 4096, &n))
      for (const std::string& key : List(section.c_str(), dos_, 4096, &n))
        out.push_back(section + "/" + key + "=" + Get(section.c_str(), key.c_str(), "(none)", dos_));
    return out;
  };
  // The s suffix keeps the NULs inside a text, which a plain literal would lose. In the NUL case
  // the line j\0=2 ends before its equals sign, so section B has no key to list.
  struct Case {
    std::string text;
    std::vector<std::string> want;  // empty: only the file's own reading before the write counts
  } cases[] = {
      // Carriage returns beyond the one of a line end.
      {"[S]\nk=v\r\r\n[T]\r\r\nj=w\n", {"S/k=v", "T/j=w"}},
      {"[S]\r\nk=v\r\r\n", {"S/k=v"}},
      // A NUL inside a section line and a key line: names and values end there.
      {"[A\0x]\nk=1\0z\n[B]\nj\0=2\n"s, {"A/k=1"}},
      // A fuzzer's find: both at once.
      {"\x5b\x09\x5b\x09\x00\x8a\x0a\x5b\x5b\x0d\x0d\x0a\x5b\x0d\x0a\x5b\x02\x5b\x00\x05\x0a\x5b\x5b"s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    Write(host_, c.text);
    std::vector<std::string> before = everything();
    if (!c.want.empty()) {
      EXPECT_EQ(before, c.want);
    }
    int n = 0;
    std::vector<std::string> sections = List(nullptr, dos_, 4096, &n);
    ASSERT_FALSE(sections.empty());
    ASSERT_TRUE(WritePrivateProfileString(sections[0].c_str(), "Added", "1", dos_.c_str()));
    EXPECT_EQ(Get(sections[0].c_str(), "Added", "", dos_), "1");
    std::vector<std::string> after = everything();
    // With the added entry taken out, the two readings must match in content and order, so the
    // write may not change how any damaged line is understood.
    after.erase(std::remove(after.begin(), after.end(), sections[0] + "/Added=1"), after.end());
    EXPECT_EQ(after, before);
  }
}

TEST_F(Profile, RefusesTextThatWouldChangeTheFileStructure) {
  struct Case {
    // Each case would be read back as something else: a line break starts a new line, a ] ends the
    // section name early, and key k=x with value v would read as k holding x=v. An empty or null
    // section names no place to write.
    const char *section, *key, *value;
  } cases[] = {{"A", "k", "one\n[Evil]"}, {"A\r\nB", "k", "v"}, {"A", "k\nx", "v"}, {"A]", "k", "v"},
               {"A", "k=x", "v"},         {"", "k", "v"},        {nullptr, "k", "v"}};
  for (const Case& c : cases)
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, dos_.c_str())) << (c.section ? c.section : "null");
  EXPECT_EQ(Read(host_), kHandWritten);
}

TEST_F(Profile, KeepsLineEndingsPermissionsAndLinks) {
  fs::path real = root_ / "real.ini";
  Write(real, "[A]\r\nx=1\r\n");
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, root_ / "link.ini");
  std::string link = HostPathToDos((root_ / "link.ini").string());
  ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", link.c_str()));
  EXPECT_TRUE(fs::is_symlink(root_ / "link.ini"));
  // The added line takes the file's own \r\n, and it lands in the real file although the write
  // went through the link.
  EXPECT_EQ(Read(real), "[A]\r\nx=1\r\ny=2\r\n");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A directory iterator equal to the end iterator means the folder is empty, so the write left no
  // file in the settings directory.
  EXPECT_EQ(fs::directory_iterator(root_ / "windir") == fs::directory_iterator(), true);
}

TEST_F(Profile, AFailedWriteReportsFailureAndLosesNothing) {
  // A directory that cannot take the temporary file: a plain file stands where it should be.
  Write(root_ / "notadir", "x");
  std::string blocked = HostPathToDos((root_ / "notadir" / "a.ini").string());
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", blocked.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "Q:\\NO\\SUCH.INI"));
  EXPECT_EQ(Get("A", "x", "none", blocked), "none");
  fs::path dir = root_ / "locked";
  Write(dir / "a.ini", "[A]\nx=1\n");
  // The folder can be listed and entered, but no file can be created in it. The superuser is not
  // held by these bits, hence the early return below.
  chmod(dir.c_str(), 0500);
  if (access(dir.c_str(), W_OK) == 0) return;  // permissions do not bind this user
  std::string dos = HostPathToDos((dir / "a.ini").string());
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", dos.c_str()));
  EXPECT_EQ(Read(dir / "a.ini"), "[A]\nx=1\n");
}

TEST_F(Profile, WinIniLivesInTheSettingsDirectoryUnderItsOwnSpelling) {
  Write(windir_ / "win.ini", "[Extensions]\nzip=kx52.exe ^.zip\n");
  char buf[64];
  EXPECT_EQ(GetProfileString("EXTENSIONS", "ZIP", "", buf, sizeof buf), 14);
  EXPECT_STREQ(buf, "kx52.exe ^.zip");
  ASSERT_TRUE(WriteProfileString("windows", "device", "PDF,kxpdf,FILE:"));
  // The value starts with a letter, so it counts as 0. The default 3 is for a missing key.
  EXPECT_EQ(GetProfileInt("Extensions", "zip", 3), 0u);
  // The write above has to find the existing lower-case file and not create a second one beside
  // it.
  EXPECT_FALSE(fs::exists(windir_ / "WIN.INI"));
  EXPECT_NE(Read(windir_ / "win.ini").find("[windows]\ndevice=PDF,kxpdf,FILE:\n"), std::string::npos);
  // A bare file name means the settings directory too.
  ASSERT_TRUE(WritePrivateProfileString("Addons", "Kestrix Extension", "C:\\X\\KX52FM.DLL", "winfile.ini"));
  EXPECT_EQ(Read(windir_ / "winfile.ini"), "[Addons]\nKestrix Extension=C:\\X\\KX52FM.DLL\n");
}

}  // namespace
