/*
 * Reads archives made by the real arj program and compares what the reader hands to its sink with
 * arj's own listing. A test builds files in the fixture's source directory, packs them, then calls
 * Read, which runs the reader on a sink that stores every call in a Recorded. Rows, totals,
 * reports and clears are then checked from that record. Tests for rare or broken input patch bytes
 * of a good archive at offsets found by searching for a member's name.
 */
#include "kx52/catalogue/arj_reader.h"

#include <numeric>

#include "kx52/catalogue/arj_format.h"
#include "kx52/core/file_mask.h"
#include "platform/dos.h"
#include "tests/catalogue/arj_fixture.h"

namespace {

using namespace arjtest;

// Everything a read hands to its sink.
struct Recorded {
  std::vector<std::string> rows;  // list items, or listing lines
  int cleared = 0;
  std::string infoFirst, infoSecond;
  bool totalsSet = false;
  CatalogueTotals totals;
  int zeroed = 0;
  std::vector<std::pair<int, std::string>> reports;
  std::vector<unsigned> icons;
};

// The callbacks hold r by reference, so the Recorded must outlive the sink. Rows for a list and
// lines for a listing go to the same vector, which lets a test compare the two kinds item by item;
// insertFirstRow keeps its place at the front.
CatalogueSink RecordingSink(SinkKind kind, Recorded& r) {
  CatalogueSink sink;
  sink.kind = kind;
  sink.addRow = [&r](std::string_view row) { r.rows.emplace_back(row); };
  sink.insertFirstRow = [&r](std::string_view row) { r.rows.emplace(r.rows.begin(), row); };
  sink.clearRows = [&r] { r.rows.clear(), ++r.cleared; };
  sink.writeLine = [&r](std::string_view line) { r.rows.emplace_back(line); };
  sink.setInfoHeaders = [&r](std::string_view a, std::string_view b) { r.infoFirst = a, r.infoSecond = b; };
  sink.setTotals = [&r](const CatalogueTotals& t) { r.totals = t, r.totalsSet = true; };
  sink.zeroMemberCount = [&r] { ++r.zeroed; };
  sink.report = [&r](int id, std::string_view arg, unsigned icon) {
    r.reports.emplace_back(id, std::string(arg));
    r.icons.push_back(icon);
  };
  return sink;
}

// Splits at tabs. A tab at the very end adds no empty field, so "a\tb\t" gives two fields, not
// three.
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Builds the expected first column: Docs/Deep/late.txt becomes docs\deep\late.txt. The cast to
// unsigned char matters because tolower is undefined for negative values other than EOF.
std::string Shown(std::string name) {
  for (char& c : name) c = c == '/' ? '\\' : char(std::tolower((unsigned char)c));
  return name;
}

class ArjReader : public ArjTest {
 protected:
  int Read(const fs::path& archive, SinkKind kind, Recorded& r, const std::string& mask = "*.*") {
    return ReadArjCatalogueFile(HostPathToDos(archive.string()), RecordingSink(kind, r), mask);
  }
  // The bytes a comment position row points at.
  std::string At(const fs::path& archive, const std::string& row) {
    int64_t offset = 0;
    int length = 0;
    EXPECT_TRUE(RowCommentPosition(row, offset, length)) << row;
    const std::vector<unsigned char> bytes = ReadBytes(archive);
    // The bounds are checked before the iterators are formed. A bad position gives a marker text,
    // so the caller's comparison fails readably instead of reading past the end of the buffer.
    if (offset < 0 || length < 0 || size_t(offset + length) > bytes.size()) return "<outside the file>";
    return std::string(bytes.begin() + offset, bytes.begin() + offset + length);
  }
  // Members of a small tree: a file at 00:30, one at 12:30, one in a subdirectory.
  void SmallTree() {
    File("Early.TXT", "half past midnight\n", "2024-03-05 00:30");
    File("noon.dat", std::string(4000, 'n'), "2019-11-30 12:30");
    File("Docs/Deep/late.txt", "evening\n", "2001-01-02 23:59");
  }
};

TEST_F(ArjReader, PaneRowsAndTotalsAgreeWithArjListing) {
  SmallTree();
  // The mode is also part of the archive's name, so every pass builds a new archive instead of
  // adding to the one before.
  for (const char* mode : {"", "-2d", "-gsecret"}) {
    SCOPED_TRACE(*mode ? mode : "unix times");
    const fs::path archive = Archive(std::string("t") + mode + ".arj");
    Arj(std::string("a -r ") + mode + " '" + archive.string() + "' '*'");
    // The expected values come from arj itself, in archive order, so row i must describe listed
    // member i.
    const std::vector<Listed> listed = ArjListing(archive);
    ASSERT_EQ(listed.size(), 3u);

    Recorded r;
    EXPECT_EQ(Read(archive, SinkKind::ArchivePane, r), 3);
    EXPECT_EQ(r.cleared, 1);
    EXPECT_EQ(r.infoFirst, kArjInfoHeader);
    EXPECT_EQ(r.infoSecond, kArjInfoSecond);
    EXPECT_TRUE(r.reports.empty());
    ASSERT_EQ(r.rows.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      const std::vector<std::string> f = Fields(r.rows[i]);
      ASSERT_EQ(f.size(), 6u) << r.rows[i];
      EXPECT_EQ(f[0], Shown(listed[i].name));
      EXPECT_EQ(f[1], listed[i].name);
      EXPECT_EQ(std::stol(f[2]), listed[i].original);
      EXPECT_EQ(std::stol(f[3]), listed[i].compressed);
      int month, day, year, hour, minute;
      char half;
      ASSERT_EQ(std::sscanf(f[4].c_str(), "%d/%d/%d", &month, &day, &year), 3) << f[4];
      ASSERT_EQ(std::sscanf(f[5].c_str(), "%d:%d%c", &hour, &minute, &half), 3) << f[5];
      EXPECT_EQ(month, listed[i].month);
      EXPECT_EQ(day, listed[i].day);
      // The listing carries a two-digit year, so only the last two digits can be compared here.
      // The length check that follows pins the form 03/05/2024, ten characters with the century.
      EXPECT_EQ(year % 100, listed[i].year);
      EXPECT_EQ(f[4].size(), 10u) << f[4];
      EXPECT_EQ(minute, listed[i].minute);
      EXPECT_EQ(half, listed[i].hour >= 12 ? 'p' : 'a');
      // Hours above 12 lose 12, so 23 becomes 11, while 12 and 0 stay as they are. Midnight is
      // therefore 00 with an 'a', not 12.
      EXPECT_EQ(hour, listed[i].hour > 12 ? listed[i].hour - 12 : listed[i].hour);
    }
    // Midnight keeps its 00, noon is 12p, and years show all four digits.
    const std::string rows = std::accumulate(r.rows.begin(), r.rows.end(), std::string(), [](auto a, auto b) {
      return a + b + "\n";
    });
    // 19 is the 18 characters of "half past midnight" plus the newline.
    EXPECT_NE(rows.find("early.txt\tEarly.TXT\t19\t"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\t03/05/2024\t00:30a\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\t11/30/2019\t12:30p\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("docs\\deep\\late.txt\tDocs/Deep/late.txt\t"), std::string::npos) << rows;

    ASSERT_TRUE(r.totalsSet);
    EXPECT_EQ(r.totals.encrypted, std::string(mode) == "-gsecret");
    EXPECT_EQ(r.totals.memberCount, 3);
    // The archive's size is that of the file on disk, headers included, whereas the packed total
    // below is the sum of the members' compressed sizes.
    EXPECT_EQ(r.totals.archiveBytes, int64_t(fs::file_size(archive)));
    long original = 0, compressed = 0;
    for (const Listed& l : listed) original += l.original, compressed += l.compressed;
    EXPECT_EQ(r.totals.unpackedBytes, original);
    EXPECT_EQ(r.totals.packedBytes, compressed);
  }
}

TEST_F(ArjReader, CommentsAndDirectoriesInPaneAndListing) {
  const fs::path archive = CommentedArchive("Archive title\nsecond line\n", "about this one\n");

  Recorded pane;
  EXPECT_EQ(Read(archive, SinkKind::ArchivePane, pane), 3);
  ASSERT_FALSE(pane.rows.empty());
  // The main header comes first: its title row points at the archive's name and its comment.
  EXPECT_EQ(pane.rows[0].rfind("> Title: ", 0), 0u) << pane.rows[0];
  // The position covers the name, its terminating zero byte and the comment as one run, so whoever
  // reads a comment through such a row must skip past the first zero byte.
  EXPECT_EQ(At(archive, pane.rows[0]), std::string("c.arj") + '\0' + "Archive title\nsecond line\n");
  auto noted = std::find_if(pane.rows.begin(), pane.rows.end(), [](auto& row) { return RowName(row) == "noted.txt"; });
  ASSERT_NE(noted, pane.rows.end());
  // Guards the noted[1] accesses below, since a member's comment row is expected directly after
  // its own row.
  ASSERT_NE(noted + 1, pane.rows.end());
  EXPECT_EQ(noted[1].rfind("> File Comment: ", 0), 0u) << noted[1];
  EXPECT_EQ(At(archive, noted[1]), std::string("noted.txt") + '\0' + "about this one\n");
  // A directory shows only when it has a comment, and is never counted.
  EXPECT_EQ(std::count(pane.rows.begin(), pane.rows.end(), "> Directory: note"), 1);
  for (const std::string& row : pane.rows) EXPECT_EQ(row.find("Directory: box"), std::string::npos);
  // One title, three files, one file comment and one commented directory make six rows.
  EXPECT_EQ(pane.rows.size(), 1 + 3 + 1 + 1u);
  EXPECT_EQ(pane.totals.memberCount, 3);

  Recorded listing;
  EXPECT_EQ(Read(archive, SinkKind::OutputFile, listing), 3);
  // A listing to an output file neither clears rows nor receives totals, though the read still
  // returns the count of files.
  EXPECT_EQ(listing.cleared, 0);
  EXPECT_FALSE(listing.totalsSet);
  ASSERT_EQ(listing.rows.size(), pane.rows.size());
  // The listing carries the comment's text where the pane carries a position. Line breaks inside
  // the comment are kept, so one item may span several lines.
  EXPECT_EQ(listing.rows[0], "> Title: Archive title\nsecond line\n");
  EXPECT_NE(std::find(listing.rows.begin(), listing.rows.end(), "> File Comment: about this one\n"),
            listing.rows.end());
  EXPECT_NE(std::find(listing.rows.begin(), listing.rows.end(), "> Directory: note"), listing.rows.end());
  // Both kinds give their rows in the same order, and rows that are not comments must be
  // identical.
  for (size_t i = 0; i < pane.rows.size(); ++i) {
    if (!IsCommentRow(pane.rows[i])) {
      EXPECT_EQ(listing.rows[i], pane.rows[i]);
    }
  }
}

TEST_F(ArjReader, MaskCountsOnlyMatchingFilesAndDialogListsNameThem) {
  File("a.txt", "1");
  File("b.TXT", "2");
  File("c.dat", "3");
  File("sub/d.txt", "4");
  File("sub/e.doc", "5");
  fs::create_directories(src_ / "empty.txt");  // a directory whose name matches the mask
  const fs::path archive = Archive("m.arj");
  Arj("a -a1 -r '" + archive.string() + "' '*'");

  struct Case {
    SinkKind kind;
    const char* mask;
    int count;
  };
  // The mask ignores case and the directory part: *.txt takes a.txt, b.TXT and sub/d.txt, which
  // makes 3. *.zip matches nothing, and that is a count of 0 with totals still set, not a failure.
  for (const Case& c : {Case{SinkKind::ArchivePane, "*.txt", 3}, Case{SinkKind::ArchivePane, "*.*", 5},
                        Case{SinkKind::DialogList, "*.txt", 3}, Case{SinkKind::OutputFile, "*.doc", 1},
                        Case{SinkKind::ArchivePane, "*.zip", 0}}) {
    SCOPED_TRACE(c.mask);
    Recorded r;
    EXPECT_EQ(Read(archive, c.kind, r, c.mask), c.count);
    ASSERT_EQ(r.rows.size(), size_t(c.count));
    for (const std::string& row : r.rows) {
      const std::string name(RowName(row));
      EXPECT_TRUE(MatchFileMask(name, c.mask)) << name;
      // A dialog list row is the bare name with no tab, so RowName returns the whole row.
      if (c.kind == SinkKind::DialogList) {
        EXPECT_EQ(row, name);
      }
    }
    if (c.kind == SinkKind::ArchivePane) {
      EXPECT_EQ(r.totals.memberCount, c.count);
    }
    EXPECT_EQ(r.totalsSet, c.kind == SinkKind::ArchivePane);
  }
}

// Header types arj writes only on other systems, made by retyping the entry of a commented
// directory in an archive arj made here.
TEST_F(ArjReader, VolumeLabelsShowAndUnknownTypesAreSkipped) {
  File("kept.txt", "k");
  fs::create_directories(src_ / "label");
  const fs::path archive = Archive("v.arj");
  Arj("a -a1 '" + archive.string() + "' '*'");
  Comment(archive, "label", "disk one\n");
  const std::vector<unsigned char> made = ReadBytes(archive);
  // The zero byte is part of the search so that the match is the complete stored name and not the
  // start of a longer one.
  const size_t name = Find(made, std::string("label") + '\0');
  ASSERT_NE(name, std::string::npos);
  // The name follows 2 bytes of header id, 2 bytes of header size and the 46 bytes of first
  // header, hence 50. The two assertions below confirm the id byte and the type byte before
  // anything is patched.
  const size_t header = name - 50;  // arj writes 46 bytes of first header
  ASSERT_EQ(made[header], 0x60);
  ASSERT_EQ(made[header + 10], ARJ_DIRECTORY);

  struct Case {
    BYTE type;
    std::vector<std::string> rows;
  };
  // A volume label gets a row of its own but is not counted, and types 5 and 200 leave no row. In
  // each case kept.txt is still read, so an entry of another type must not stop the read or raise
  // the count.
  for (const Case& c : {Case{ARJ_VOLUME_LABEL, {"> Volume Label: label"}}, Case{5, {}}, Case{200, {}}}) {
    SCOPED_TRACE(int(c.type));
    std::vector<unsigned char> bytes = made;
    bytes[header + 10] = c.type;
    WriteBytes(archive, bytes);
    Recorded r;
    EXPECT_EQ(Read(archive, SinkKind::ArchivePane, r), 1);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(RowName(r.rows[0]), "kept.txt");
    EXPECT_EQ(std::vector<std::string>(r.rows.begin() + 1, r.rows.end()), c.rows);
    EXPECT_EQ(r.totals.memberCount, 1);
  }
}

TEST_F(ArjReader, EveryVolumeOfASetShowsItsPart) {
  // The data is stored without compression (-m0), so 100000 bytes cannot fit in two volumes of 40K
  // and the set has at least three. Bytes that change with the index keep the content from being
  // one repeated value.
  std::string data(100000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 2654435761u) >> 13);
  File("big.bin", data);
  File("small.txt", "after the big one");
  const fs::path archive = Archive("set.arj");
  Arj("a -m0 -v40K '" + archive.string() + "' big.bin small.txt");
  // The first volume ends in .arj and the next ones in .a01, .a02 and so on. The loop stops at the
  // first missing number and handles one digit, which this amount of data does not exceed.
  std::vector<fs::path> volumes{archive};
  for (char n = '1'; fs::exists(Archive(std::string("set.a0") + n)); ++n)
    volumes.push_back(Archive(std::string("set.a0") + n));
  ASSERT_GE(volumes.size(), 3u);
  int files = 0;
  for (const fs::path& volume : volumes) {
    SCOPED_TRACE(volume.string());
    const std::vector<Listed> listed = ArjListing(volume);
    Recorded r;
    const int count = Read(volume, SinkKind::ArchivePane, r);
    EXPECT_TRUE(r.reports.empty());
    ASSERT_EQ(count, int(listed.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(RowName(r.rows[i]), listed[i].name);
      // A split file is shown with the sizes of the part held in this volume, as arj lists them,
      // and not with those of the whole file.
      EXPECT_EQ(RowSize(r.rows[i]), listed[i].original);
      EXPECT_EQ(RowPackedSize(r.rows[i]), listed[i].compressed);
    }
    files += count;
  }
  // With three volumes this is 4: three parts of big.bin and one small.txt.
  EXPECT_EQ(files, int(volumes.size()) + 1);  // big.bin in every volume, then small.txt
}

TEST_F(ArjReader, FailuresAreReportedAndKeepTheRowsAlreadyShown) {
  File("one.txt", std::string(300, '1'));
  File("two.txt", std::string(300, '2'));
  File("three.txt", std::string(300, '3'));
  const fs::path archive = Archive("f.arj");
  Arj("a -m0 '" + archive.string() + "' one.txt two.txt three.txt");
  const std::vector<unsigned char> good = ReadBytes(archive);
  // Start of the third member's header, 50 bytes before its name as in the volume label test.
  // Damage from here on leaves the first two members intact, which is why those cases keep two
  // rows.
  const size_t third = Find(good, "three.txt") - 50;
  ASSERT_EQ(good[third], 0x60);
  const fs::path damaged = Archive("damaged.arj");

  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    size_t rowsKept;
  };
  // Damage before the first member keeps no rows. In the last case "three.txt" is 9 characters
  // long, so offset 9 is the zero byte that ends the name and offset 10 the byte after it;
  // overwriting both lets the name run on into what follows.
  const std::vector<Case> cases = {
      {"not an ARJ file", [](auto& b) { b.assign(100, 'Z'); }, 0},
      {"empty file", [](auto& b) { b.clear(); }, 0},
      {"truncated copy", [&](auto& b) { b.resize(third + 20); }, 2},
      {"truncated inside the last member", [](auto& b) { Cut(b, 50); }, 2},
      {"corrupted header id in the middle", [&](auto& b) { b[third] = 'X'; }, 2},
      {"name without terminator", [&](auto& b) { b[Find(b, "three.txt") + 9] = 'x', b[Find(b, "three.txt") + 10] = 'y'; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh copy of the good archive, so damage does not add up.
    std::vector<unsigned char> bytes = good;
    c.damage(bytes);
    WriteBytes(damaged, bytes);
    Recorded r;
    // A failed read returns -1, makes exactly one report and zeroes the member count without
    // setting totals. Rows handed over before the damage was met stay in the list.
    EXPECT_EQ(Read(damaged, SinkKind::ArchivePane, r), -1);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].first, 3029);
    EXPECT_EQ(r.zeroed, 1);
    EXPECT_FALSE(r.totalsSet);
    EXPECT_EQ(r.rows.size(), c.rowsKept);
  }

  Recorded missing;
  const std::string path = HostPathToDos((root_ / "absent.arj").string());
  EXPECT_EQ(ReadArjCatalogueFile(path, RecordingSink(SinkKind::ArchivePane, missing), "*.*"), -1);
  ASSERT_EQ(missing.reports.size(), 1u);
  // A file that cannot be found has its own message number, and the DOS path is passed as the
  // argument.
  EXPECT_EQ(missing.reports[0], std::make_pair(3006, path));
  EXPECT_EQ(missing.icons[0], 0x20u);  // the question mark
  EXPECT_EQ(missing.zeroed, 1);

  Recorded none;
  // An empty path is no failure: the result is 0, nothing is reported and the rows are not
  // cleared.
  EXPECT_EQ(ReadArjCatalogueFile("", RecordingSink(SinkKind::ArchivePane, none), "*.*"), 0);
  EXPECT_TRUE(none.reports.empty());
  EXPECT_EQ(none.cleared, 0);
}

}  // namespace
