// Writing kx52.ini back: toggles, confirmations, placement, the font, window sections, menus.
#include <string>

#include "kx52/drivers/switch_settings.h"
#include "tests/core/settings_fixture.h"

namespace {

using SettingsWriting = SettingsTest;

// Each setter writes to the file at once, which is why the text can be checked after every call
// without a step that saves.
TEST_F(SettingsWriting, ToggleWrittenBackReadsOffInTheFile) {
  WriteSettingFlag(Setting::Drivebar, false);
  EXPECT_NE(IniText().find("[switches]"), std::string::npos);
  EXPECT_NE(IniText().find("Drivebar=Off"), std::string::npos) << IniText();
  EXPECT_FALSE(ReadSettingFlag(Setting::Drivebar));
  WriteSettingFlag(Setting::Drivebar, true);
  EXPECT_NE(IniText().find("Drivebar=On"), std::string::npos) << IniText();
  // The old line must be gone: a second Drivebar line beside it would leave two answers in the
  // file.
  EXPECT_EQ(IniText().find("Drivebar=Off"), std::string::npos) << IniText();

  // SetSwitch and SetPathStorage change the Switches record and the file together, so both are
  // checked.
  SetSwitch(Setting::ViewArchiveProgress, true);
  EXPECT_TRUE(Switches.viewArchiveProgress);
  EXPECT_NE(IniText().find("ViewArchiveProgress=On"), std::string::npos) << IniText();
  SetPathStorage(PathStorage::None);
  EXPECT_EQ(Switches.pathStorage, PathStorage::None);
  EXPECT_NE(IniText().find("store_pathnames=None"), std::string::npos) << IniText();
  // Fills Switches from the file again, so the last two checks are about what was stored.
  LoadSwitchSettings(programDos_);
  EXPECT_TRUE(Switches.viewArchiveProgress);
  EXPECT_EQ(Switches.pathStorage, PathStorage::None);
}

TEST_F(SettingsWriting, EverySwitchKeyRoundTripsThroughTheRecord) {
  int held = 0;
  for (int i = 0; i < static_cast<int>(Setting::Count); ++i) {
    Setting s = static_cast<Setting>(i);
    // Settings that have no field in the Switches record give null here and are passed over.
    if (!SwitchFlag(s)) continue;
    ++held;
    SCOPED_TRACE(SettingInfo(s).key);
    EXPECT_EQ(SettingInfo(s).type, SettingType::OnOff);
    bool wasDefault = *SwitchFlag(s);
    // The opposite of the default is stored, as a key that was never written or never read would
    // still come back with its default.
    SetSwitch(s, !wasDefault);
    LoadSwitchSettings(programDos_);
    EXPECT_EQ(*SwitchFlag(s), !wasDefault);
    // Put back before the next key. The compression keys exclude one another, so maximum left on
    // would make the faster key read as off in its own round.
    SetSwitch(s, wasDefault);
    LoadSwitchSettings(programDos_);
    EXPECT_EQ(*SwitchFlag(s), wasDefault);
  }
  // Guards the loop itself: a setting that lost its field would be skipped above without any
  // failure.
  EXPECT_EQ(held, 32);
}

TEST_F(SettingsWriting, ConfirmationsAreWrittenTrueOrFalse) {
  // Set directly in the shared flags, so that WriteConfirmFlags has bits both on and off to write.
  ConfirmFlags = CONFIRM_DELETE | CONFIRM_TARGET_DIR;
  WriteConfirmFlags();
  std::string text = IniText();
  EXPECT_NE(text.find("copy=False"), std::string::npos) << text;
  EXPECT_NE(text.find("delete=True"), std::string::npos) << text;
  EXPECT_LT(text.find("copy="), text.find("move="));
  EXPECT_LT(text.find("move="), text.find("delete="));
  WriteSaveArchiveNames(true);
  EXPECT_TRUE(ConfirmFlags & SAVE_ARCHIVE_NAMES);
  // Cleared first, so that the flags found after the load can only have come from the file.
  ConfirmFlags = 0;
  LoadConfirmFlags();
  EXPECT_EQ(ConfirmFlags, CONFIRM_DELETE | CONFIRM_TARGET_DIR | SAVE_ARCHIVE_NAMES);
}

TEST_F(SettingsWriting, PlacementModeAndPathsRoundTrip) {
  // The fields are x, y, width, height and show. The negative y must survive, as a window may
  // stand partly off the screen.
  WriteFramePlacement({10, -20, 640, 480, FrameShow::Minimized});
  WriteModeSetting(false);
  // The trailing backslash given here is dropped, as the check of Target below expects.
  WritePathSetting(Setting::Target, "C:\\OUT\\");
  EXPECT_NE(IniText().find("WinStatus=Minimized"), std::string::npos) << IniText();
  EXPECT_NE(IniText().find("Mode=Express"), std::string::npos) << IniText();
  FramePlacement p = ReadFramePlacement();
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -20);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.show, FrameShow::Minimized);
  EXPECT_EQ(ReadModeSetting(), ModeSetting::Express);
  EXPECT_EQ(ReadSettingText(Setting::Target), "C:\\OUT");
  // A null value deletes the key, which then reads as its default.
  WriteSettingText(Setting::WinStatus, nullptr);
  EXPECT_EQ(IniText().find("WinStatus"), std::string::npos) << IniText();
  EXPECT_EQ(ReadFramePlacement().show, FrameShow::Normal);
}

