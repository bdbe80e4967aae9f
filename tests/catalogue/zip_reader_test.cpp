/*
 * Checks the ZIP reader by comparing what it delivers with what Python's zipfile and the Info-ZIP
 * tools say about the same archive. Each test builds its archives in a temporary directory of its
 * own, reads them into a recording sink and looks at the rows, headers, totals and reports that
 * arrived. Good archives mostly go through ExpectPaneMatchesPython, which sets a pane recording
 * beside the parsed output of a script. Damaged, split or unreadable ones must return -1 with one
 * report and no totals. The tests call python3, zip, unzip and zipinfo through the shell, so these
 * have to be installed.
 */
#include "kx52/catalogue/zip_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "tests/catalogue/zip_fixtures.h"

namespace {

using fixtures::Recording;
using fixtures::TempDir;

// Commands run after a cd into the temporary directory, so this path has to be absolute.
const std::string kScripts = KX_SOURCE_DIR "/tests/catalogue/";

// The pane contents that Python's zipfile predicts for an archive.
struct Expected {
  std::vector<std::string> members;
  // Runs parallel to members: PythonView adds an empty entry with each member, and a comment line
  // then fills the last one.
  std::vector<std::string> comments;  // per member, empty when none
  bool hasTitle = false;
  std::string title;
  CatalogueTotals totals;
};

// Reads the script's output line by line: a letter, a space, then the value. An M line must come
// before its C line, because C writes to the last comment entry. Comments and the title come as
// hex, so that line breaks and zero bytes in them cannot upset the splitting into lines. A line
// shorter than two characters would make substr throw or leave nothing to parse.
Expected PythonView(const TempDir& dir, const std::string& archive) {
  Expected x;
  for (const std::string& line : fixtures::Lines(fixtures::Capture(dir.path(), "python3 " + kScripts + "zip_expected.py '" + archive + "'"))) {
    std::string rest = line.substr(2);
    switch (line[0]) {
      case 'M':
        x.members.push_back(rest);
        x.comments.emplace_back();
        break;
      case 'C':
        x.comments.back() = fixtures::Unhex(rest);
        break;
      case 'T':
        x.hasTitle = true;
        x.title = fixtures::Unhex(rest);
        break;
      case 'S': {
        long long u, p, n;
        int e;
        sscanf(rest.c_str(), "%lld %lld %lld %d", &u, &p, &n, &e);
        // The S line carries no archive size, so the first total stays 0; ExpectPaneMatchesPython
        // takes that size from the file itself.
        x.totals = {0, u, p, n, e != 0};
        break;
      }
    }
  }
  return x;
}

std::string Make(const TempDir& dir, const std::string& kind) {
  std::string path = dir / (kind + ".zip");
  // EXPECT rather than ASSERT, since ASSERT can return only from a void function. After a failure
  // the path is returned all the same and the test goes on.
  EXPECT_EQ(fixtures::Run(dir.path(), "python3 " + kScripts + "make_zip.py " + kind + " '" + path + "'"), 0);
  return path;
}

Recording ReadPane(const std::string& archive, const std::string& mask = "*.*", int* result = nullptr) {
  Recording r;
  CatalogueSink sink = fixtures::RecordingSink(r, SinkKind::ArchivePane);
  int got = ReadZipCatalogueFile(archive, sink, mask);
  if (result) *result = got;
  return r;
}

// The stored names of the member rows, in order (comment rows left out).
std::vector<std::string> StoredNames(const Recording& r) {
  std::vector<std::string> stored;
  for (const std::string& row : r.rows)
    if (!IsCommentRow(row)) stored.emplace_back(RowStoredName(row));
  return stored;
}

// The bytes a comment position row points at.
std::string CommentAt(const std::string& archive, const std::string& row) {
  // The offset counts from the start of the file, including any program in front of the archive. A
  // row without a position yields a text that names the row, so the caller's comparison fails and
  // shows it.
  int64_t offset;
  int length;
  if (!RowCommentPosition(row, offset, length)) return "<no position in " + row + ">";
  std::ifstream in(archive, std::ios::binary);
  std::string bytes(static_cast<size_t>(length), '\0');
  in.seekg(offset);
  in.read(bytes.data(), length);
  return bytes;
}

// Walks the pane's rows with one index: the title row first if there is one, then each member,
// followed by its comment row if it has a comment. An ASSERT here ends only this helper; the
// calling test carries on.
void ExpectPaneMatchesPython(const TempDir& dir, const std::string& archive) {
  SCOPED_TRACE(archive);
  Expected x = PythonView(dir, archive);
  int result = 0;
  Recording r = ReadPane(archive, "*.*", &result);
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(r.reports.empty());
  size_t at = 0;
  if (x.hasTitle) {
    ASSERT_FALSE(r.rows.empty());
    // rfind with position 0 can match only at the very start, so a result of 0 means that the row
    // begins with this text.
    EXPECT_EQ(r.rows[0].rfind("> Title Comment: ", 0), 0u) << r.rows[0];
    EXPECT_EQ(CommentAt(archive, r.rows[0]), x.title);
    at = 1;
  }
  for (size_t i = 0; i < x.members.size(); ++i) {
    ASSERT_LT(at, r.rows.size());
    EXPECT_EQ(r.rows[at++], x.members[i]);
    if (!x.comments[i].empty()) {
      ASSERT_LT(at, r.rows.size());
      EXPECT_EQ(r.rows[at].rfind("> File Comment: ", 0), 0u) << r.rows[at];
      EXPECT_EQ(CommentAt(archive, r.rows[at++]), x.comments[i]);
    }
  }
  // Every row has been accounted for, so the reader added none that Python does not predict, such
  // as rows for directories.
  EXPECT_EQ(at, r.rows.size());
  EXPECT_EQ(r.paneHeader, "\n Name\t Length\t Size\t Ratio\t Date\t Time");
  EXPECT_EQ(r.infoHeader, " Name\t Length\t Size\t Ratio\t Date\t Time");
  EXPECT_EQ(r.infoSecond, "");
  ASSERT_TRUE(r.totalsSet);
  EXPECT_EQ(r.totals.archiveBytes, static_cast<int64_t>(std::filesystem::file_size(archive)));
  EXPECT_EQ(r.totals.unpackedBytes, x.totals.unpackedBytes);
  EXPECT_EQ(r.totals.packedBytes, x.totals.packedBytes);
  EXPECT_EQ(r.totals.memberCount, x.totals.memberCount);
  EXPECT_EQ(r.totals.encrypted, x.totals.encrypted);
  EXPECT_EQ(r.memberCountZeroed, 0);
}

// Info-ZIP archives with directories, mixed-case names, an empty file, comments and passwords.
std::string InfoZipArchive(const TempDir& dir) {
  // The steps build on each other: the archive is made first, then comments, the title and two
  // more members are added to it. Plain.txt goes in after the encrypted Secret.txt, so the last
  // member read is not an encrypted one.
  EXPECT_EQ(fixtures::Run(dir.path(),
                          "mkdir -p Docs/Old src && printf 'readme text %.0s' $(seq 300) > Docs/ReadMe.TXT && "
                          "printf 'int main() {}' > src/Main.CPP && : > Empty.dat && cp Docs/ReadMe.TXT Docs/Old/x.TXT && "
                          "zip -qr info.zip Docs src Empty.dat && "
                          "printf 'first\\nsecond\\nthird\\nfourth\\n' | zip -qc info.zip Docs/ReadMe.TXT src/Main.CPP && "
                          "printf 'Archive title\\r\\nline two\\n' | zip -qz info.zip && "
                          "printf secret > Secret.txt && zip -q -P pw info.zip Secret.txt && printf plain > Plain.txt && "
                          "zip -q info.zip Plain.txt"),
            0);
  return dir / "info.zip";
}

TEST(ZipReader, InfoZipArchivesMatchPythonAndUnzip) {
  TempDir dir;
  std::string archive = InfoZipArchive(dir);
  ExpectPaneMatchesPython(dir, archive);
  // The stored names are Info-ZIP's own names, in its order.
  Recording r = ReadPane(archive);
  // unzip lists directories with a closing slash and grep drops them, as the reader gives them no
  // row.
  EXPECT_EQ(StoredNames(r), fixtures::Lines(fixtures::Capture(dir.path(), "unzip -Z1 info.zip | grep -v '/$'")));
  // An encrypted member before the last one still marks the archive.
  EXPECT_TRUE(r.totals.encrypted);
}

// A member whose last name starts with a dot is a row like any other under *.*, counted and shown.
TEST(ZipReader, DotFilesAreShownUnderTheMaskOfEveryName) {
  TempDir dir;
  ASSERT_EQ(fixtures::Run(dir.path(), "mkdir docs && printf kept > docs/.keep && printf x > docs/a.b.c && "
                                      "printf y > .profile && zip -q dots.zip docs/.keep docs/a.b.c .profile"),
            0);
  Recording r = ReadPane(dir / "dots.zip");
  EXPECT_EQ(StoredNames(r), fixtures::Lines(fixtures::Capture(dir.path(), "unzip -Z1 dots.zip")));
  // None of these members has a comment, so rows and members must be equal in number.
  EXPECT_EQ(r.totals.memberCount, static_cast<int64_t>(r.rows.size()));
  EXPECT_EQ(StoredNames(ReadPane(dir / "dots.zip", "*.c")), std::vector<std::string>{"docs/a.b.c"});
}

TEST(ZipReader, PythonArchivesMatchZipfile) {
  TempDir dir;
  for (const char* kind : {"dates", "ratios", "comments", "names", "streamed", "huge", "beyond4g", "empty",
                           "empty_commented"})
    ExpectPaneMatchesPython(dir, Make(dir, kind));
}

TEST(ZipReader, UnixNamesKeepTheirUtf8AndDosNamesAreCodePage437) {
  TempDir dir;
  // Info-ZIP on Unix stores the bytes of the host's names without the UTF-8 flag.
  ASSERT_EQ(fixtures::Run(dir.path(), "printf x > 'Caf\xc3\xa9.txt' && printf y > 'Na\xefve \xe2\x82\xac.txt' && "
                                      "LC_ALL=C.UTF-8 zip -q u.zip *.txt"),
            0);
  Recording r = ReadPane(dir / "u.zip");
  // The shell expands *.txt before zip runs, and the name starting with C sorts ahead of the one
  // with N, which fixes the order of the two rows.
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(std::string(RowStoredName(r.rows[0])), fixtures::Lines(fixtures::Capture(dir.path(), "LC_ALL=C.UTF-8 unzip -Z1 u.zip"))[0]);
  EXPECT_EQ(RowName(r.rows[0]), "caf\xc3\xa9.txt");
  // A lone 0xEF is no UTF-8, so that name is code page 437, where 0xEF is U+2229.
  EXPECT_EQ(std::string(RowStoredName(r.rows[1])), "Na\xe2\x88\xa9ve \xce\x93\xc3\xa9\xc2\xbc.txt");
}

TEST(ZipReader, StreamedInfoZipMembersUseDataDescriptors) {
  TempDir dir;
  // Output into a pipe cannot be rewound, so zip writes sizes and checksum behind the data instead
  // of in the local header. The grep makes the test fail if zip did not do so.
  ASSERT_EQ(fixtures::Run(dir.path(), "printf 'streamed %.0s' $(seq 100) | zip -q - - | cat > piped.zip && "
                                      "zipinfo -v piped.zip | grep -q 'extended local header: *yes'"),
            0);
  ExpectPaneMatchesPython(dir, dir / "piped.zip");
}

// More than the 65535 members that the 16-bit count of the classic end record can hold, so the
// true number has to come from the ZIP64 records.
TEST(ZipReader, SeventyThousandMembers) {
  TempDir dir;
  std::string archive = Make(dir, "many");
  ExpectPaneMatchesPython(dir, archive);
  EXPECT_EQ(fixtures::Capture(dir.path(), "unzip -Z1 many.zip | wc -l"), "70000\n");
}

// A directory that cannot be read to its end is damaged, however much of it was read.
TEST(ZipReader, AReadFailureInsideTheDirectoryIsReported) {
  TempDir dir;
  std::string archive = Make(dir, "many");
  std::string bytes = fixtures::ReadFile(archive);
  const int64_t central = static_cast<int64_t>(bytes.find("PK\x01\x02"));
  // One byte that cannot be read, past the first megabyte of the directory and before the end records.
  for (int64_t bad : {central + (int64_t(1) << 20) + 1, central + 3 * (int64_t(1) << 20)}) {
    // An end record with the longest comment takes 22 + 65535 = 65557 bytes. Staying 70000 bytes
    // clear of the end keeps the bad byte out of the search for that record, so it is the
    // directory read that fails.
    ASSERT_LT(bad, static_cast<int64_t>(bytes.size()) - 70000);
    ByteSource source = MemorySource(bytes);
    // The original read function is copied into whole, as source.read is being replaced and would
    // otherwise call itself. A request fails when its range covers the bad byte: with bad at 500,
    // offset 400 and length 100 still works, while length 101 does not.
    source.read = [&, whole = source.read](int64_t offset, void* buffer, size_t length) {
      return (bad < offset || bad >= offset + static_cast<int64_t>(length)) && whole(offset, buffer, length);
    };
    Recording r;
    CatalogueSink sink = fixtures::RecordingSink(r, SinkKind::ArchivePane);
    EXPECT_EQ(ReadZipCatalogueFrom(source, archive, sink, "*.*"), -1) << bad;
    ASSERT_EQ(r.reports.size(), 1u) << bad;
    EXPECT_EQ(r.reports[0], std::make_pair(3035, archive)) << bad;
    EXPECT_FALSE(r.totalsSet) << bad;
  }
}

TEST(ZipReader, SelfExtractingProgramsWithALargeStub) {
  TempDir dir;
  std::string plain = InfoZipArchive(dir);
  // A 100 KB stub in front, once as it stands (offsets count from the archive) and once adjusted.
  ASSERT_EQ(fixtures::Run(dir.path(), "head -c 102400 /dev/urandom | tr -d 'P' > stub && cat stub info.zip > raw.exe && "
                                      "cp raw.exe adjusted.exe && zip -qA adjusted.exe"),
            0);
  Recording base = ReadPane(plain);
  for (const char* name : {"raw.exe", "adjusted.exe"}) {
    SCOPED_TRACE(name);
    std::string exe = dir / name;
    ExpectPaneMatchesPython(dir, exe);
    Recording r = ReadPane(exe);
    // Same members; comment positions move with the stub.
    ASSERT_EQ(r.rows.size(), base.rows.size());
    for (size_t i = 0; i < r.rows.size(); ++i) {
      if (!IsCommentRow(r.rows[i])) {
        EXPECT_EQ(r.rows[i], base.rows[i]);
      }
    }

    HFILE file = _lopen(exe.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // Starts as the opposite of what is expected, so the check shows that FindZipStart sets it.
    bool spanned = true;
    EXPECT_EQ(FindZipStart(file, spanned), 1);
    EXPECT_FALSE(spanned);
    int64_t stub = static_cast<int64_t>(fixtures::ReadFile(dir / "stub").size());
    // Seeking by 0 from the current position just returns that position: a successful search
    // leaves the file at the first byte of the archive, behind the stub.
    EXPECT_EQ(_llseek(file, 0, 1), stub);
    _lclose(file);
  }
}

TEST(ZipReader, FindZipStartOnPlainEmptyAndForeignFiles) {
  TempDir dir;
  std::string plain = InfoZipArchive(dir);
  std::string empty = Make(dir, "empty");
  fixtures::WriteFile(dir / "text.exe", std::string(50000, 'M'));
  struct Case {
    std::string path;
    int result;
  };
  // An archive without members gives 0 just like a file that is no archive, so 0 does not tell the
  // two apart.
  for (const Case& c : {Case{plain, 1}, Case{empty, 0}, Case{dir / "text.exe", 0}}) {
    HFILE file = _lopen(c.path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // Moves off the start first, so a result of 0 for the position further down comes from the
    // search and not from a file that was never moved.
    _llseek(file, 100, 0);
    bool spanned = true;
    EXPECT_EQ(FindZipStart(file, spanned), c.result) << c.path;
    EXPECT_FALSE(spanned);
    if (c.result == 1) {
      EXPECT_EQ(_llseek(file, 0, 1), 0);
    }
    _lclose(file);
  }
}

TEST(ZipReader, SplitArchivesAreRefusedAsMultipleVolumes) {
  TempDir dir;
  // Random bytes do not compress, so 200000 of them cannot fit into one 64 KB volume and zip has
  // to write split.z01 and more.
  ASSERT_EQ(fixtures::Run(dir.path(), "head -c 200000 /dev/urandom > big.bin && zip -q -s 64k split.zip big.bin && "
                                      "test -f split.z01"),
            0);
  // The last volume holds the directory and the first one only member data, yet both must be
  // recognised as parts of a set, with no rows delivered.
  for (const char* name : {"split.zip", "split.z01"}) {
    int result = 0;
    Recording r = ReadPane(dir / name, "*.*", &result);
    EXPECT_EQ(result, -1) << name;
    ASSERT_EQ(r.reports.size(), 1u) << name;
    EXPECT_EQ(r.reports[0].first, 3071) << name;
    EXPECT_TRUE(r.rows.empty()) << name;
    EXPECT_FALSE(r.totalsSet);

    HFILE file = _lopen((dir / name).c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    bool spanned = false;
    EXPECT_EQ(FindZipStart(file, spanned), 0);
    EXPECT_TRUE(spanned) << name;
    _lclose(file);
  }
}

TEST(ZipReader, DamagedCopiesAreReportedAndNeverOverrun) {
  TempDir dir;
  std::string good = fixtures::ReadFile(InfoZipArchive(dir));
  size_t central = good.find("PK\x01\x02");
  size_t end = good.rfind("PK\x05\x06");
  ASSERT_NE(central, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // Overwrites bytes without changing the length, so all other offsets in the archive stay valid
  // and just the one field is wrong.
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The patches hit single fields, little-endian. In the end record, 8 is the member counts, 12
  // the directory's size and 16 its offset; in a central entry, 20 is the packed size, 28 the
  // name's length and 42 the local header's offset. So FF 00 FF 00 at 8 claims 255 members in both
  // counts. Strings with zero bytes are given their length, or they would end at the first zero.
  const Case cases[] = {
      {"cut-end", good.substr(0, good.size() - 30)},
      {"cut-half", good.substr(0, good.size() / 2)},
      {"cut-central", good.substr(0, central + 60)},
      {"no-central-signature", patched(central, "XK")},
      {"central-offset-past-end", patched(end + 16, std::string("\xff\xff\xff\x7f", 4))},
      {"central-size-too-big", patched(end + 12, std::string("\xff\xff\x00\x00", 4))},
      {"too-many-entries", patched(end + 8, std::string("\xff\x00\xff\x00", 4))},
      {"member-size-past-end", patched(central + 20, std::string("\xff\xff\xff\x0f", 4))},
      {"local-offset-past-end", patched(central + 42, std::string("\xff\xff\xff\x0f", 4))},
      {"name-length-past-end", patched(central + 28, std::string("\xff\xff", 2))},
      {"no-end-record", good.substr(0, end)},
      {"not-a-zip", std::string(5000, 'z')},
      {"tiny", "PK"},
      {"nothing", ""},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"sizes-past-63-bits", fixtures::ReadFile(Make(dir, "oversized"))});
  for (const Case& c : all) {
    std::string path = dir / (std::string(c.name) + ".zip");
    fixtures::WriteFile(path, c.bytes);
    int result = 0;
    Recording r = ReadPane(path, "*.*", &result);
    EXPECT_EQ(result, -1) << c.name;
    ASSERT_EQ(r.reports.size(), 1u) << c.name;
    EXPECT_EQ(r.reports[0], std::make_pair(3035, path)) << c.name;
    // Some rows may have been delivered before the damage was found, so the test makes no claim
    // about them; what counts is one report, one zeroing and no totals.
    EXPECT_EQ(r.memberCountZeroed, 1) << c.name;
    EXPECT_FALSE(r.totalsSet) << c.name;
  }
}

TEST(ZipReader, MissingAndUnreadableFiles) {
  TempDir dir;
  int result = 0;
  Recording missing = ReadPane(dir / "missing.zip", "*.*", &result);
  // Three outcomes to keep apart: an absent file gives -1 without a report, a directory gives -1
  // with one, and an empty name gives 0 without one.
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(missing.reports.empty());

  // A directory exists but cannot be read as an archive.
  Recording folder = ReadPane(dir.path(), "*.*", &result);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(folder.reports.size(), 1u);
  EXPECT_EQ(folder.reports[0], std::make_pair(3006, dir.path()));
  EXPECT_EQ(folder.memberCountZeroed, 1);

  Recording none = ReadPane("", "*.*", &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(none.reports.empty());
}

TEST(ZipReader, MaskFiltersMembersTheirCommentsAndTheTitle) {
  TempDir dir;
  std::string archive = Make(dir, "comments");  // the last member is Last.txt
  struct Case {
    const char* mask;
    std::vector<std::string> names;  // the rows' names, comment rows included
  };
  // The title row appears only where the mask takes in the last member. For *.txt the five rows
  // are the title, docs\notes.txt with its comment and last.txt with its comment; *.dat matches
  // one member with a comment and gets no title, and src\main.c has no comment at all.
  const Case cases[] = {
      {"*.txt", {">", "docs\\notes.txt", ">", "last.txt", ">"}},
      {"*.dat", {"long.dat", ">"}},
      {"*.c", {"src\\main.c"}},
      {"none", {}},
  };
  for (const Case& c : cases) {
    Recording r = ReadPane(archive, c.mask);
    std::vector<std::string> names;
    for (const std::string& row : r.rows) names.emplace_back(IsCommentRow(row) ? ">" : std::string(RowName(row)));
    EXPECT_EQ(names, c.names) << c.mask;
    // Totals always cover the whole archive.
    EXPECT_EQ(r.totals.memberCount, 4) << c.mask;
  }
}

TEST(ZipReader, DialogListsGetNamesAndListingsGetText) {
  TempDir dir;
  std::string archive = Make(dir, "comments");
  Recording list;
  CatalogueSink listSink = fixtures::RecordingSink(list, SinkKind::DialogList);
  ASSERT_EQ(ReadZipCatalogueFile(archive, listSink, "*.*"), 1);
  // Bare names in the archive's order, with neither comment rows nor a title, and the window's
  // header and totals are left alone.
  EXPECT_EQ(list.rows, (std::vector<std::string>{"docs\\notes.txt", "long.dat", "src\\main.c", "last.txt"}));
  EXPECT_FALSE(list.totalsSet);
  EXPECT_EQ(list.paneHeader, "");

  Recording out;
  CatalogueSink outSink = fixtures::RecordingSink(out, SinkKind::OutputFile);
  ASSERT_EQ(ReadZipCatalogueFile(archive, outSink, "*.*"), 1);
  Expected x = PythonView(dir, archive);
  // Comment text runs to its first zero byte, as a C string does.
  auto text = [](const std::string& comment) { return comment.substr(0, comment.find('\0')); };
  // A listing carries the comment's text instead of its position, and the title comes last,
  // whereas the pane shows it first.
  std::string expected;
  for (size_t i = 0; i < x.members.size(); ++i) {
    expected += x.members[i] + "\r\n";
    if (!x.comments[i].empty()) expected += "> File Comment: " + text(x.comments[i]) + "\r\n";
  }
  expected += "> Title Comment: " + text(x.title) + "\r\n";
  EXPECT_TRUE(out.listing == expected) << "listing differs";
  EXPECT_FALSE(out.totalsSet);
}

TEST(ZipReader, MemoryAndFileSourcesAgree) {
  TempDir dir;
  std::string archive = InfoZipArchive(dir);
  std::string bytes = fixtures::ReadFile(archive);
  Recording fromFile = ReadPane(archive);
  Recording fromMemory;
  CatalogueSink sink = fixtures::RecordingSink(fromMemory, SinkKind::ArchivePane);
  // The name is still passed along with the bytes, since reports quote it; the rows must not
  // depend on where the bytes come from.
  EXPECT_EQ(ReadZipCatalogueFrom(MemorySource(bytes), archive, sink, "*.*"), 1);
  EXPECT_EQ(fromMemory.rows, fromFile.rows);
}

}  // namespace
