// Reading kx52.ini: defaults of a fresh start, on/off and true/false readings, fallbacks, paths.
#include <string>
#include <vector>

#include "kx52/drivers/switch_settings.h"
#include "tests/core/settings_fixture.h"

namespace {

// Checks what the readers make of a kx52.ini that is absent, partly filled or wrong. The tests
// write a short file with WriteIni, which also reloads Paths, and then compare the results with a
// table of expected values. ReadSettingFlag and the other Read functions see the new file
// directly, while the shared ConfirmFlags and Switches change only when LoadConfirmFlags and
// LoadSwitchSettings are called, so those calls have to follow each WriteIni. FieldString hands a
// path field back unchanged for the comparisons.
std::string FieldString(const std::string& field) { return field; }

using SettingsReading = SettingsTest;

TEST_F(SettingsReading, FreshStartWithoutIniGivesTheDefaults) {
  LoadConfirmFlags();
  LoadSwitchSettings(programDos_);
  EXPECT_TRUE(ReadSettingFlag(Setting::Toolbar));
  EXPECT_TRUE(ReadSettingFlag(Setting::Drivebar));
  EXPECT_EQ(ReadModeSetting(), ModeSetting::Manager);
  EXPECT_TRUE(StartInManagerMode(ReadModeSetting(), false));
  EXPECT_TRUE(Switches.overwriteExistingFiles);
  // Compared as a whole and not bit by bit, so a further flag that is on by default, such as
  // SAVE_ARCHIVE_NAMES, would fail too.
  EXPECT_EQ(ConfirmFlags, CONFIRM_COPY | CONFIRM_DELETE | CONFIRM_DEL_DIR | CONFIRM_MOVE |
                              CONFIRM_DRAG_N_DROP | CONFIRM_TARGET_DIR);
  SavedWindow w;
  EXPECT_FALSE(ReadWindowSection(1, w));
  EXPECT_EQ(Switches.pathStorage, PathStorage::Relative);
  EXPECT_EQ(Switches.pendingPathStorage, kPathStorageRelativeButton);
  for (bool on : {Switches.password, Switches.maximumCompression, Switches.fasterCompression,
                  Switches.fastestCompression, Switches.noCompression, Switches.recurseSubdirs,
                  Switches.keepOrigArcDate, Switches.multiVolumeSupport, Switches.restoreSubdirs,
                  Switches.extractOnlyNewerFiles, Switches.usePkzip, Switches.viewArchiveProgress,
                  Switches.zipDpmi, Switches.slowMemCopy, Switches.oldPkzip})
    EXPECT_FALSE(on);

  FramePlacement p = ReadFramePlacement();
  // -32768 is the reading of a coordinate that has no number in the file.
  EXPECT_EQ(p.x, -32768);
  EXPECT_EQ(p.height, -32768);
  EXPECT_EQ(p.show, FrameShow::Normal);

  // With no keys at all the directories fall back to the program directory, and the temporary
  // directory and the keyboard program are named below it.
  EXPECT_EQ(FieldString(Paths.workDirectory), programDos_);
  EXPECT_EQ(FieldString(Paths.targetDirectory), programDos_);
  EXPECT_EQ(FieldString(Paths.expressArchiveDirectory), programDos_);
  EXPECT_EQ(FieldString(Paths.virusProgram), "clamscan -r");
  EXPECT_EQ(FieldString(Paths.tempDirectory), programDos_ + "\\KX5TEMP");
  EXPECT_EQ(FieldString(Paths.keyboardProgram), programDos_ + "\\kxkbdtrp.exe");
  EXPECT_EQ(ReadSettingText(Setting::WinEnv), "");
  // Reading never makes the file.
  EXPECT_FALSE(std::filesystem::exists(IniFile()));
}

// A value as written by hand and how an on/off and a true/false key read it.
struct FlagCase {
  const char* value;
  // Expected from Toolbar, a key that knows On and Off.
  bool onOff;
  // Expected from copy, a key that knows True and False.
  bool trueFalse;
};

// Toolbar and copy are both on by default, yet a value such as "yes", "1" or the empty text reads
// as off. So the default is for a missing key only, and a wrong value counts as false. The word
// must match whole: ONION and TRUEST do not.
TEST_F(SettingsReading, OnOffAndTrueFalseInAnyCaseAndWrongValues) {
  const FlagCase cases[] = {
      {"On", true, false},     {"ON", true, false},     {"on", true, false},
      {"oN", true, false},     {"Off", false, false},   {"yes", false, false},
      {"1", false, false},     {"", false, false},      {"ONION", false, false},
      {"True", false, true},   {"TRUE", false, true},   {"true", false, true},
      {"tRuE", false, true},   {"False", false, false}, {"TRUEST", false, false},
  };
  for (const FlagCase& c : cases) {
    // The same value goes under both keys, so a row also shows that True does not switch an on/off
    // key on, nor On a true/false key.
    WriteIni(std::string("[switches]\nToolbar=") + c.value + "\n[Confirmation]\ncopy=" + c.value + "\n");
    EXPECT_EQ(ReadSettingFlag(Setting::Toolbar), c.onOff) << c.value;
    LoadConfirmFlags();
    EXPECT_EQ((ConfirmFlags & CONFIRM_COPY) != 0, c.trueFalse) << c.value;
    // The others keep their defaults.
    EXPECT_TRUE(ReadSettingFlag(Setting::Drivebar)) << c.value;
    EXPECT_TRUE(ConfirmFlags & CONFIRM_MOVE) << c.value;
  }
}

// At most one of the four flags is set: the first key that is on, in the order maximum, faster,
// fastest, none. With fastest and none both on, only fastest is set.
TEST_F(SettingsReading, CompressionKeysAreExclusiveInTheirOrder) {
  struct Case {
    const char* keys;
    bool maximum, faster, fastest, none;
  } cases[] = {
      {"", false, false, false, false},
      {"maximum_compression=ON\nfastest_compression=ON\n", true, false, false, false},
      {"faster_compression=on\nno_compression=on\n", false, true, false, false},
      {"fastest_compression=On\nno_compression=On\n", false, false, true, false},
      {"no_compression=On\n", false, false, false, true},
      {"maximum_compression=On\nfaster_compression=On\nfastest_compression=On\nno_compression=On\n",
       true, false, false, false},
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[switches]\n") + c.keys);
    // Switches carries over from row to row, so the load must also clear flags: the second row
    // sets maximum, and the third expects it off again.
    LoadSwitchSettings(programDos_);
    EXPECT_EQ(Switches.maximumCompression, c.maximum) << c.keys;
    EXPECT_EQ(Switches.fasterCompression, c.faster) << c.keys;
    EXPECT_EQ(Switches.fastestCompression, c.fastest) << c.keys;
    EXPECT_EQ(Switches.noCompression, c.none) << c.keys;
  }
}

// One value is tried as store_pathnames and as Mode. An unknown path storage falls back to
// Relative, but an unknown mode becomes Other and not the default. "Full" therefore gives Full and
// Other, and "Manager" gives Relative and Manager.
TEST_F(SettingsReading, StorePathnamesAndModeFallBack) {
  struct Case {
    const char* value;  // null: no key at all
    PathStorage storage;
    ModeSetting mode;
  } cases[] = {
      {nullptr, PathStorage::Relative, ModeSetting::Manager},
      {"Full", PathStorage::Full, ModeSetting::Other},
      {"full", PathStorage::Full, ModeSetting::Other},
      {"NONE", PathStorage::None, ModeSetting::Other},
      {"Relative", PathStorage::Relative, ModeSetting::Other},
      {"Fuller", PathStorage::Relative, ModeSetting::Other},
      {"", PathStorage::Relative, ModeSetting::Other},
      {"Manager", PathStorage::Relative, ModeSetting::Manager},
      {"express", PathStorage::Relative, ModeSetting::Express},
  };
  for (const Case& c : cases) {
    // A null value writes an empty file, which keeps a missing key apart from a key with an empty
    // value: Mode reads as Manager for the first and as Other for the second.
    WriteIni(c.value ? std::string("[switches]\nstore_pathnames=") + c.value + "\nMode=" + c.value + "\n" : "");
    LoadSwitchSettings(programDos_);
    const char* shown = c.value ? c.value : "(none)";
    EXPECT_EQ(Switches.pathStorage, c.storage) << shown;
    // The pending choice is kept as a button number and must follow the loaded storage.
    EXPECT_EQ(Switches.pendingPathStorage, PathStorageButton(c.storage)) << shown;
    EXPECT_EQ(ReadModeSetting(), c.mode) << shown;
  }
  // Express starts in Manager mode only with an archive to open; anything unknown is Express.
  EXPECT_FALSE(StartInManagerMode(ModeSetting::Express, false));
  EXPECT_TRUE(StartInManagerMode(ModeSetting::Express, true));
  EXPECT_FALSE(StartInManagerMode(ModeSetting::Other, true));
}

TEST_F(SettingsReading, PathFieldsFollowTheirRule) {
  struct Case {
    const char* keys;
    const char* work;
    const char* target;
  } cases[] = {
      // Target missing: the work directory; Target empty: the program directory.
      {"Working Directory=C:\\WORK\\\n", "C:\\WORK", "C:\\WORK"},
      {"Working Directory=C:\\WORK\nTarget=\n", "C:\\WORK", "<program>"},
      {"Working Directory=\nTarget=C:\\\n", "<program>", "C:"},
      {"Target=C:\\OUT\\\\\n", "<program>", "C:\\OUT\\"},
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[Defaults]\n") + c.keys);
    // "<program>" stands for the program directory, which is known only once the fixture has made
    // it.
    auto expect = [&](const char* want) { return std::string(want) == "<program>" ? programDos_ : want; };
    EXPECT_EQ(FieldString(Paths.workDirectory), expect(c.work)) << c.keys;
    EXPECT_EQ(FieldString(Paths.targetDirectory), expect(c.target)) << c.keys;
    // No row has a key for the source or the express file directory, so these two always follow
    // the work directory.
    EXPECT_EQ(FieldString(Paths.sourceDirectory), expect(c.work)) << c.keys;
    EXPECT_EQ(FieldString(Paths.expressFileDirectory), expect(c.work)) << c.keys;
  }
}

TEST_F(SettingsReading, NumbersTakeTheirDefaultWhenNotNumbers) {
  // y is not a number and h is empty, so both read as the default, while the negative w is a
  // proper number and is kept.
  WriteIni("[Coordinates]\nx=120\ny=abc\nw=-5\nh=\nWinStatus=maximized\n");
  FramePlacement p = ReadFramePlacement();
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, -32768);
  EXPECT_EQ(p.width, -5);
  EXPECT_EQ(p.height, -32768);
  EXPECT_EQ(p.show, FrameShow::Maximized);
}

