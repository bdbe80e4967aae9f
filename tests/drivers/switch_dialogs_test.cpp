// The switch dialogs on the headless back end: which controls they check, which keys their OK
// writes, and the path storage chosen in its own dialog but applied by a switches dialog's OK.
#include "kx52/drivers/switch_dialogs.h"

#include <gtest/gtest.h>

#include "kx52/core/settings.h"
#include "kx52/drivers/switch_settings.h"
#include "tests/drivers/engine_road_fixture.h"

namespace {

// A mouse click on a dialog's control, handled before the next step.
void Click(HWND dialog, int id) {
  // The point lies just inside the control's top left corner. A failed assertion leaves only this
  // helper, and the calling test goes on.
  ASSERT_TRUE(KxTestClick(GetDlgItem(dialog, id), 4, 4));
  KxTestRunUntilIdle();
}

class SwitchDialogs : public fixtures::EngineRoad {
 protected:
  void SetUp() override {
    EngineRoad::SetUp();
    // This names the same file that Load writes under the program directory, so that Key reads
    // back what a dialog's OK wrote.
    SetField(Paths.iniPath, "C:\\KX 52\\kx52.ini");
  }
  // Loads [switches] as written, as start-up does.
  void Load(const std::string& switches) {
    WriteFile(program / "kx52.ini", "[switches]\n" + switches);
    LoadSwitchSettings("C:\\KX 52");
  }
  // Opens the dialog of `command` through the frame, lets `act` work on it, and ends it with `end`.
  fixtures::DialogSeen Run(WPARAM command, const std::function<void(HWND)>& act, int end = IDOK) {
    // The SendMessage does not return until the dialog closes, so the second function does its
    // work while the dialog is open, and whatever follows Run sees the result of the OK or Cancel.
    return WhileDialog([&] { SendMessage(frameWindow, WM_COMMAND, command, 0); },
                       [&](HWND dialog) {
                         act(dialog);
                         SendMessage(dialog, WM_COMMAND, end, 0);
                       });
  }
  // Reads the stored setting, not the copy in Switches. The default "(none)" tells a key that was
  // never written from one written as "Off".
  static std::string Key(Setting setting) { return ReadSettingText(setting, "(none)"); }
};

constexpr WPARAM kArj = 977, kZip = 978, kZipOptions = 1023;

TEST_F(SwitchDialogs, OneCompressionRadioAndAtMostOneCompressionKey) {
  struct Case {
    const char* loaded;
    int checkedAtOpen;
    int clicked;  // 0: none
    const char* onAfter;  // the one compression key On after OK
  };
  // Radios 938 to 941 stand for maximum, faster, fastest and none. With no key On, maximum is
  // checked; with several On, the lowest of their ids wins: no and faster give 939, maximum and
  // fastest give 938.
  const Case cases[] = {
      {"", 938, 0, "maximum"},
      {"no_compression=ON\nfaster_compression=ON\n", 939, 0, "faster"},
      {"no_compression=ON\n", 941, 940, "fastest"},
      {"maximum_compression=ON\nfastest_compression=ON\n", 938, 941, "none"},
  };
  const std::pair<Setting, const char*> keys[] = {{Setting::MaximumCompression, "maximum"},
                                                  {Setting::FasterCompression, "faster"},
                                                  {Setting::FastestCompression, "fastest"},
                                                  {Setting::NoCompression, "none"}};
  for (WPARAM dialog : {kZip, kArj})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dialog == kZip ? "zip " : "arj ") + c.loaded);
      Load(c.loaded);
      int checked = 0;
      Run(dialog, [&](HWND d) {
        // Ends as 0 when no radio is checked, as the id when exactly one is, and as -1 when more
        // are, so a single comparison proves that the group holds one choice.
        for (int id = 938; id <= 941; ++id)
          if (IsDlgButtonChecked(d, id)) checked = checked ? -1 : id;
        if (c.clicked) Click(d, c.clicked);
      });
      EXPECT_EQ(checked, c.checkedAtOpen);
      // All four keys are compared, so the three that were not chosen must have been written as
      // "Off"; a key left out of the file would read "(none)".
      for (const auto& [setting, name] : keys)
        EXPECT_EQ(Key(setting), std::string(name) == c.onAfter ? "On" : "Off") << name;
    }
}