// A DOS path of exactly `length` characters under C:\, its names of mixed case and blanks.
std::string PathOfLength(size_t length) {
  std::string path = "C:\\";
  for (int n = 0; path.size() < length; ++n) path += "Deep Dir " + std::to_string(n) + "\\";
  path.resize(length);
  // A backslash or blank at the cut would be lost on the way through the file, so it is replaced
  // and not removed, which keeps the exact length.
  if (path.back() == '\\' || path.back() == ' ') path.back() = 'x';  // values lose trailing blanks
  return path;
}

TEST_F(SettingsWriting, PathsAndProgramsAreStoredAndReadBackWhole) {
  struct Key {
    Setting setting;
    // The member of Paths that LoadPathSettings fills from this setting.
    std::string PathSettings::*copy;
  } keys[] = {
      {Setting::Source, &PathSettings::sourceDirectory},
      {Setting::Target, &PathSettings::targetDirectory},
      {Setting::WorkingDirectory, &PathSettings::workDirectory},
      {Setting::ExpFileDir, &PathSettings::expressFileDirectory},
      {Setting::ExpArcDir, &PathSettings::expressArchiveDirectory},
      {Setting::VirusDetector, &PathSettings::virusProgram},
      {Setting::ArcProgram, &PathSettings::arcProgram},
      {Setting::LzhProgram, &PathSettings::lzhProgram},
  };
  // 9000 is past the first read's buffer, which the reader grows.
  for (size_t length : {size_t(300), size_t(4000), size_t(9000)}) {
    int n = 0;
    for (const Key& k : keys) {
      // Each key gets a path one character shorter than the one before, 300 down to 293 in the
      // first round. All eight values differ, so a key loaded into the wrong field is noticed.
      const std::string path = PathOfLength(length - static_cast<size_t>(n++));
      // Directories are given a backslash that WritePathSetting must take off again. The program
      // settings are plain text and are written as they are.
      if (SettingInfo(k.setting).type == SettingType::Path)
        WritePathSetting(k.setting, path + "\\");
      else
        WriteSettingText(k.setting, path.c_str());
    }
    LoadPathSettings(programDos_);
    const std::string text = IniText();
    // Counting starts again, so the second loop builds the same paths in the same order.
    n = 0;
    for (const Key& k : keys) {
      const std::string path = PathOfLength(length - static_cast<size_t>(n++));
      const char* key = SettingInfo(k.setting).key;
      // Stored as the key's one line, the trailing backslash of a directory left off.
      EXPECT_NE(text.find(std::string(key) + "=" + path + "\n"), std::string::npos) << key << " " << length;
      EXPECT_EQ(ReadSettingText(k.setting), path) << key << " " << length;
      // Checks the loaded record as well as the direct read above, because the two could cut a
      // long value separately.
      EXPECT_EQ(Paths.*k.copy, path) << key << " " << length;
    }
  }
}

