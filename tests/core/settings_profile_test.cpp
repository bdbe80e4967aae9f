// A kx52.ini edited by hand, and the keys of the system's own profile files.
#include <string>

#include "kx52/drivers/switch_settings.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "tests/core/settings_fixture.h"

namespace {

using SettingsProfile = SettingsTest;

// Blanks around names, values and the section name, odd case, both comment signs, quotes and CR LF
// line ends stand together here, and each must be coped with when read. The writing test below
// relies on "off" and "false" occurring once each, as the values of toolbar and DELETE.
constexpr char kHandWritten[] =
    "; Kestrix settings, edited by hand\r\n"
    "\r\n"
    "[ SWITCHES ]\r\n"
    "  toolbar   =   off  \r\n"
    "MAXIMUM_COMPRESSION=On\r\n"
    "# not a key line\r\n"
    "store_pathnames =  full\r\n"
    "[confirmation]\r\n"
    "; ask before deleting\r\n"
    "DELETE=false\r\n"
    "[Defaults]\r\n"
    "working directory = C:\\WORK\\ \r\n"
    "[utilities]\r\n"
    "Virus Detector = \"C:\\SCAN\\SCAN.EXE /A\"\r\n";

TEST_F(SettingsProfile, HandWrittenFileIsReadByTheProfileRules) {
  WriteIni(kHandWritten);
  // WriteIni has reloaded only the paths. ConfirmFlags and Switches are shared records that need
  // their own loaders after the file changes.
  LoadConfirmFlags();
  LoadSwitchSettings(programDos_);
  EXPECT_FALSE(ReadSettingFlag(Setting::Toolbar));
  // Drivebar has no key in the file, so it shows that a missing key leaves the default, on, next
  // to a toolbar that is off.
  EXPECT_TRUE(ReadSettingFlag(Setting::Drivebar));
  EXPECT_TRUE(Switches.maximumCompression);
  EXPECT_EQ(Switches.pathStorage, PathStorage::Full);
  EXPECT_FALSE(ConfirmFlags & CONFIRM_DELETE);
  EXPECT_TRUE(ConfirmFlags & CONFIRM_COPY);
  // Both the blank and the backslash at the end of the line are gone.
  EXPECT_EQ(FieldText(Paths.workDirectory), "C:\\WORK");
  // The quotes around the whole value are taken off, and the blank inside it stays.
  EXPECT_EQ(FieldText(Paths.virusProgram), "C:\\SCAN\\SCAN.EXE /A");
  // The file has no key for this program, and an absent one reads as the word None.
  EXPECT_EQ(FieldText(Paths.arcProgram), "None");
}

TEST_F(SettingsProfile, WritingKeepsCommentsAndUnknownLines) {
  WriteIni(kHandWritten);
  WriteSettingFlag(Setting::Toolbar, true);
  WriteSettingFlag(Setting::ConfirmDelete, true);
  WriteSettingText(Setting::WinStatus, "Normal");
  std::string text = IniText();
  // The last of these is a key that was not written, so its upper case spelling must survive as
  // well.
  for (const char* kept : {"; Kestrix settings, edited by hand", "# not a key line", "; ask before deleting",
                           "MAXIMUM_COMPRESSION=On"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  // The existing keys were changed in place, not added a second time.
  EXPECT_EQ(text.find("off"), std::string::npos) << text;
  // A second DELETE line added beside the old one would leave "false" in the text.
  EXPECT_EQ(text.find("false"), std::string::npos) << text;
  EXPECT_TRUE(ReadSettingFlag(Setting::Toolbar));
  LoadConfirmFlags();
  EXPECT_TRUE(ConfirmFlags & CONFIRM_DELETE);
  EXPECT_EQ(ReadSettingText(Setting::WinStatus), "Normal");
}

TEST_F(SettingsProfile, FileManagerExtensionIsWrittenAndRemoved) {
  WriteFileManagerExtension("C:\\KX\\KX52FM.DLL");
  std::string winfile;
  // The directory is searched without regard to case, as the name may be spelled either way on
  // disk. If no such file was made, winfile stays empty and the next checks fail.
  for (const auto& e : std::filesystem::directory_iterator(windir_))
    if (UpperCaseForTest(e.path().filename().string()) == "WINFILE.INI") winfile = Read(e.path());
  EXPECT_NE(winfile.find("[Addons]"), std::string::npos) << winfile;
  EXPECT_NE(winfile.find("Kestrix Extension"), std::string::npos) << winfile;
  EXPECT_EQ(ReadFileManagerExtension(), "C:\\KX\\KX52FM.DLL");
  // 4315 characters in all, so a reader with a fixed buffer of a few hundred or 4096 bytes would
  // return a cut path.
  const std::string deep = "C:\\" + std::string(300, 'k') + "\\" + std::string(4000, 'x') + "\\KX52FM.DLL";
  WriteFileManagerExtension(deep.c_str());
  EXPECT_EQ(ReadFileManagerExtension(), deep) << "read whole";
  // Null removes the entry, which then reads as empty text.
  WriteFileManagerExtension(nullptr);
  EXPECT_EQ(ReadFileManagerExtension(), "");
  // kx52.ini itself is untouched.
  EXPECT_FALSE(std::filesystem::exists(IniFile()));
}

TEST_F(SettingsProfile, DefaultPrinterComesFromTheSystemProfile) {
  // Without an entry of its own the profile answers the system's default queue, else the PDF printer.
  std::string fallback = ReadDefaultPrinter();
  // Which of the two appears depends on the print queues of the machine that runs the test, so
  // both forms are accepted.
  EXPECT_TRUE(fallback == "PDF file,kxprint,FILE:" || fallback.find(",kxprint,lp:") != std::string::npos) << fallback;
  WriteProfileString("windows", "device", "PDF Printer,pdf,FILE:");
  EXPECT_EQ(ReadDefaultPrinter(), "PDF Printer,pdf,FILE:");
  // 5317 characters, with both the printer name and the port part too long for small buffers.
  const std::string longDevice = "Printer " + std::string(300, 'p') + ",pdf," + std::string(5000, 'f') + ".pdf";
  WriteProfileString("windows", "device", longDevice.c_str());
  EXPECT_EQ(ReadDefaultPrinter(), longDevice) << "read whole";
}

// Reads the default value of a key under HKEY_CLASSES_ROOT. The size goes in as the buffer's
// length and comes back as the length used. A failed query gives "(missing)", which tells an
// absent key from one with an empty value.
std::string RegistryText(const char* key) {
  char value[300] = "";
  LONG size = sizeof value;
  return RegQueryValue(HKEY_CLASSES_ROOT, key, value, &size) == ERROR_SUCCESS ? value : "(missing)";
}

TEST_F(SettingsProfile, ProgramIsRegisteredWithItsOpenCommand) {
  struct Case {
    const char* program;
    const char* command;
  } cases[] = {
      {"C:\\KX\\KX52", "C:\\KX\\KX52 %1"},
      {"C:\\MY TOOLS\\KX52", "\"C:\\MY TOOLS\\KX52\" %1"},
  };
  for (const Case& c : cases) {
    // Both cases write to the same registry keys, so the second also shows that registering again
    // replaces the old command.
    RegisterProgram(c.program);
    EXPECT_EQ(RegistryText("Kestrix"), "Kestrix");
    // The keys are asked for in differing case, as registry key names are compared without it.
    EXPECT_EQ(RegistryText("kestrix\\shell\\open\\command"), c.command);
    EXPECT_EQ(RegistryText(".ARJ"), "Kestrix");
    EXPECT_EQ(RegistryText(".zip"), "Kestrix");
  }
}

}  // namespace
