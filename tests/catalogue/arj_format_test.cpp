/*
 * Tests the ARJ header reader on archives that the arj program makes in the fixture's private
 * directory. Each test creates files, runs arj, loads the archive as bytes and sends them through
 * Walk, which follows the headers from offset 0 and reports why it stopped. What it finds is
 * compared with arj's own listing, with the raw bytes at the reported offsets, or with the result
 * expected after bytes were patched or inserted. The patches rely on the position of fields within
 * a header, so they first check that they have found the right place.
 */
#include "kx52/catalogue/arj_format.h"

#include <functional>
#include <map>

#include "tests/catalogue/arj_fixture.h"

namespace {

using namespace arjtest;
using Bytes = std::vector<unsigned char>;

// The room given for one basic header. The tests use it from both sides: a basic header of 5001
// bytes must be refused, while an extended header of 6000 must still be skipped.
constexpr size_t kBlock = 5000;

// Every header from the start to the end marker or the first failure, and how the walk ended.
std::vector<ArjHeader> Walk(const Bytes& bytes, ArjRead& ended) {
  const ByteSource source = MemorySource({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // One block serves every header and is gone when Walk returns, so the headers handed back must
  // not point into it.
  std::vector<BYTE> block(kBlock);
  std::vector<ArjHeader> headers;
  int64_t at = 0;
  for (;;) {
    ArjHeader header;
    ended = ReadArjHeader(source, at, block.data(), block.size(), header);
    if (ended != ArjRead::Header) return headers;
    // The loop has no limit of its own: it relies on nextOffset moving forward with each header,
    // past that member's data.
    at = header.nextOffset;
    headers.push_back(header);
  }
}

class ArjFormat : public ArjTest {};

TEST_F(ArjFormat, MembersAndTimesMatchArjListingForUnixAndDosStamps) {
  // The times lie near the ends of the day and at half past noon: an error of one hour would move
  // 00:30 or 23:59 to another date, and a mix-up of 12-hour times would show at 00:30 and 12:30.
  File("early.txt", "half past midnight\n", "2024-03-05 00:30");
  File("docs/noon.dat", std::string(3000, 'n'), "2019-11-30 12:30");
  File("docs/deep/late.txt", "evening", "2001-01-02 23:59");
  // An empty mode keeps arj's Unix stamps; -2d makes a DOS archive, whose times are stored in
  // another form. Both must read back as the same listing.
  for (const char* mode : {"", "-2d"}) {
    SCOPED_TRACE(mode);
    const fs::path archive = Archive(std::string("t") + mode + ".arj");
    Arj(std::string("a -r ") + mode + " '" + archive.string() + "' '*'");
    const std::vector<Listed> listed = ArjListing(archive);
    ASSERT_EQ(listed.size(), 3u);

    ArjRead ended;
    const std::vector<ArjHeader> headers = Walk(ReadBytes(archive), ended);
    EXPECT_EQ(ended, ArjRead::End);
    // The extra header is the archive's main header at index 0, which arj's listing leaves out;
    // member i is therefore headers[i + 1].
    ASSERT_EQ(headers.size(), listed.size() + 1);
    EXPECT_EQ(headers[0].fileType, ARJ_MAIN);
    EXPECT_EQ(headers[0].name, archive.filename().string());
    EXPECT_EQ(headers[0].hostOs == ARJ_HOST_UNIX, *mode == 0);
    for (size_t i = 0; i < listed.size(); ++i) {
      const ArjHeader& h = headers[i + 1];
      const Listed& l = listed[i];
      EXPECT_EQ(h.name, l.name);
      EXPECT_LE(h.fileType, ARJ_TEXT);
      EXPECT_EQ(long(h.originalSize), l.original);
      EXPECT_EQ(long(h.compressedSize), l.compressed);
      const ArjTime t = ArjHeaderTime(h);
      EXPECT_EQ(t.year % 100, l.year) << h.name;
      // arj prints two digits of the year, so the century is checked apart: 24 must be 2024 and
      // not 1924. Values from 80 up stand for the 1900s, as DOS dates begin in 1980.
      EXPECT_EQ(t.year >= 2000, l.year < 80) << h.name;
      EXPECT_EQ(t.month, l.month) << h.name;
      EXPECT_EQ(t.day, l.day) << h.name;
      EXPECT_EQ(t.hour, l.hour) << h.name;
      EXPECT_EQ(t.minute, l.minute) << h.name;
    }
  }
}

TEST_F(ArjFormat, CommentsDirectoriesAndNamePositions) {
  const fs::path archive = CommentedArchive("Archive title\r\nsecond line\r\n", "about this member\n");

  const Bytes bytes = ReadBytes(archive);
  ArjRead ended;
  const std::vector<ArjHeader> headers = Walk(bytes, ended);
  ASSERT_EQ(ended, ArjRead::End);
  std::map<std::string, ArjHeader> byName;
  for (const ArjHeader& h : headers) byName[h.name] = h;
  // byName[...] would insert a blank header for a missing name, and a check for an empty comment
  // would then pass for no reason. These counts rule that out for the three names.
  ASSERT_EQ(byName.count("box"), 1u);
  ASSERT_EQ(byName.count("box/inner.txt"), 1u);
  ASSERT_EQ(byName.count("note"), 1u);

  EXPECT_EQ(headers[0].comment, "Archive title\r\nsecond line\r\n");
  EXPECT_EQ(byName["box"].fileType, ARJ_DIRECTORY);
  EXPECT_EQ(byName["box"].comment, "");
  EXPECT_EQ(byName["note"].fileType, ARJ_DIRECTORY);
  EXPECT_EQ(byName["note"].comment, "about this member\n");
  EXPECT_EQ(byName["noted.txt"].comment, "about this member\n");
  EXPECT_EQ(byName["plain.txt"].comment, "");
  EXPECT_EQ(byName["box/inner.txt"].comment, "");
  for (const ArjHeader& h : headers) {
    // The stored name, its terminator and the comment lie at nameOffset in the file.
    ASSERT_LE(h.nameOffset + h.name.size() + 1 + h.comment.size(), bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + h.nameOffset, bytes.begin() + h.nameOffset + h.name.size()), h.name);
    // For the name "box" at offset n, the letters take n to n+2, the zero byte is at n+3 and the
    // comment starts at n+4.
    EXPECT_EQ(bytes[h.nameOffset + h.name.size()], 0);
    EXPECT_EQ(std::string(bytes.begin() + h.nameOffset + h.name.size() + 1,
                          bytes.begin() + h.nameOffset + h.name.size() + 1 + h.comment.size()),
              h.comment);
  }
}

TEST_F(ArjFormat, EachVolumeOfASetWalksToItsEnd) {
  std::string data(120000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 7919u) >> 5);
  File("big.bin", data);
  const fs::path archive = Archive("vol.arj");
  // -m0 stores the data without packing it, so 120000 bytes cannot fit in fewer than three volumes
  // of 40K.
  Arj("a -m0 -v40K '" + archive.string() + "' big.bin");
  std::vector<fs::path> volumes{archive};
  // The volumes after vol.arj are vol.a01, vol.a02 and so on; the loop stops at the first one that
  // does not exist.
  for (char n = '1'; fs::exists(Archive(std::string("vol.a0") + n)); ++n) volumes.push_back(Archive(std::string("vol.a0") + n));
  EXPECT_GE(volumes.size(), 3u);
  long total = 0;
  for (size_t v = 0; v < volumes.size(); ++v) {
    SCOPED_TRACE(volumes[v].string());
    const std::vector<Listed> listed = ArjListing(volumes[v]);
    ArjRead ended;
    const std::vector<ArjHeader> headers = Walk(ReadBytes(volumes[v]), ended);
    EXPECT_EQ(ended, ArjRead::End);
    ASSERT_EQ(headers.size(), 2u);
    ASSERT_EQ(listed.size(), 1u);
    const ArjHeader& part = headers[1];
    EXPECT_EQ(part.name, "big.bin");
    EXPECT_EQ(long(part.compressedSize), listed[0].compressed);
    // EXTFILE marks a part continued from the volume before, VOLUME one that goes on in the next.
    // In a set of three, the first has only VOLUME, the second both and the last only EXTFILE.
    EXPECT_EQ((part.flags & ARJ_FLAG_EXTFILE) != 0, v > 0);
    EXPECT_EQ((part.flags & ARJ_FLAG_VOLUME) != 0, v + 1 < volumes.size());
    // Each part's originalSize covers just the bytes in that volume, so the parts must add up to
    // the whole file.
    total += part.originalSize;
  }
  EXPECT_EQ(total, long(data.size()));
}

// Little-endian patches of an archive made by arj, and how reading it must end.
TEST_F(ArjFormat, DamagedArchivesEndTheWalkWithoutReadingPastTheirBytes) {
  File("one.txt", std::string(500, 'a'));
  File("two.txt", "second member");
  const fs::path archive = Archive("d.arj");
  Arj("a -m0 '" + archive.string() + "' one.txt two.txt");
  const Bytes good = ReadBytes(archive);
  // The name starts 50 bytes into the header: 4 for the id and the basic header's size, then 46
  // for the fixed first header. The two asserts on the id bytes stop the test if arj ever writes
  // another layout.
  const size_t second = Find(good, "two.txt") - 50;  // the second member's header starts here
  ASSERT_EQ(good[second], 0x60);
  ASSERT_EQ(good[second + 1], 0xEA);
  const size_t firstMember = Find(good, "one.txt") - 50;
  // Low byte first: put16 turns 5001, or 0x1389, into 89 13, and put32 writes the low half before
  // the high one.
  auto put16 = [](Bytes& b, size_t at, unsigned v) { b[at] = BYTE(v), b[at + 1] = BYTE(v >> 8); };
  auto put32 = [&](Bytes& b, size_t at, unsigned v) { put16(b, at, v), put16(b, at + 2, v >> 16); };

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    ArjRead ended;
    // Counts the main header too: damage to the second member leaves 2, the main header and
    // one.txt. Cutting off just the end marker leaves 3.
    size_t headersRead;
  };
  // The patches do not renew the header's stored CRC, so the expected results are those of the
  // size and bounds checks.
  const std::vector<Case> cases = {
      {"cut inside the main header", [](Bytes& b) { b.resize(20); }, ArjRead::Truncated, 0},
      {"cut inside the first member's data", [&](Bytes& b) { b.resize(second - 100); }, ArjRead::Truncated, 1},
      {"cut before the end marker", [](Bytes& b) { Cut(b, 4); }, ArjRead::Truncated, 3},
      {"cut inside the end marker", [](Bytes& b) { Cut(b, 1); }, ArjRead::Truncated, 3},
      {"corrupted header id in the middle", [&](Bytes& b) { b[second + 1] = 0xEB; }, ArjRead::BadId, 2},
      {"basic header larger than the block", [&](Bytes& b) { put16(b, second + 2, kBlock + 1); }, ArjRead::Damaged, 2},
      {"basic header smaller than its fixed part", [&](Bytes& b) { put16(b, second + 2, 12); }, ArjRead::Damaged, 2},
      {"first header size beyond the basic header", [&](Bytes& b) { b[second + 4] = 0xF0; }, ArjRead::Damaged, 2},
      {"name without its terminator",
       [&](Bytes& b) {
         // Overwrites the zero after the seven letters of the name and the one that ends the empty
         // comment, so no terminator is left in the basic header.
         const size_t name = Find(b, "two.txt");
         b[name + 7] = 'x', b[name + 8] = 'y';
       },
       ArjRead::Damaged, 2},
      {"compressed size past the end of the file", [&](Bytes& b) { put32(b, second + 16, 0xFFFFFFF0u); },
       ArjRead::Truncated, 2},
      {"extended header past the end of the file",
       [&](Bytes& b) {
         // Past the id and size (4 bytes), the basic header and its CRC (4 bytes) lies the size of
         // the first extended header. A size of 65535 there reaches far beyond this small file.
         const size_t basic = b[firstMember + 2] | b[firstMember + 3] << 8;
         put16(b, firstMember + 4 + basic + 4, 0xFFFF);
       },
       ArjRead::Truncated, 1},
      {"not an archive at all", [](Bytes& b) { b.assign({'P', 'K', 3, 4, 0, 0, 0, 0}); }, ArjRead::BadId, 0},
      {"empty file", [](Bytes& b) { b.clear(); }, ArjRead::Truncated, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so the offsets found in the good archive hold for all of
    // them.
    Bytes bytes = good;
    c.damage(bytes);
    ArjRead ended;
    const std::vector<ArjHeader> headers = Walk(bytes, ended);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(headers.size(), c.headersRead);
    // Even in a damaged archive, a header that was accepted must not send the walk beyond the
    // bytes.
    for (const ArjHeader& h : headers) EXPECT_LE(size_t(h.nextOffset), bytes.size());
  }
}

TEST_F(ArjFormat, ExtendedHeadersOfAnySizeAreSkipped) {
  File("one.txt", "first");
  File("two.txt", "second");
  const fs::path archive = Archive("x.arj");
  Arj("a -m0 '" + archive.string() + "' one.txt two.txt");
  const Bytes made = ReadBytes(archive);
  const size_t member = Find(made, "one.txt") - 50;
  const size_t sizeAt = member + 4 + (made[member + 2] | made[member + 3] << 8) + 4;
  // arj wrote no extended header here, just the zero size that ends the chain. The new one is
  // inserted before that zero, which then ends the chain after it.
  ASSERT_EQ(made[sizeAt], 0);
  ASSERT_EQ(made[sizeAt + 1], 0);
  // The smallest size, a small one, one larger than the block and the largest that 16 bits can
  // hold.
  for (unsigned size : {1u, 10u, unsigned(kBlock) + 1000, 65535u}) {
    SCOPED_TRACE(size);
    // size, that many bytes (header ids among them, which must not be taken for headers), a CRC.
    Bytes extended{BYTE(size), BYTE(size >> 8)};
    // The four extra bytes stand where the CRC goes; they are filled with the same pattern and are
    // not a true checksum.
    for (unsigned i = 0; i < size + 4; ++i) extended.push_back(i % 2 ? 0xEA : 0x60);
    Bytes bytes = made;
    bytes.insert(bytes.begin() + sizeAt, extended.begin(), extended.end());
    ArjRead ended;
    const std::vector<ArjHeader> headers = Walk(bytes, ended);
    EXPECT_EQ(ended, ArjRead::End);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[1].name, "one.txt");
    // The last 2 is the zero size that closes the chain. For a size of 10 the inserted part is 2 +
    // 10 + 4 = 16 bytes, so the data begins 18 bytes after sizeAt.
    EXPECT_EQ(headers[1].dataOffset, int64_t(sizeAt + extended.size() + 2));
    // Stored with -m0, the data is the file's own text, so a wrong offset at either end would show
    // here.
    EXPECT_EQ(std::string(bytes.begin() + headers[1].dataOffset, bytes.begin() + headers[1].nextOffset), "first");
    EXPECT_EQ(headers[2].name, "two.txt");
  }
}

}  // namespace