TEST_F(SettingsWriting, LongMasksAndMenuEntriesComeBackWhole) {
  // The mask holds a blank after the semicolon and letters of both cases, and none of that may
  // change on the way.
  const std::string mask = PathOfLength(4000) + "\\*.TXT; *.Doc";
  // The fields are directory, archive, minMax, x, y, width, height, split, dirMask, archiveMask
  // and active. The two masks differ, so one stored in place of the other would show.
  SavedWindow w{"C:\\DATA", "", "Restored", 1, 2, 3, 4, 300, mask, mask + ";*.zip", false};
  WriteWindowSection(5, w);
  SavedWindow r;
  ASSERT_TRUE(ReadWindowSection(5, r));
  EXPECT_EQ(r.dirMask, w.dirMask);
  EXPECT_EQ(r.archiveMask, w.archiveMask);

  // The fields are text, program, parameters and runMinimized. The parameters are far longer than
  // the program, so both lengths are tried in one entry.
  const MenuEntry entry{"Long", PathOfLength(300) + "\\TOOL.EXE", "/x " + PathOfLength(5000), "App2"};
  WriteMenuEntry(kApplicationEntries, 2, entry);
  MenuEntry back = ReadMenuEntry(kApplicationEntries, 2);
  EXPECT_EQ(back.program, entry.program);
  EXPECT_EQ(back.parameters, entry.parameters);
}

void ExpectSameFont(const FontSettings& a, const FontSettings& b) {
  EXPECT_EQ(a.face, b.face);
  // The numeric fields are compared through member pointers, and a failure prints the index in
  // this list. A new numeric field of FontSettings has to be added here to be compared at all.
  const int FontSettings::*fields[] = {&FontSettings::height, &FontSettings::desiredPointSize,
                                       &FontSettings::weight, &FontSettings::italic,
                                       &FontSettings::underline, &FontSettings::strikeOut,
                                       &FontSettings::charSet, &FontSettings::outPrecision,
                                       &FontSettings::clipPrecision, &FontSettings::quality,
                                       &FontSettings::pitchAndFamily};
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(a.*fields[i], b.*fields[i]) << "field " << i;
  EXPECT_EQ(a.textColor, b.textColor);
}

TEST_F(SettingsWriting, FontKeysRoundTripInTheirOrderAndThroughALogicalFont) {
  // The colour has its low 24 bits set, which is 16777215 in the decimal form the file uses.
  FontSettings f{"Courier New", -16, 12, 700, 1, 0, 1, 2, 3, 4, 5, 49, 0x00FFFFFF};
  WriteFontSettings(f);
  std::string text = IniText();
  EXPECT_NE(text.find("TextColor=16777215"), std::string::npos) << text;
  const char* order[] = {"font=", "PointSize=", "DesiredPointSize=", "Weight=", "Italic=",
                         "Underline=", "StrikeOut=", "CharSet=", "OutPrecision=", "ClipPrecision=",
                         "Quality=", "PitchAndFamily=", "TextColor="};
  // The search includes the line break before the key, as a plain "PointSize=" would also be found
  // inside "DesiredPointSize=".
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(text.find(std::string("\n") + order[i - 1]), text.find(std::string("\n") + order[i])) << order[i];
  // Explicit keys win over the screen's defaults.
  FontSettings back = ReadFontSettings(640, 120);
  ExpectSameFont(back, f);
  // A LOGFONT has no room for the point size or the text colour, so these two are passed beside
  // it.
  ExpectSameFont(FontSettingsOf(LogFontOf(back), back.desiredPointSize, back.textColor), f);

  // A face of 32 characters fits the file but not a logical font.
  f.face = std::string(32, 'F');
  WriteFontSettings(f);
  EXPECT_EQ(ReadFontSettings(640, 96).face, f.face);
  // LF_FACESIZE is 32 and counts the closing zero, so 31 characters of the face are left.
  EXPECT_EQ(std::string(LogFontOf(f).lfFaceName), f.face.substr(0, LF_FACESIZE - 1));
}