// Without keys the weight is 400 on the 640 and 800 wide screens and 700 at 1024. The height is
// minus points times pixels per inch over 72, cut and not rounded: 8 * 96 / 72 = 10.67 gives -10,
// 8 * 120 / 72 = 13.33 gives -13, and 12 * 96 / 72 gives -16. In the last row the explicit
// PointSize and Weight replace both computed values.
TEST_F(SettingsReading, FontDefaultsFollowTheScreen) {
  struct Case {
    int screenWidth, pixelsPerInch;
    const char* keys;
    int weight, height, desired;
  } cases[] = {
      {800, 96, "", 400, -10, 8},
      {1024, 96, "", 700, -10, 8},
      {640, 120, "", 400, -13, 8},
      {1024, 96, "DesiredPointSize=12\n", 700, -16, 12},
      {1024, 96, "DesiredPointSize=12\nPointSize=-20\nWeight=100\n", 100, -20, 12},
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[Current Font]\n") + c.keys);
    FontSettings f = ReadFontSettings(c.screenWidth, c.pixelsPerInch);
    EXPECT_EQ(f.face, "MS Sans Serif") << c.keys;
    EXPECT_EQ(f.weight, c.weight) << c.screenWidth << " " << c.keys;
    EXPECT_EQ(f.height, c.height) << c.pixelsPerInch << " " << c.keys;
    EXPECT_EQ(f.desiredPointSize, c.desired) << c.keys;
    EXPECT_EQ(f.italic, 0);
    EXPECT_EQ(f.textColor, 0u);
  }
}

