/*
 * Checks how BuildAssociationTable fills the global AssociationTable from three sources: extension
 * keys in the registration database, the "Extensions" section of the profile, and the desktop's
 * MIME files. A test first seeds its sources, then builds the table and looks records up with
 * Find. An extension already taken from the registration database is not replaced by a profile
 * entry, and the user's own associations get their places before the desktop's types. The table
 * stops at 121 records, and the fixture empties it after each test.
 */
#include "kx52/core/associations.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/platform/kx_scratch.h"

namespace {

// The settings directory (KxScratch) and the desktop's data and config directories, all private.
class AssociationsTest : public KxScratch {
 protected:
  // The base goes first because root_ is used right after it. All four variables name the same
  // directory, so files written below root_/mime and root_/applications are found through any of
  // them.
  void SetUp() override {
    KxScratch::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      setenv(name, root_.c_str(), 1);
  }
  void TearDown() override {
    AssociationTable.clear();
    KxScratch::TearDown();
  }
  // An ASSERT that fails here leaves only this helper; the calling test runs on with the key
  // missing.
  static void Registry(const char* key, const char* value) {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, 0), ERROR_SUCCESS) << key;
  }
  // Takes the extension without its dot and in exact case. The pointer leads into the table
  // itself, so don't keep it across another BuildAssociationTable.
  static const AssociationRecord* Find(const std::string& extension) {
    for (const AssociationRecord& r : AssociationTable)
      if (r.extension == extension) return &r;
    return nullptr;
  }
};

TEST_F(AssociationsTest, RegistryFirstThenProfileEntries) {
  Registry(".txt", "txtfile");
  Registry("txtfile", "Text Document");
  Registry(".zip", "Kestrix");
  Registry("Kestrix", "Kestrix");
  Registry("notanextension", "ignored");
  // Differs from the registered .txt only in case, so it must count as the same extension and add
  // no second record.
  ASSERT_TRUE(WriteProfileString("Extensions", "TXT", "notepad.exe ^.txt"));
  ASSERT_TRUE(WriteProfileString("Extensions", "bmp", "pbrush.exe ^.bmp"));
  // No caret in the value, so no record comes of it. In the next entry the caret stands first,
  // which does give a record, with an empty command.
  ASSERT_TRUE(WriteProfileString("Extensions", "wri", "write.exe"));
  ASSERT_TRUE(WriteProfileString("Extensions", "doc", "^.doc"));
  ASSERT_TRUE(WriteProfileString("Extensions", "crd", "cardfile.exe ^x ^.crd"));
  BuildAssociationTable();

  // The five are txt, zip, bmp, doc and crd. The key without a leading dot, the second txt and wri
  // add nothing.
  ASSERT_EQ(AssociationTable.size(), 5u);
  const AssociationRecord* txt = Find("txt");
  ASSERT_NE(txt, nullptr);
  EXPECT_EQ(txt->command, "txtfile");  // the registration database's class stays
  EXPECT_EQ(txt->description, "Text Document");
  EXPECT_EQ(txt->source, ASSOCIATION_REGISTRY);
  EXPECT_EQ(Find("zip")->command, "Kestrix");
  const AssociationRecord* bmp = Find("bmp");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->command, "pbrush.exe");
  EXPECT_EQ(bmp->description, "");
  EXPECT_EQ(bmp->source, ASSOCIATION_PROFILE);
  EXPECT_EQ(Find("wri"), nullptr);
  ASSERT_NE(Find("doc"), nullptr);
  EXPECT_EQ(Find("doc")->command, "");
  EXPECT_EQ(Find("crd")->command, "cardfile.exe ^x");  // the last caret counts

  // Building again replaces the table.
  BuildAssociationTable();
  EXPECT_EQ(AssociationTable.size(), 5u);
}

TEST_F(AssociationsTest, KeyNamesLongerThanAnOldPathAreReadWholeAndTheListGoesOn) {
  // Root keys in name order: the long ones come before .txt and its class, so a reader that stops
  // at a name it cannot hold loses every association after it.
  const std::string longExtension(300, 'a'), longClass = "Class " + std::string(300, 'c');
  Registry(("." + longExtension).c_str(), longClass.c_str());
  Registry(longClass.c_str(), "Long Document");
  Registry(".txt", "txtfile");
  Registry("txtfile", "Text Document");
  BuildAssociationTable();
  const AssociationRecord* longOne = Find(longExtension);
  ASSERT_NE(longOne, nullptr);
  EXPECT_EQ(longOne->command, longClass);
  EXPECT_EQ(longOne->description, "Long Document");
  ASSERT_NE(Find("txt"), nullptr);
  EXPECT_EQ(Find("txt")->description, "Text Document");
}

TEST_F(AssociationsTest, NeverMoreThan121Records) {
  for (int i = 0; i < 130; ++i) {
    // Starting at 1000 keeps every number four digits long, so name order equals number order and
    // x1000 is the first key, sure to be inside the limit.
    std::string ext = ".x" + std::to_string(1000 + i);
    Registry(ext.c_str(), "someclass");
  }
  // The 130 registered extensions have already filled the table when the profile's turn comes, so
  // this one finds no room.
  ASSERT_TRUE(WriteProfileString("Extensions", "late", "late.exe ^.late"));
  BuildAssociationTable();
  EXPECT_EQ(AssociationTable.size(), 121u);
  EXPECT_EQ(Find("late"), nullptr);
  EXPECT_NE(Find("x1000"), nullptr);
}

TEST_F(AssociationsTest, TheDesktopsManyTypesLeaveRoomForTheUsersOwn) {
  std::string globs;
  // A globs2 line is weight:type:pattern. These give extensions d1000 to d1199, more than the
  // whole table holds.
  for (int i = 0; i < 200; ++i) globs += "50:text/plain:*.d" + std::to_string(1000 + i) + "\n";
  std::filesystem::create_directories(root_ / "mime");
  std::filesystem::create_directories(root_ / "applications");
  std::ofstream(root_ / "mime" / "globs2") << globs;
  std::ofstream(root_ / "applications" / "editor.desktop")
      << "[Desktop Entry]\nName=Editor\nExec=editor %F\nMimeType=text/plain;\n";
  // Names that sort after every desktop extension.
  Registry(".zz1", "zzclass");
  Registry(".zz2", "Kestrix");
  ASSERT_TRUE(WriteProfileString("Extensions", "zz3", "ed.exe ^.zz3"));
  BuildAssociationTable();
  // The three user records plus the first 118 of the 200 desktop types make 121.
  EXPECT_EQ(AssociationTable.size(), 121u);
  ASSERT_NE(Find("zz1"), nullptr);
  EXPECT_EQ(Find("zz1")->command, "zzclass");
  ASSERT_NE(Find("zz2"), nullptr);
  ASSERT_NE(Find("zz3"), nullptr);
  EXPECT_EQ(Find("zz3")->command, "ed.exe");
  ASSERT_NE(Find("d1000"), nullptr) << "the desktop's associations fill the rest";
  // A desktop record carries the MIME type as its command, not the program from the .desktop file.
  EXPECT_EQ(Find("d1000")->command, "text/plain");
}

}  // namespace
