// The switch texts the settings give each engine: the table every builder reads.
#include <gtest/gtest.h>

#include "kx52/drivers/switch_settings.h"

namespace {

// Compares the text SwitchText returns for a setting and an engine's column with literal strings,
// after writing the flags into the global Switches. The cases cover settings taken one at a time,
// the two date settings whose texts depend on each other, and WholeTreeSwitch, whose text must not
// change with incAnyFileAttrib. Switches is shared state, so each case starts from a default
// SwitchSettings and each test puts the defaults back at its end.
TEST(SwitchTexts, EachSettingGivesItsTextToEachEngine) {
  struct Case {
    Setting setting;
    bool on;
    const char* zipAdd;
    const char* zipExtract;
    const char* arj;
  };
  const Case cases[] = {
      {Setting::NoCompression, true, " -e0", "", " -m0"},  // arj's -m4 is its fastest method, not storing
      {Setting::MaximumCompression, true, " -ex", "", " -m1 -jm"},
      {Setting::ExtractOnlyNewerFiles, true, "", " -n", " -u"},  // arj -f would skip files not yet on disk
      {Setting::OverwriteExistingFiles, true, "", " -o", " -jyo"},
      {Setting::IncAnyFileAttrib, true, " -w", "", " -a"},
      {Setting::ZipCompatibilityMode, false, " -=", "", ""},
      {Setting::ZipCompatibilityMode, true, "", "", ""},
      {Setting::ZipDpmi, true, " -)", " -)", ""},
      {Setting::EmsUsage, false, "", "", ""},
      {Setting::MultiVolumeSupport, true, " -&", " -&", " -va"},
      {Setting::Password, true, " -s", "", " -g"},
      {Setting::AesEncryption, true, " -ya", "", ""},
      {Setting::AesEncryption, false, "", "", ""},
  };
  for (const Case& c : cases) {
    // Packs the setting and its state into one number, so that a failure names both: a setting
    // with the value 5 shows as 10 when off and as 11 when on.
    SCOPED_TRACE(static_cast<int>(c.setting) * 2 + c.on);
    Switches = SwitchSettings{};
    *SwitchFlag(c.setting) = c.on;
    EXPECT_EQ(SwitchText(c.setting, SwitchColumn::ZipAdd), c.zipAdd);
    EXPECT_EQ(SwitchText(c.setting, SwitchColumn::ZipExtract), c.zipExtract);
    EXPECT_EQ(SwitchText(c.setting, SwitchColumn::Arj), c.arj);
  }
  Switches = SwitchSettings{};
}

TEST(SwitchTexts, TheTwoDateSettingsAreExclusive) {
  struct Case {
    bool keep, newest;
    const char* zip;
    const char* arj;
  };
  for (const Case& c : {Case{true, false, " -k", " -s1"}, Case{false, true, " -o", " -s"}, Case{true, true, "", ""},
                        Case{false, false, "", ""}}) {
    SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.newest));
    Switches = SwitchSettings{};
    Switches.keepOrigArcDate = c.keep;
    Switches.setToNewestDate = c.newest;
    // The two texts are joined, so the check does not depend on which setting supplies the switch.
    // With both flags on, each one must give an empty text.
    EXPECT_EQ(std::string(SwitchText(Setting::KeepOrigArcDate, SwitchColumn::ZipAdd)) +
                  std::string(SwitchText(Setting::SetToNewestDate, SwitchColumn::ZipAdd)),
              c.zip);
    EXPECT_EQ(std::string(SwitchText(Setting::KeepOrigArcDate, SwitchColumn::Arj)) +
                  std::string(SwitchText(Setting::SetToNewestDate, SwitchColumn::Arj)),
              c.arj);
  }
  Switches = SwitchSettings{};
}

TEST(SwitchTexts, AWholeTreeAlwaysTakesHiddenFiles) {
  for (bool on : {false, true}) {
    Switches = SwitchSettings{};
    Switches.incAnyFileAttrib = on;
    EXPECT_EQ(WholeTreeSwitch(SwitchColumn::ZipAdd), " -w");
    EXPECT_EQ(WholeTreeSwitch(SwitchColumn::Arj), " -a");
  }
  Switches = SwitchSettings{};
}

}  // namespace