TEST_F(SettingsReading, FontDefaultsOfTheHeadlessScreen) {
  // The headless display is 1024 pixels wide at 96 pixels per inch.
  setenv("KX_HEADLESS", "1", 1);
  // No file was written, so these are the same defaults as in the row for 1024 and 96 above.
  FontSettings f = ReadScreenFontSettings();
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.height, -10);
  LOGFONT font = LogFontOf(f);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(font.lfHeight, -10);
  EXPECT_EQ(font.lfWeight, 700);
}

// The release counts as old only when the whole text 1989-1990 stands at offset 29348. One byte
// earlier does not count, nor does a file that ends inside the text, as in the last row. Both
// spellings of the file name are found.
TEST_F(SettingsReading, PkzipReleaseIsProbedAtItsOffset) {
  struct Case {
    const char* name;  // null: no PKZIP.EXE
    long offset;
    const char* text;
    bool old;
  } cases[] = {
      {nullptr, 0, "", false},
      {"PKZIP.EXE", 29348, "1989-1990", true},
      {"pkzip.exe", 29348, "1989-1990", true},
      {"PKZIP.EXE", 29348, "1993-1996", false},
      {"PKZIP.EXE", 29347, "1989-1990", false},
      {"PKZIP.EXE", 29348, "1989-19", false},
  };
  for (const Case& c : cases) {
    // Where file names are case-sensitive these are two files, and one left from the previous row
    // would be probed again. Removing a file that is not there is no error.
    std::filesystem::remove(root_ / "Program" / "PKZIP.EXE");
    std::filesystem::remove(root_ / "Program" / "pkzip.exe");
    if (c.name) {
      std::ofstream out(root_ / "Program" / c.name, std::ios::binary);
      // The padding places the text at exactly c.offset, so the file ends right after it.
      out << std::string(c.offset, 'x') << c.text;
    }
    EXPECT_EQ(IsOldPkzip(programDos_), c.old) << (c.name ? c.name : "none") << " " << c.offset << " " << c.text;
  }
}

}  // namespace