TEST_F(SwitchDialogs, TheAesBoxShowsAndWritesItsKey) {
  struct Case {
    const char* loaded;
    bool checkedAtOpen;
    bool click;
    const char* after;
  } cases[] = {
      {"", false, false, "Off"},
      {"", false, true, "On"},
      {"aes_encryption=On\n", true, false, "On"},
      {"aes_encryption=On\n", true, true, "Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + (c.click ? " click" : ""));
    Load(c.loaded);
    bool checked = false;
    Run(kZip, [&](HWND d) {
      // The state is taken before the click, since the click toggles the box.
      checked = IsDlgButtonChecked(d, 1051) == BST_CHECKED;
      if (c.click) Click(d, 1051);
    });
    EXPECT_EQ(checked, c.checkedAtOpen);
    EXPECT_EQ(Key(Setting::AesEncryption), c.after);
    EXPECT_EQ(Switches.aesEncryption, std::string(c.after) == "On");
  }
}

// Every encrypted add runs on the DOS route; only an old PKZIP there is never given the AES switch.
TEST_F(SwitchDialogs, TheAesBoxIsGreyedOnlyWhereAesCannotBeWritten) {
  struct Case {
    const char* loaded;
    bool oldPkzip;
    bool enabled;
  } cases[] = {
      {"aes_encryption=On\n", false, true},
      {"aes_encryption=On\nuse_pkzip=On\n", false, true},
      {"aes_encryption=On\nuse_pkzip=On\n", true, false},
      {"aes_encryption=On\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loaded) + (c.oldPkzip ? " old PKZIP" : ""));
    std::error_code ec;
    // Each case starts without the file, so that c.oldPkzip alone decides whether an old PKZIP is
    // found.
    std::filesystem::remove(program / "PKZIP.EXE", ec);
    if (c.oldPkzip) {
      // Dated where an old PKZIP carries its copyright years.
      std::string image(29348, '\0');
      // The years begin at offset 29348, right after the zero bytes.
      WriteFile(program / "PKZIP.EXE", image + "1989-1990 PKWARE");
    }
    Load(c.loaded);
    // The detection must have happened by the end of Load, which is why the file is put in place
    // before it. The last case has no use_pkzip key and is still greyed: the old program alone
    // decides.
    ASSERT_EQ(Switches.oldPkzip, c.oldPkzip);
    // Starts as the opposite of what is expected, so the check cannot pass unless the dialog was
    // really looked at.
    bool enabled = !c.enabled, checked = false;
    Run(kZip, [&](HWND d) {
      enabled = IsWindowEnabled(GetDlgItem(d, 1051));
      checked = IsDlgButtonChecked(d, 1051) == BST_CHECKED;
    });
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_TRUE(checked) << "a greyed box still shows the key";
    EXPECT_EQ(Key(Setting::AesEncryption), "On") << "OK keeps the key";
  }
}

TEST_F(SwitchDialogs, PathStorageIsAppliedOnlyAtASwitchesDialogsOk) {
  Load("store_pathnames=Relative\n");
  // Opens the path storage dialog by itself, clicks one radio and ends it with the given button.
  auto choose = [&](int radio, int end) {
    WhileDialog([] { PathStorageDialog(frameWindow); },
                [&](HWND d) {
                  Click(d, radio);
                  SendMessage(d, WM_COMMAND, end, 0);
                });
  };
  choose(kPathStorageNoneButton, IDOK);
  // The pending choice is kept as the radio's control id, while Switches.pathStorage holds a
  // PathStorage value.
  EXPECT_EQ(Switches.pendingPathStorage, kPathStorageNoneButton);
  EXPECT_EQ(Key(Setting::StorePathnames), "Relative") << "nothing is written by the path storage dialog";
  // Cancelling a switches dialog must not write the pending choice either.
  Run(kZip, [](HWND) {}, IDCANCEL);
  EXPECT_EQ(Key(Setting::StorePathnames), "Relative");
  // The pending None is still there after that Cancel, and the OK of the ARJ dialog applies it
  // just as the ZIP dialog's would.
  Run(kArj, [](HWND) {});
  EXPECT_EQ(Key(Setting::StorePathnames), "None");
  EXPECT_EQ(Switches.pathStorage, PathStorage::None);
  // A cancelled choice falls back to what is stored.
  choose(kPathStorageFullButton, IDCANCEL);
  EXPECT_EQ(Switches.pendingPathStorage, kPathStorageNoneButton);
  EXPECT_EQ(dialogCancelled, 1);
  // This OK would write Full if the cancelled click had stayed pending.
  Run(kZip, [](HWND) {});
  EXPECT_EQ(Key(Setting::StorePathnames), "None");
}

TEST_F(SwitchDialogs, TheNoteIsGreyUnlessPathNamesAreExcluded) {
  Load("");
  for (int radio : {kPathStorageFullButton, kPathStorageNoneButton}) {
    SCOPED_TRACE(radio);
    LRESULT brush = -1;
    WhileDialog([] { PathStorageDialog(frameWindow); },
                [&](HWND d) {
                  Click(d, radio);
                  HWND note = GetDlgItem(d, 100);
                  HDC dc = GetDC(note);
                  // Sends the message a static control sends its parent before painting, so the
                  // brush the dialog picks can be read without drawing anything.
                  brush = SendMessage(d, WM_CTLCOLOR, dc, MAKELPARAM(note, CTLCOLOR_STATIC));
                  ReleaseDC(note, dc);
                  SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                });
    // Full must give the light gray brush and None must give another one.
    EXPECT_EQ(brush == static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH)), radio != kPathStorageNoneButton);
  }
}

