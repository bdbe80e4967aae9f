/*
 * Exercises the 16-bit style file calls on a DOS drive mapped to a scratch tree, and the
 * conversion between OEM text and UTF-8. The file tests open by DOS path, in any case, and then
 * look at the host file to see what really happened. Handles have to be closed within each case,
 * since an open one still restricts the next open through its share mode. The conversion tests
 * need no files.
 */
#include <string>

#include "platform/dos.h"
#include "platform/kernel.h"
#include "tests/platform/kx_scratch.h"

namespace fs = std::filesystem;

namespace {

class KernelFiles : public KxDosTree {};

TEST_F(KernelFiles, ShareModesBetweenOpenFiles) {
  // Sharing is checked both ways: the second open must respect what the first denies, and must not
  // deny what the first already does. So a writer that denies nothing still makes a later read
  // with OF_SHARE_DENY_WRITE fail.
  struct Case {
    UINT first, second;
    bool allowed;
  } cases[] = {
      {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_EXCLUSIVE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
      {OF_WRITE | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_CREATE | OF_READWRITE, false},
  };
  for (const Case& c : cases) {
    HFILE a = _lopen("T:\\MIXED\\DATA.ZIP", static_cast<int>(c.first));
    ASSERT_NE(a, HFILE_ERROR);
    OFSTRUCT of{};
    // Spelled in another case on purpose: the share check has to recognise one file under both
    // names.
    HFILE b = OpenFile("t:\\mixed\\data.zip", &of, c.second);
    EXPECT_EQ(b != HFILE_ERROR, c.allowed) << std::hex << c.first << " then " << c.second;
    if (b != HFILE_ERROR) {
      _lclose(b);
    } else {
      // 32 is the DOS code for a sharing violation.
      EXPECT_EQ(of.nErrCode, 32u);
    }
    _lclose(a);
  }
  EXPECT_EQ(Read(tree_ / "Mixed" / "Data.ZIP"), "zipdata");  // a refused create empties nothing
}

// The codes are those of DOS: 2 for a missing file, 3 for a missing directory or a path that
// climbs above the drive's root, 5 for opening a directory as a file.
TEST_F(KernelFiles, ExistParseDeleteAndErrorCodes) {
  OFSTRUCT of{};
  EXPECT_NE(OpenFile("T:\\MIXED\\NOEXT", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(std::string(of.szPathName), "T:\\Mixed\\NoExt");
  EXPECT_EQ(OpenFile("T:\\MIXED\\MISSING", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 2u);
  EXPECT_EQ(OpenFile("T:\\NOWHERE\\X", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 3u);
  EXPECT_EQ(OpenFile("T:\\..\\X", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 3u);
  EXPECT_EQ(OpenFile("T:\\MIXED\\SUBDIR", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 5u);
  // OF_PARSE opens nothing and returns 0. It only fills in the full path, with the existing
  // directory spelled as on disk and the new name as given.
  EXPECT_EQ(OpenFile("T:\\mixed\\Not Yet.txt", &of, OF_PARSE), 0);
  EXPECT_EQ(std::string(of.szPathName), "T:\\Mixed\\Not Yet.txt");
  EXPECT_FALSE(fs::exists(tree_ / "Mixed" / "Not Yet.txt"));
  EXPECT_NE(OpenFile("T:\\MIXED\\NOEXT", &of, OF_DELETE), HFILE_ERROR);
  EXPECT_FALSE(fs::exists(tree_ / "Mixed" / "NoExt"));
  // A bare name is looked for along the search path, the Windows directory among it.
  Write(windir_ / "Extra.Dat", "x");
  EXPECT_NE(OpenFile("EXTRA.DAT", &of, OF_EXIST | OF_SEARCH), HFILE_ERROR);
  std::string host;
  ASSERT_TRUE(DosPathToHost(of.szPathName, host));
  EXPECT_EQ(host, (windir_ / "Extra.Dat").string());
  // OF_REOPEN opens what the structure names.
  HFILE h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  // This is a real open handle, unlike the results of OF_EXIST and OF_DELETE above, so it has to
  // be closed.
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
}

TEST_F(KernelFiles, ReadWriteSeekAndTruncate) {
  HFILE h = _lcreat("T:\\MIXED\\Out.Bin", 0);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "0123456789", 10), 10u);
  // Origin 2 counts from the end and 1 from the current position, so the position goes to 10 and
  // then to 10 - 4 = 6.
  EXPECT_EQ(_llseek(h, 0, 2), 10);
  EXPECT_EQ(_llseek(h, -4, 1), 6);
  EXPECT_EQ(_lwrite(h, "", 0), 0u);  // cuts the file here
  EXPECT_EQ(_llseek(h, 2, 0), 2);
  char buf[16] = {};
  // The file now ends at 6 and reading starts at 2, so only 6 - 2 = 4 of the 16 bytes asked for
  // arrive.
  EXPECT_EQ(_lread(h, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "2345");
  // 7 is no valid origin, so the seek fails.
  EXPECT_EQ(_llseek(h, 0, 7), -1);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
  EXPECT_EQ(_lread(h, buf, 1), static_cast<UINT>(-1));
  EXPECT_EQ(Read(tree_ / "Mixed" / "Out.Bin"), "012345");
  HFILE ro = _lopen("T:\\MIXED\\OUT.BIN", OF_READ);
  EXPECT_EQ(_lwrite(ro, "x", 1), static_cast<UINT>(-1));
  _lclose(ro);
  // Attribute 1 makes the new file read-only.
  h = _lcreat("T:\\MIXED\\Locked.Txt", _A_RDONLY);
  ASSERT_NE(h, HFILE_ERROR);
  // The read-only attribute binds later opens; the handle from the creating call can still write.
  EXPECT_EQ(_lwrite(h, "ok", 2), 2u);
  _lclose(h);
  unsigned attributes = 0;
  ASSERT_EQ(_dos_getfileattr("T:\\MIXED\\LOCKED.TXT", &attributes), 0u);
  EXPECT_TRUE(attributes & _A_RDONLY);
}

TEST(Oem, CodePage437AgainstTheTable) {
  struct Case {
    unsigned char oem;
    const char* utf8;
  } cases[] = {{0x41, "A"}, {0x80, "\xC3\x87"}, {0x81, "\xC3\xBC"}, {0x9E, "\xE2\x82\xA7"}, {0xB0, "\xE2\x96\x91"},
               {0xE1, "\xC3\x9F"}, {0xE3, "\xCF\x80"}, {0xFE, "\xE2\x96\xA0"}, {0xFF, "\xC2\xA0"}};
  for (const Case& c : cases) {
    std::string oem(1, static_cast<char>(c.oem));
    EXPECT_EQ(KxOemToUtf8(oem), c.utf8) << int(c.oem);
    EXPECT_EQ(KxUtf8ToOem(c.utf8), oem) << int(c.oem);
  }
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // The round trip over bytes 1 to 255 shows that no two of them share a character.
  EXPECT_EQ(KxUtf8ToOem(KxOemToUtf8(all)), all);
  // A character without an OEM equivalent gives one question mark, however many bytes it had: the
  // first here has three.
  EXPECT_EQ(KxUtf8ToOem("\xE2\x82\xAC and \xFF"), "? and ?");  // no euro sign, and a stray byte
}

TEST(Oem, BuffersAreNeverOverrunNorCharactersCut) {
  char buf[6];
  // Two letters take 4 bytes and the null a fifth; a third letter would need 7 in all. The result
  // counts bytes without the null.
  EXPECT_EQ(OemToAnsi("\x80\x80\x80", buf, sizeof buf), 4);  // three 2-byte letters do not fit in five
  EXPECT_STREQ(buf, "\xC3\x87\xC3\x87");
  char same[16] = "\x9A\x61";
  // Source and target are one buffer and the text grows from 2 bytes to 3, so the source must not
  // be overwritten before it has been read.
  EXPECT_EQ(OemToAnsi(same, same, sizeof same), 3);
  EXPECT_STREQ(same, "\xC3\x9C" "a");
  EXPECT_EQ(AnsiToOem(same, same, sizeof same), 2);
  EXPECT_STREQ(same, "\x9A\x61");
}

}  // namespace