TEST_F(SettingsWriting, WindowSectionsAreWrittenAndReadWithEitherCase) {
  SavedWindow a{"C:\\DATA", "c:\\data\\one.zip", "Zoomed", 1, 2, 300, 200, 100, "*.*", "*.TXT", true};
  SavedWindow b{"C:\\", "", "Restored", 5, 6, 7, 8, 400, "*.ZIP;*.ARJ", "*.*", false};
  WriteWindowSection(1, a);
  WriteWindowSection(2, b);
  std::string text = IniText();
  EXPECT_NE(text.find("[Window1]"), std::string::npos) << text;
  EXPECT_NE(text.find("Coords=1 2 300 200 100"), std::string::npos) << text;
  // Window 2 has no archive. It is stored under this mark and reads back as kEmptyArchiveName, not
  // as the empty text it was written from.
  EXPECT_NE(text.find("Archive={Empty Archive}"), std::string::npos) << text;
  // The search starts at the second section, because the first one rightly has the key.
  EXPECT_EQ(text.find("ActiveWindow", text.find("[Window2]")), std::string::npos) << text;

  SavedWindow r;
  ASSERT_TRUE(ReadWindowSection(1, r));
  EXPECT_EQ(r.directory, a.directory);
  EXPECT_EQ(r.archive, a.archive);
  EXPECT_EQ(r.minMax, "Zoomed");
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.split, 125);  // stored 100
  EXPECT_EQ(r.archiveMask, "*.TXT");
  EXPECT_TRUE(r.active);
  ASSERT_TRUE(ReadWindowSection(2, r));
  EXPECT_EQ(r.archive, kEmptyArchiveName);
  // A split of 400 comes back unchanged, unlike the 100 of window 1, which was written as it is
  // but read as 125.
  EXPECT_EQ(r.split, 400);
  EXPECT_EQ(r.dirMask, "*.ZIP;*.ARJ");
  EXPECT_FALSE(r.active);

  // Turning a window inactive removes the key rather than leaving a stale one.
  a.active = false;
  WriteWindowSection(1, a);
  // r still holds the values of window 2 here, so the read has to fill in every field checked.
  ASSERT_TRUE(ReadWindowSection(1, r));
  EXPECT_FALSE(r.active);

  // Long paths come back whole: a cut one could name another directory or archive.
  a.directory = "C:\\" + std::string(300, 'D') + "\\Deeper";
  a.archive = a.directory + "\\Mixed Case.ZIP";
  WriteWindowSection(1, a);
  ASSERT_TRUE(ReadWindowSection(1, r));
  EXPECT_EQ(r.directory, a.directory);
  EXPECT_EQ(r.archive, a.archive);

  DeleteWindowSections();
  EXPECT_FALSE(ReadWindowSection(1, r));
  EXPECT_FALSE(ReadWindowSection(2, r));
  // Leaving off the first letter finds both Window and window, so neither a section nor an
  // ActiveWindow key may remain.
  EXPECT_EQ(IniText().find("indow"), std::string::npos) << IniText();
}

// Coords are taken up to the first word that is no number: 10 and 20 are kept, width stays 0, and
// the missing split reads as 125. Section 4 counts as no window, since its Directory is empty even
// though it names an archive.
TEST_F(SettingsWriting, ShortOrDamagedCoordsKeepZeros) {
  WriteIni("[window3]\nDirectory=C:\\X\nCoords=10 20 junk\n[window4]\nDirectory=\nArchive=c:\\a.zip\n");
  SavedWindow r;
  ASSERT_TRUE(ReadWindowSection(3, r));
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.split, 125);
  EXPECT_EQ(r.minMax, "Restored");
  EXPECT_FALSE(ReadWindowSection(4, r));
}

// An entry is spread over three sections under one numbered key, App3 or Macro36, and RunMin3 is a
// key apart. The highest number used here, 36, makes sure that two digits work in the key.
TEST_F(SettingsWriting, MenuEntriesUseTheirThreeSections) {
  WriteMenuEntry(kApplicationEntries, 3, {"Editor", "C:\\BIN\\EDIT.EXE", "/r", "App3"});
  WriteMenuEntry(kMacroEntries, 36, {"Freshen", "PKZIP", "-f", ""});
  std::string text = IniText();
  for (const char* want : {"[Menu Text]", "[App Name]", "[App Cmnd]", "App3=Editor", "RunMin3=App3",
                           "[Macro Desc]", "[Archiver Name]", "[Macro Command]", "Macro36=-f"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  MenuEntry app = ReadMenuEntry(kApplicationEntries, 3);
  EXPECT_EQ(app.text, "Editor");
  EXPECT_EQ(app.program, "C:\\BIN\\EDIT.EXE");
  EXPECT_EQ(app.parameters, "/r");
  EXPECT_EQ(app.runMinimized, "App3");
  MenuEntry macro = ReadMenuEntry(kMacroEntries, 36);
  EXPECT_EQ(macro.program, "PKZIP");
  // The macro was written without a runMinimized text and must not pick one up from the
  // application entries.
  EXPECT_EQ(macro.runMinimized, "");
  // A number that was never written reads as an entry with empty text.
  EXPECT_EQ(ReadMenuEntry(kApplicationEntries, 4).text, "");
}

}  // namespace