TEST_F(SwitchDialogs, TheOverwriteGroupWritesBothKeys) {
  struct Case {
    int radio;
    const char* overwrite;
    const char* newer;
  };
  for (WPARAM dialog : {kZip, kArj})
    for (const Case& c : {Case{947, "On", "Off"}, Case{948, "Off", "On"}, Case{949, "Off", "Off"}}) {
      SCOPED_TRACE(c.radio);
      // Overwriting starts On, so radios 948 and 949 have to turn the key off, not just leave it
      // alone.
      Load("overwrite_existing_files=On\n");
      Run(dialog, [&](HWND d) { Click(d, c.radio); });
      EXPECT_EQ(Key(Setting::OverwriteExistingFiles), c.overwrite);
      EXPECT_EQ(Key(Setting::ExtractOnlyNewerFiles), c.newer);
      EXPECT_EQ(Switches.overwriteExistingFiles, std::string(c.overwrite) == "On");
    }
}

TEST_F(SwitchDialogs, OkTurnsOffTheSettingsWithoutAControl) {
  for (WPARAM dialog : {kZip, kArj}) {
    Load("keep_backup=ON\ninc_any_file_attrib=on\nrecurse_subdirs=On\n");
    // Nothing is clicked: the OK alone must turn off keep_backup and inc_any_file_attrib, while
    // recurse_subdirs stays On.
    Run(dialog, [](HWND) {});
    EXPECT_EQ(Key(Setting::KeepBackup), "Off");
    EXPECT_EQ(Key(Setting::IncAnyFileAttrib), "Off");
    EXPECT_EQ(Key(Setting::RecurseSubdirs), "On");
    EXPECT_FALSE(Switches.keepBackup);
  }
}

TEST_F(SwitchDialogs, PkzipOnlyControlsFollowUsePkzip) {
  struct Case {
    WPARAM dialog;
    const char* loaded;
    bool enabled;
  };
  for (const Case& c : {Case{kZip, "", false}, Case{kZip, "use_pkzip=On\n", true}, Case{kArj, "", true}}) {
    SCOPED_TRACE(c.loaded);
    Load(c.loaded);
    // Collects the ids whose state is wrong, so a failure names the controls and not just the
    // case.
    std::vector<int> differing;
    fixtures::DialogSeen seen = Run(c.dialog, [&](HWND d) {
      for (int id : {937, 946, 1036, 1039})
        if (static_cast<bool>(IsWindowEnabled(GetDlgItem(d, id))) != c.enabled) differing.push_back(id);
      // These two are checked only where the dialog has them; GetDlgItem gives 0 for a control
      // that is absent.
      for (int id : {1040, 1044})
        if (GetDlgItem(d, id) && static_cast<bool>(IsWindowEnabled(GetDlgItem(d, id))) != c.enabled)
          differing.push_back(id);
    }, IDCANCEL);
    EXPECT_EQ(seen.caption, c.dialog == kZip ? "ZIP / UNZIP  Switches" : "ARJ Switches");
    EXPECT_EQ(differing, std::vector<int>{});
  }
}

TEST_F(SwitchDialogs, ZipOptionsReadTheFileAndWriteEveryBox) {
  Load("net_detect=ON\nzip_DPMI=on\nslow_mem_copy=Off\n");
  std::vector<int> checked;
  fixtures::DialogSeen seen = Run(kZipOptions, [&](HWND d) {
    // Read before the clicks: zip_DPMI gives 1038 and net_detect gives 1046, while
    // slow_mem_copy=Off leaves 1050 unchecked.
    for (int id : {1037, 1038, 1046, 1047, 1048, 1049, 1050})
      if (IsDlgButtonChecked(d, id)) checked.push_back(id);
    // A checked box here means that the support is disabled, so this click clears 1038 and
    // zip_DPMI is written as Off.
    Click(d, 1038);  // DPMI support enabled again
    Click(d, 1049);  // XMS disabled
  });
  EXPECT_EQ(seen.caption, "DOS PKZIP Option Switches");
  EXPECT_EQ(checked, (std::vector<int>{1038, 1046}));
  const std::pair<Setting, const char*> written[] = {
      {Setting::ZipCompatibilityMode, "Off"}, {Setting::ZipDpmi, "Off"}, {Setting::NetDetect, "On"},
      {Setting::Use32BitIns, "Off"},          {Setting::EmsUsage, "Off"}, {Setting::XmsUsage, "On"},
      {Setting::SlowMemCopy, "Off"}};
  for (const auto& [setting, value] : written) EXPECT_EQ(Key(setting), value);
  // The OK also reaches the switch texts: XMS, now On, yields a switch for adding, and DPMI, now
  // Off, yields an empty text for extracting.
  EXPECT_EQ(SwitchText(Setting::XmsUsage, SwitchColumn::ZipAdd), " --");
  EXPECT_EQ(SwitchText(Setting::ZipDpmi, SwitchColumn::ZipExtract), "");
  // Slow MemCopy is checked unless the file says Off.
  Load("");
  checked.clear();
  // Here the list holds the button's state, not an id: the 1 expected below means checked.
  Run(kZipOptions, [&](HWND d) { checked.push_back(IsDlgButtonChecked(d, 1050)); }, IDCANCEL);
  EXPECT_EQ(checked, std::vector<int>{1});
  EXPECT_EQ(dialogCancelled, 1);
}

}  // namespace
