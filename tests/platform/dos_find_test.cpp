/*
 * Checks DOS directory searches, the wildcard matcher and the bracketed listings made for list
 * boxes. Searches start with _dos_findfirst, go on with _dos_findnext and end in a result code: 18
 * when no more entries are left, 2 when nothing matches, 3 when the directory is missing. Several
 * tests add files, links or case twins to the seeded tree first, and the expected lists also fix
 * the order of the names.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/platform/kx_scratch.h"

namespace {

class DosFind : public KxDosTree {
 protected:
  // Runs one search to its end and returns the names in the order delivered. The first call's code
  // goes to first, so a caller can tell why a search found nothing. A search that found something
  // must end with 18.
  std::vector<std::string> Find(const char* pattern, unsigned attributes, unsigned* first = nullptr) {
    std::vector<std::string> names;
    _find_t f;
    unsigned r = _dos_findfirst(pattern, attributes, &f);
    if (first) *first = r;
    for (; r == 0; r = _dos_findnext(&f)) names.push_back(f.name);
    EXPECT_TRUE(names.empty() || r == 18u);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(DosFind, AttributeFiltersAndWildcards) {
  Write(tree_ / "Mixed" / "b.txt", "b");
  // The attribute bits only add to the ordinary files: _A_HIDDEN brings in .hidden, _A_SUBDIR the
  // directories. Order ignores case, so b.txt comes before Data.ZIP, where byte order would put it
  // last. A pattern ending in ".*" also matches a name without a dot, and a path ending in a
  // backslash lists the whole directory.
  struct Case {
    const char* pattern;
    unsigned attributes;
    Names want;
  } cases[] = {
      {"T:\\MIXED\\*.*", _A_NORMAL, {"b.txt", "Data.ZIP", "NoExt"}},
      {"T:\\MIXED\\*.*", _A_HIDDEN, {".hidden", "b.txt", "Data.ZIP", "NoExt"}},
      {"T:\\MIXED\\*.*", _A_SUBDIR, {".", "..", "b.txt", "Data.ZIP", "NoExt", "SubDir"}},
      {"T:\\mixed\\*.zip", _A_SUBDIR, {"Data.ZIP"}},
      {"T:\\MIXED\\?.TXT", _A_NORMAL, {"b.txt"}},
      {"T:\\MIXED\\noext.*", _A_NORMAL, {"NoExt"}},
      {"T:\\MIXED\\SUB*", _A_NORMAL, {}},
      {"T:\\MIXED\\SUB*", _A_SUBDIR, {"SubDir"}},
      {"T:\\*.*", _A_SUBDIR, {"Mixed"}},  // no "." or ".." at a drive root
      {"T:\\MIXED\\SUBDIR\\", _A_NORMAL, {"ReadMe.Txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern, c.attributes), c.want) << c.pattern << " " << c.attributes;
}

TEST_F(DosFind, EntriesCarrySizeTimeAndAttributes) {
  _find_t f;
  ASSERT_EQ(_dos_findfirst("T:\\MIXED\\DATA.ZIP", _A_NORMAL, &f), 0u);
  EXPECT_STREQ(f.name, "Data.ZIP");
  // The file holds "zipdata", seven bytes.
  EXPECT_EQ(f.size, 7);
  EXPECT_EQ(static_cast<unsigned>(f.attrib), static_cast<unsigned>(_A_ARCH));
  WORD d, t;
  // Only the date is compared, since the time of day moves on between making the file and this
  // line.
  KxUnixToDosTime(static_cast<int64_t>(time(nullptr)), &d, &t);
  EXPECT_EQ(f.wr_date, d);
  EXPECT_EQ(_dos_findnext(&f), 18u);
}

TEST_F(DosFind, FailuresAndVolumeLabels) {
  unsigned r = 0;
  // A missing name in an existing directory gives 2, while a missing directory gives 3.
  EXPECT_EQ(Find("T:\\MIXED\\*.ARJ", _A_NORMAL, &r), Names{});
  EXPECT_EQ(r, 2u);
  Find("T:\\NOWHERE\\*.*", _A_NORMAL, &r);
  EXPECT_EQ(r, 3u);
  Find("T:\\*.*", _A_VOLID, &r);
  EXPECT_EQ(r, 2u);  // a plain directory tree has no label
  // The file is written whole, so both drive mappings are given again. The drive type then serves
  // as the volume label, in upper case, and the next search already sees it.
  Write(windir_ / "PLATFORM.INI", "[Drives]\nC=/\nT=" + tree_.string() + "\n[Drive Types]\nT=RamDisk\n");
  EXPECT_EQ(Find("T:\\*.*", _A_VOLID), Names{"RAMDISK"});
  // An abandoned search can be closed; closing twice is harmless.
  _find_t f;
  ASSERT_EQ(_dos_findfirst("T:\\MIXED\\*.*", _A_NORMAL, &f), 0u);
  _dos_findclose(&f);
  _dos_findclose(&f);
  // Entries were still left when the search was closed, yet it must not go on.
  EXPECT_EQ(_dos_findnext(&f), 18u);
}

TEST_F(DosFind, NamesWithoutWildcardsFindOneEntryWithoutRegardToCase) {
  // Names that differ only in case can stand side by side on the host. The sizes 1, 3 and 2 tell
  // which of the twins was found.
  Write(tree_ / "Mixed" / "Note.txt", "1");
  Write(tree_ / "Mixed" / "NOTE.TXT", "333");
  Write(tree_ / "Mixed" / "twin", "22");
  std::filesystem::create_directories(tree_ / "Mixed" / "Twin");
  // In byte order "NOTE.TXT" comes before "Note.txt", and "Twin" before "twin". So TWIN finds the
  // directory when _A_SUBDIR is given, and otherwise passes over it to the file. A path that goes
  // through the file DATA.ZIP fails with 3, as for a missing directory.
  struct Case {
    const char* pattern;
    unsigned attributes;
    unsigned result;
    const char* name;
    long size;
  } cases[] = {
      {"T:\\MIXED\\DATA.ZIP", _A_NORMAL, 0, "Data.ZIP", 7},
      {"T:\\MIXED\\Note.txt", _A_NORMAL, 0, "Note.txt", 1},  // the spelling given, when it exists
      {"T:\\MIXED\\NOTE.TXT", _A_NORMAL, 0, "NOTE.TXT", 3},
      {"T:\\MIXED\\note.Txt", _A_NORMAL, 0, "NOTE.TXT", 3},  // else the first in name order
      {"T:\\MIXED\\TWIN", _A_NORMAL, 0, "twin", 2},          // the directory twin is not a file
      {"T:\\MIXED\\TWIN", _A_SUBDIR, 0, "Twin", 0},
      {"T:\\MIXED\\SUBDIR", _A_NORMAL, 2, "", 0},
      {"T:\\MIXED\\.HIDDEN", _A_NORMAL, 2, "", 0},
      {"T:\\MIXED\\.HIDDEN", _A_HIDDEN, 0, ".hidden", 1},
      {"T:\\MIXED\\GONE.TXT", _A_NORMAL, 2, "", 0},
      {"T:\\NOWHERE\\DATA.ZIP", _A_NORMAL, 3, "", 0},
      {"T:\\MIXED\\DATA.ZIP\\X", _A_NORMAL, 3, "", 0},
  };
  for (const Case& c : cases) {
    _find_t f{};
    ASSERT_EQ(_dos_findfirst(c.pattern, c.attributes, &f), c.result) << c.pattern << " " << c.attributes;
    // After a failed search no entry fields are checked.
    if (c.result != 0) continue;
    EXPECT_STREQ(f.name, c.name) << c.pattern;
    EXPECT_EQ(f.size, c.size) << c.pattern;
    EXPECT_EQ(_dos_findnext(&f), 18u) << c.pattern;
  }
  // A name removed after it was found is gone at once, though its directory was looked at before.
  std::filesystem::remove(tree_ / "Mixed" / "NOTE.TXT");
  _find_t f{};
  ASSERT_EQ(_dos_findfirst("T:\\MIXED\\note.Txt", _A_NORMAL, &f), 0u);
  EXPECT_STREQ(f.name, "Note.txt");
  std::filesystem::remove(tree_ / "Mixed" / "Note.txt");
  EXPECT_EQ(_dos_findfirst("T:\\MIXED\\NOTE.TXT", _A_NORMAL, &f), 2u);
}

TEST_F(DosFind, DirectoryListingsFindLinkedDirectoriesAndCaseTwins) {
  Write(tree_ / "Mixed" / "twin", "22");
  std::filesystem::create_directories(tree_ / "Mixed" / "Twin");
  std::filesystem::create_directory_symlink(tree_ / "Mixed" / "SubDir", tree_ / "Mixed" / "Linked");
  std::filesystem::create_symlink(tree_ / "Mixed" / "NoExt", tree_ / "Mixed" / "FileLink");
  std::vector<std::string> entries;
  // DDL_EXCLUSIVE leaves out the ordinary files. A link to a directory counts as a directory,
  // while FileLink, which leads to a file, shows up only in the file listing below.
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_DIRECTORY | DDL_EXCLUSIVE, entries));
  EXPECT_EQ(entries, (Names{"[..]", "[Linked]", "[SubDir]", "[Twin]"}));
  // Without wildcards the pattern still matches both twin and Twin, and the flags decide which one
  // is listed.
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\TWIN", DDL_DIRECTORY | DDL_EXCLUSIVE, entries));
  EXPECT_EQ(entries, Names{"[Twin]"});
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_READWRITE, entries));
  EXPECT_EQ(entries, (Names{"Data.ZIP", "FileLink", "NoExt", "twin"}));
}

TEST_F(DosFind, WildcardsMatchWithoutRegardToCase) {
  // "*.*" and "NAME.*" match names that have no dot. A pattern must cover the whole name, so
  // "*.zip" fails on "a.zip.bak", and "?" stands for exactly one character, so "A?C" fails on
  // "ac".
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {{"*.*", "NoExt", true},       {"*.ZIP", "a.zip", true},    {"*.zip", "a.zip.bak", false},
               {"A?C", "abc", true},         {"A?C", "ac", false},        {"*.tar.gz", "x.TAR.GZ", true},
               {"read*.t*", "ReadMe.Txt", true}, {"NAME.*", "name", true}, {"NAME.*", "names", false},
               {"*", "", true},              {"a*b*c", "aXbYbZc", true},  {"a*b*c", "aXbYbZ", false}};
  for (const Case& c : cases) EXPECT_EQ(KxWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosFind, ListingsForListBoxes) {
  std::vector<std::string> entries;
  // Entries come in groups, files first, then directories, then drives. The group order holds even
  // though ".." would sort ahead of other names.
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE, entries));
  EXPECT_EQ(entries, (Names{"[..]", "[SubDir]", "[-c-]", "[-t-]"}));
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_READWRITE, entries));
  EXPECT_EQ(entries, (Names{"Data.ZIP", "NoExt"}));
  // Without DDL_EXCLUSIVE the hidden files join the ordinary ones; with it, as in the next call,
  // they stand alone.
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_HIDDEN | DDL_DIRECTORY, entries));
  EXPECT_EQ(entries, (Names{".hidden", "Data.ZIP", "NoExt", "[..]", "[SubDir]"}));
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.*", DDL_HIDDEN | DDL_EXCLUSIVE, entries));
  EXPECT_EQ(entries, Names{".hidden"});
  // No match is still a success, and the list must be emptied of what the last call left in it.
  // Only a missing directory returns false.
  ASSERT_TRUE(KxDirectoryListing("T:\\MIXED\\*.ARJ", DDL_READWRITE, entries));
  EXPECT_EQ(entries, Names{});
  EXPECT_FALSE(KxDirectoryListing("T:\\NOWHERE\\*.*", DDL_READWRITE, entries));
}

}  // namespace
