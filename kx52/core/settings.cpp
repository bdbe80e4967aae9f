/*
 * Reads and writes the program's settings, nearly all of them in kx52.ini. Typed functions look a
 * Setting up in the key table, turn text into flags, numbers or paths, and go through ReadProfile
 * and WriteProfile, which take the file name from Paths.iniPath; SetIniPath or LoadPathSettings
 * must therefore run first. Saved windows, menu entries and histories build numbered section or
 * key names instead of using the table. Confirmations and paths are kept in the shared
 * ConfirmFlags and Paths, while fonts, placement and windows pass through structures. The rest
 * deals with WIN.INI, winfile.ini and the registration database.
 */
#include "kx52/core/settings.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

constexpr int kOnOffBuffer = 5;
// Exactly "False" and its terminator; a smaller size would cut the word.
constexpr int kTrueFalseBuffer = 6;
// Paths, programs, masks and history entries are read whole, however long: a cut path can name
// another file. Such a key's buffer size is kWholeText.
constexpr int kWholeText = 0;
constexpr int kShortBuffer = 11;  // numbers and short words: 10 characters
constexpr int kFaceBuffer = 33;

constexpr const char* kCoordinates = "Coordinates";
constexpr const char* kSwitches = "switches";
constexpr const char* kConfirmation = "Confirmation";
constexpr const char* kDefaults = "Defaults";
constexpr const char* kUtilities = "Utilities";
constexpr const char* kExpressFileDir = "Express File Dir";
constexpr const char* kCurrentFont = "Current Font";

using T = SettingType;
using D = SettingDefault;

// Every key of kx52.ini: section, key, type, default, buffer size (characters read plus the
// terminator) and where a computed default comes from.
constexpr SettingKey kKeys[] = {
    {Setting::FrameX, kCoordinates, "x", T::Text, "-32768", kShortBuffer, D::Fixed},
    {Setting::FrameY, kCoordinates, "y", T::Text, "-32768", kShortBuffer, D::Fixed},
    {Setting::FrameWidth, kCoordinates, "w", T::Text, "-32768", kShortBuffer, D::Fixed},
    {Setting::FrameHeight, kCoordinates, "h", T::Text, "-32768", kShortBuffer, D::Fixed},
    {Setting::WinStatus, kCoordinates, "WinStatus", T::Text, "Normal", kShortBuffer, D::Fixed},

    {Setting::Mode, kSwitches, "Mode", T::Text, "Manager", kShortBuffer, D::Fixed},
    {Setting::Toolbar, kSwitches, "Toolbar", T::OnOff, "On", kOnOffBuffer, D::Fixed},
    {Setting::Drivebar, kSwitches, "Drivebar", T::OnOff, "On", kOnOffBuffer, D::Fixed},
    {Setting::ViewArchiveProgress, kSwitches, "ViewArchiveProgress", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::SaveArchiveNames, kSwitches, "SaveArchiveNames", T::OnOff, "Off", kOnOffBuffer, D::Fixed},

    {Setting::StorePathnames, kSwitches, "store_pathnames", T::Text, "Relative", 21, D::Fixed},
    {Setting::UsePkzip, kSwitches, "use_pkzip", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::Password, kSwitches, "password", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::MaximumCompression, kSwitches, "maximum_compression", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::FasterCompression, kSwitches, "faster_compression", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::FastestCompression, kSwitches, "fastest_compression", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::NoCompression, kSwitches, "no_compression", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::RecurseSubdirs, kSwitches, "recurse_subdirs", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::KeepOrigArcDate, kSwitches, "keep_orig_arc_date", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::KeepBackup, kSwitches, "keep_backup", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::MultiVolumeSupport, kSwitches, "multi_volume_support", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::OverwriteExistingFiles, kSwitches, "overwrite_existing_files", T::OnOff, "On", kOnOffBuffer, D::Fixed},
    {Setting::RestoreSubdirs, kSwitches, "restore_subdirs", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::IncAnyFileAttrib, kSwitches, "inc_any_file_attrib", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::SetToNewestDate, kSwitches, "set_to_newest_date", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ZipCompatibilityMode, kSwitches, "zip_compatibility_mode", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ZipDpmi, kSwitches, "zip_DPMI", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::NetDetect, kSwitches, "net_detect", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::Use32BitIns, kSwitches, "use_32bit_ins", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::EmsUsage, kSwitches, "EMSUsage", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::XmsUsage, kSwitches, "XMSUsage", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::SlowMemCopy, kSwitches, "slow_mem_copy", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractByName, kSwitches, "extract_by_name", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractByExtender, kSwitches, "extract_by_extender", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractBySize, kSwitches, "extract_by_size", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractByDate, kSwitches, "extract_by_date", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractInReverseOrder, kSwitches, "extract_in_reverse_order", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::StoreVolumeLabel, kSwitches, "store_volume_label", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractOnlyNewerFiles, kSwitches, "extract_only_newer_files", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractWithPassword, kSwitches, "extract_with_password", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::ExtractVolumeLabel, kSwitches, "extract_volume_label", T::OnOff, "Off", kOnOffBuffer, D::Fixed},
    {Setting::AesEncryption, kSwitches, "aes_encryption", T::OnOff, "Off", kOnOffBuffer, D::Fixed},

    {Setting::ConfirmCopy, kConfirmation, "copy", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},
    {Setting::ConfirmDelete, kConfirmation, "delete", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},
    {Setting::ConfirmDelDir, kConfirmation, "del_dir", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},
    {Setting::ConfirmMove, kConfirmation, "move", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},
    {Setting::ConfirmDragNDrop, kConfirmation, "drag_n_drop", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},
    {Setting::ConfirmTargetDir, kConfirmation, "target_dir", T::TrueFalse, "True", kTrueFalseBuffer, D::Fixed},

    {Setting::WorkingDirectory, kDefaults, "Working Directory", T::Path, "", kWholeText, D::ProgramDirectory},
    {Setting::Target, kDefaults, "Target", T::Path, "", kWholeText, D::WorkDirectory},
    {Setting::Source, kDefaults, "Source", T::Path, "", kWholeText, D::WorkDirectory},

    {Setting::VirusDetector, kUtilities, "Virus Detector", T::Text, "clamscan -r", kWholeText, D::Fixed},
    {Setting::ArcProgram, kUtilities, "ARC", T::Text, "None", kWholeText, D::Fixed},
    {Setting::LzhProgram, kUtilities, "LZH", T::Text, "None", kWholeText, D::Fixed},
    {Setting::WinEnv, kUtilities, "WinEnv", T::TrueFalse, "", kTrueFalseBuffer, D::Fixed},

    {Setting::ExpFileDir, kExpressFileDir, "ExpFileDir", T::Path, "", kWholeText, D::WorkDirectory},
    {Setting::ExpArcDir, kExpressFileDir, "ExpArcDir", T::Path, "", kWholeText, D::WorkDirectory},

    {Setting::FontFace, kCurrentFont, "font", T::Text, "MS Sans Serif", kFaceBuffer, D::Fixed},
    {Setting::FontWeight, kCurrentFont, "Weight", T::Integer, "400 or 700", kShortBuffer, D::ScreenWeight},
    {Setting::FontItalic, kCurrentFont, "Italic", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontUnderline, kCurrentFont, "Underline", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontStrikeOut, kCurrentFont, "StrikeOut", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontCharSet, kCurrentFont, "CharSet", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontOutPrecision, kCurrentFont, "OutPrecision", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontClipPrecision, kCurrentFont, "ClipPrecision", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontQuality, kCurrentFont, "Quality", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontPitchAndFamily, kCurrentFont, "PitchAndFamily", T::Integer, "0", kShortBuffer, D::Fixed},
    {Setting::FontDesiredPointSize, kCurrentFont, "DesiredPointSize", T::Integer, "8", kShortBuffer, D::Fixed},
    {Setting::FontPointSize, kCurrentFont, "PointSize", T::Integer, "-(ppi * size) / 72", kShortBuffer, D::FontHeight},
    {Setting::FontTextColor, kCurrentFont, "TextColor", T::Text, "0", kShortBuffer, D::Fixed},
};

// SettingInfo uses a Setting's value as the index into kKeys, so row and enumerator must agree.
// With the rows of FrameX and FrameY swapped, for example, each would read and write the other's
// key. The check runs at compile time, so a misplaced row stops the build.
constexpr bool TableInOrder() {
  int i = 0;
  for (const SettingKey& k : kKeys)
    if (static_cast<int>(k.id) != i++) return false;
  // The loop alone would accept a table that ends early; the count also catches a Setting added at
  // the end without a row.
  return i == static_cast<int>(Setting::Count);
}
static_assert(TableInOrder(), "the key table follows the order of Setting");

// Numbered sections and keys. A saved archive window: the section, each key and its buffer size.
constexpr const char* kWindowSectionWrite = "Window%d";
// Differs from the written form only in case, which profile lookups ignore, so "window3" finds the
// section saved as "Window3".
constexpr const char* kWindowSectionRead = "window%d";
constexpr struct {
  const char* key;
  int bufferSize;
} kWindowDirectory{"Directory", kWholeText}, kWindowArchive{"Archive", kWholeText},
    kWindowMinMax{"MinMax", kShortBuffer}, kWindowCoords{"Coords", 151}, kWindowDirMask{"DirMask", kWholeText},
    kWindowArchiveMask{"ArchiveMask", kWholeText}, kWindowActive{"ActiveWindow", kTrueFalseBuffer};
constexpr const char* kWindowRestored = "Restored";

// Applications and macros keep their run-minimised flag beside their parameters.
constexpr const char* kRunMinKey = "RunMin%d";
// The key names of a history section are read in one list of this size.
constexpr int kHistoryKeyNames = 4096;

// The system's profiles.
constexpr const char* kWindowsSection = "windows";  // WIN.INI
constexpr const char* kDeviceKey = "device";
constexpr const char* kFileManagerProfile = "winfile.ini";
constexpr const char* kAddonsSection = "Addons";
constexpr const char* kExtensionKey = "Kestrix Extension";

// The registration database: the program's class, its open command and the extensions naming it.
constexpr const char* kProgramClass = "Kestrix";
constexpr const char* kOpenCommandKey = "Kestrix\\shell\\open\\command";
// RegisterProgram points each of these at kProgramClass; an extension added here is registered
// with the others.
constexpr const char* kClassExtensions[] = {".ARJ", ".ZIP"};

}  // namespace

const MenuEntryKeys kApplicationEntries = {"Menu Text", "App Name", "App Cmnd", "App%d", 16, 6000};
const MenuEntryKeys kMacroEntries = {"Macro Desc", "Archiver Name", "Macro Command", "Macro%d", 36, 6100};
// Stands in the Archive key for a window without an archive, so that the key has a visible value.
const char kEmptyArchiveName[] = "{Empty Archive}";
// Entries are stored under the stem and a number from 1, here New1 to New10. kNewFilesHistory uses
// the same stem, and only its different section keeps the two lists apart.
const HistoryList kExpressNewHistory = {"Express New", "New", 10};
const HistoryList kExpressExtractHistory = {"Express Extract", "Extract", 10};
const HistoryList kNewFilesHistory = {"New Files", "New", 10};
const HistoryList kRunFilesHistory = {"Run Files", "Prog", 10};
const char kExtensionsSection[] = "Extensions";

namespace {

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string Format(const char* format, int n) {
  // Large enough for each format used here with any int, whose decimal form takes at most 11
  // characters.
  char text[64];
  snprintf(text, sizeof text, format, n);
  return text;
}

// A text read by `read(buffer, size)`, which answers the characters it copied. With a size of
// kWholeText the buffer grows until the text fits: a full buffer may hold a cut text.
template <typename Read>
std::string ReadSized(int size, Read read) {
  const bool whole = size == kWholeText;
  // A fixed size gets one pass, because the test below returns at once. A whole text starts at
  // PATH_MAX + 1 bytes and doubles until it fits.
  for (size = whole ? PATH_MAX + 1 : size;; size *= 2) {
    std::string text(size, '\0');
    // The clamp keeps the length inside the buffer whatever the reader answers: with a size of 11,
    // at most 10 characters are returned. The length comes from the count and not from a search
    // for a terminator, because a list of key names has zeros between the names.
    int n = std::clamp(read(text.data(), size), 0, size - 1);
    // A count of size - 1 is what a cut text gives too, so a text that happens to fit exactly is
    // read once more with a larger buffer.
    if (!whole || n < size - 1) return text.substr(0, static_cast<size_t>(n));
  }
}

// One text from a profile file through the platform; `file` null means kx52.ini.
std::string ReadProfile(const char* section, const char* key, const char* defaultText, int size,
                        const char* file = nullptr) {
  // A copy of its own gives the platform a terminated name that stays valid through each retry of
  // ReadSized.
  std::string ini(FieldText(Paths.iniPath));
  return ReadSized(size, [&](char* buffer, int bytes) {
    return GetPrivateProfileString(section, key, defaultText, buffer, bytes, file ? file : ini.c_str());
  });
}

void WriteProfile(const char* section, const char* key, const char* value) {
  std::string ini(FieldText(Paths.iniPath));
  // Nulls have a meaning here: a null value removes the key, and a null key removes the whole
  // section. WriteWindowSection and DeleteWindowSections depend on this.
  WritePrivateProfileString(section, key, value, ini.c_str());
}

// A decimal number at the start of `text`; `fallback` when there is none.
long ParseNumber(const std::string& text, long fallback) {
  const char* start = text.c_str();
  char* end = nullptr;
  long value = strtol(start, &end, 10);
  // strtol leaves end at start when it finds no digits, which tells a missing number from a real
  // 0. Text after the number is ignored, so "400 or 700" gives 400.
  return end == start ? fallback : value;
}

int ClampToInt(long value) {
  // Where long is wider than int, a plain cast of an oversized number from the file could wrap to
  // an unrelated value; this stops at the nearest int.
  return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RemoveTrailingBackslash(std::string& path) {
  // Takes off one backslash only: "C:\KX\" becomes "C:\KX" and the root "C:\" becomes "C:".
  // Callers can then append "\name" without doubling the separator.
  if (!path.empty() && path.back() == '\\') path.pop_back();
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // Only a to z change; other bytes, accented letters among them, stay as they are whatever the
  // locale.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// [Confirmation] keys and their bits, in the order the confirmation dialog writes them.
constexpr struct {
  Setting setting;
  uint8_t bit;
} kConfirmKeys[] = {
    {Setting::ConfirmCopy, CONFIRM_COPY},       {Setting::ConfirmMove, CONFIRM_MOVE},
    {Setting::ConfirmDelete, CONFIRM_DELETE},   {Setting::ConfirmDelDir, CONFIRM_DEL_DIR},
    {Setting::ConfirmDragNDrop, CONFIRM_DRAG_N_DROP}, {Setting::ConfirmTargetDir, CONFIRM_TARGET_DIR},
};

}  // namespace

// The index is not checked: Setting::Count is the number of rows and must not be passed. The
// reference is to static data and stays valid.
const SettingKey& SettingInfo(Setting setting) { return kKeys[static_cast<int>(setting)]; }

std::string ReadSettingText(Setting setting, const char* defaultText) {
  const SettingKey& k = SettingInfo(setting);
  // The caller's default replaces the one in the table, but the table still decides the buffer
  // size and with it whether the text may be cut.
  return ReadProfile(k.section, k.key, defaultText, k.bufferSize);
}

std::string ReadSettingText(Setting setting) {
  const SettingKey& k = SettingInfo(setting);
  // For a computed default the table holds no usable value, only a description such as "-(ppi *
  // size) / 72" or an empty string. An absent key then reads as empty instead of returning that
  // description.
  return ReadSettingText(setting, k.rule == SettingDefault::Fixed ? k.defaultText : "");
}

bool ReadSettingFlag(Setting setting) {
  const SettingKey& k = SettingInfo(setting);
  // One word means on, in either case of letters; anything else, such as "1", "Yes" or an empty
  // text, reads as off. The word depends on the key's type, so "On" in a True/False key is off
  // too.
  return EqualsNoCase(ReadSettingText(setting), k.type == SettingType::TrueFalse ? "TRUE" : "ON");
}

int ReadSettingInt(Setting setting, int defaultValue) {
  // The empty default makes an absent key look like one without a number, so both end at
  // defaultValue. A number too large for int is clamped, not rejected.
  return ClampToInt(ParseNumber(ReadSettingText(setting, ""), defaultValue));
}

int ReadSettingInt(Setting setting) {
  // The default is parsed from the table's text, which suits the fixed numbers. For the computed
  // ones it gives 400 for FontWeight and 0 for FontPointSize, so ReadFontSettings passes its own
  // values for those two.
  return ReadSettingInt(setting, ClampToInt(ParseNumber(SettingInfo(setting).defaultText, 0)));
}

void WriteSettingText(Setting setting, const char* value) {
  const SettingKey& k = SettingInfo(setting);
  WriteProfile(k.section, k.key, value);
}

void WriteSettingFlag(Setting setting, bool on) {
  // The words must match what ReadSettingFlag looks for in a key of this type.
  if (SettingInfo(setting).type == SettingType::TrueFalse)
    WriteSettingText(setting, on ? "True" : "False");
  else
    WriteSettingText(setting, on ? "On" : "Off");
}

void WriteSettingInt(Setting setting, long value) {
  WriteSettingText(setting, std::to_string(value).c_str());
}

std::string ReadPathSetting(Setting setting, std::string_view defaultDirectory,
                            std::string_view programDirectory) {
  std::string path = ReadSettingText(setting, std::string(defaultDirectory).c_str());
  // There are two fallbacks: defaultDirectory serves when the key is absent, programDirectory when
  // the text read is empty.
  if (path.empty()) path = programDirectory;
  RemoveTrailingBackslash(path);
  return path;
}

void WritePathSetting(Setting setting, std::string_view directory) {
  std::string path(directory);
  // Trimmed as in ReadPathSetting, so a directory reads back in the form it was written.
  RemoveTrailingBackslash(path);
  WriteSettingText(setting, path.c_str());
}

void SetIniPath(std::string_view programDirectory) {
  std::string program(programDirectory);
  RemoveTrailingBackslash(program);
  // Trimming first gives "C:\KX\kx52.ini" for both "C:\KX" and "C:\KX\".
  SetField(Paths.iniPath, program + "\\kx52.ini");
}

void LoadPathSettings(std::string_view programDirectory) {
  std::string program(programDirectory);
  RemoveTrailingBackslash(program);
  SetField(Paths.programDirectory, program);
  // Must come before the first read below, since ReadProfile takes the file name from
  // Paths.iniPath.
  SetIniPath(program);
  SetField(Paths.keyboardProgram, program + "\\kxkbdtrp.exe");
  SetField(Paths.virusProgram, ReadSettingText(Setting::VirusDetector));
  SetField(Paths.arcProgram, ReadSettingText(Setting::ArcProgram));
  SetField(Paths.lzhProgram, ReadSettingText(Setting::LzhProgram));
  // Read ahead of the four directories below because it is their default: with only the working
  // directory set to "D:\WORK", all four become "D:\WORK". The program directory remains the
  // fallback for a text that is empty.
  std::string work = ReadPathSetting(Setting::WorkingDirectory, program, program);
  SetField(Paths.workDirectory, work);
  SetField(Paths.targetDirectory, ReadPathSetting(Setting::Target, work, program));
  SetField(Paths.sourceDirectory, ReadPathSetting(Setting::Source, work, program));
  SetField(Paths.expressFileDirectory, ReadPathSetting(Setting::ExpFileDir, work, program));
  SetField(Paths.expressArchiveDirectory, ReadPathSetting(Setting::ExpArcDir, work, program));
  // Built from the program directory and not read from the file, so a changed working directory
  // does not move it.
  SetField(Paths.tempDirectory, program + "\\KX5TEMP");
}

void LoadConfirmFlags() {
  // Collected in a local and stored in one step, so bits set earlier do not survive a reload and
  // ConfirmFlags is not seen half filled.
  uint8_t flags = 0;
  for (const auto& c : kConfirmKeys)
    if (ReadSettingFlag(c.setting)) flags |= c.bit;
  if (ReadSettingFlag(Setting::SaveArchiveNames)) flags |= SAVE_ARCHIVE_NAMES;
  ConfirmFlags = flags;
}

void WriteConfirmFlags() {
  // Writes the six confirmation keys, for bits that are clear as well as set. The
  // SAVE_ARCHIVE_NAMES bit is not written here.
  for (const auto& c : kConfirmKeys) WriteSettingFlag(c.setting, (ConfirmFlags & c.bit) != 0);
}

void WriteSaveArchiveNames(bool on) {
  // Memory and file change together, and only this bit is touched, so the confirmations keep their
  // state.
  ConfirmFlags = on ? (ConfirmFlags | SAVE_ARCHIVE_NAMES) : (ConfirmFlags & ~SAVE_ARCHIVE_NAMES);
  WriteSettingFlag(Setting::SaveArchiveNames, on);
}

ModeSetting ReadModeSetting() {
  std::string mode = ReadSettingText(Setting::Mode);
  if (EqualsNoCase(mode, "Manager")) return ModeSetting::Manager;
  if (EqualsNoCase(mode, "Express")) return ModeSetting::Express;
  // A word that is neither mode is kept apart from both, since StartInManagerMode treats it
  // differently from Express.
  return ModeSetting::Other;
}

bool StartInManagerMode(ModeSetting mode, bool haveCommandLine) {
  // Express with a command line starts in Manager mode, and without one it does not.
  // ModeSetting::Other gives false in both cases.
  return mode == ModeSetting::Manager || (mode == ModeSetting::Express && haveCommandLine);
}

void WriteModeSetting(bool managerMode) { WriteSettingText(Setting::Mode, managerMode ? "Manager" : "Express"); }

FramePlacement ReadFramePlacement() {
  FramePlacement p;
  // A coordinate that is absent or not a number comes back as the table's -32768, so callers must
  // expect that value in each of the four fields.
  p.x = ReadSettingInt(Setting::FrameX);
  p.y = ReadSettingInt(Setting::FrameY);
  p.width = ReadSettingInt(Setting::FrameWidth);
  p.height = ReadSettingInt(Setting::FrameHeight);
  std::string status = ReadSettingText(Setting::WinStatus);
  // Only the two special words are tested; "Normal", an empty value and an unknown word all show
  // the frame normally.
  p.show = EqualsNoCase(status, "Minimized")   ? FrameShow::Minimized
           : EqualsNoCase(status, "Maximized") ? FrameShow::Maximized
                                               : FrameShow::Normal;
  return p;
}

void WriteFramePlacement(const FramePlacement& p) {
  // These words must stay those ReadFramePlacement compares with, or the state is lost at the next
  // start.
  WriteSettingText(Setting::WinStatus, p.show == FrameShow::Minimized   ? "Minimized"
                                       : p.show == FrameShow::Maximized ? "Maximized"
                                                                        : "Normal");
  WriteSettingInt(Setting::FrameX, p.x);
  WriteSettingInt(Setting::FrameY, p.y);
  WriteSettingInt(Setting::FrameWidth, p.width);
  WriteSettingInt(Setting::FrameHeight, p.height);
}

// The integer fields of FontSettings with their keys, in the order they are written after the size.
constexpr struct {
  Setting setting;
  int FontSettings::*field;
} kFontFields[] = {
    {Setting::FontWeight, &FontSettings::weight},
    {Setting::FontItalic, &FontSettings::italic},
    {Setting::FontUnderline, &FontSettings::underline},
    {Setting::FontStrikeOut, &FontSettings::strikeOut},
    {Setting::FontCharSet, &FontSettings::charSet},
    {Setting::FontOutPrecision, &FontSettings::outPrecision},
    {Setting::FontClipPrecision, &FontSettings::clipPrecision},
    {Setting::FontQuality, &FontSettings::quality},
    {Setting::FontPitchAndFamily, &FontSettings::pitchAndFamily},
};

FontSettings ReadFontSettings(int screenWidth, int pixelsPerInch) {
  FontSettings f{};
  f.face = ReadSettingText(Setting::FontFace);
  // The default weight depends on the screen: 400 up to a width of 800 and 700 above it. A weight
  // in the file overrides either.
  int weight = screenWidth <= 800 ? 400 : 700;
  for (const auto& field : kFontFields)
    f.*field.field = field.setting == Setting::FontWeight ? ReadSettingInt(field.setting, weight)
                                                           : ReadSettingInt(field.setting);
  f.desiredPointSize = ReadSettingInt(Setting::FontDesiredPointSize);
  // Needs desiredPointSize from the line above. At 96 pixels per inch and 8 points the default is
  // -(96 * 8) / 72 = -10, the division dropping the fraction. A negative height asks Windows for
  // that character height rather than a cell height.
  f.height = ReadSettingInt(Setting::FontPointSize, -(pixelsPerInch * f.desiredPointSize) / 72);
  // Read as unsigned because COLORREF is unsigned; a text without digits gives 0, which is black.
  f.textColor = static_cast<COLORREF>(strtoul(ReadSettingText(Setting::FontTextColor).c_str(), nullptr, 10));
  return f;
}

FontSettings ReadScreenFontSettings() {
  HDC screen = GetDC(0);
  int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  // The screen's context is borrowed only for the resolution and must be given back.
  ReleaseDC(0, screen);
  return ReadFontSettings(GetSystemMetrics(SM_CXSCREEN), pixelsPerInch);
}

LOGFONT LogFontOf(const FontSettings& f) {
  LOGFONT font{};
  font.lfHeight = f.height;
  font.lfWeight = f.weight;
  // These fields are one byte wide, so the casts keep the low 8 bits: 256 in the file would become
  // 0. Height and weight keep their full range.
  font.lfItalic = static_cast<BYTE>(f.italic);
  font.lfUnderline = static_cast<BYTE>(f.underline);
  font.lfStrikeOut = static_cast<BYTE>(f.strikeOut);
  font.lfCharSet = static_cast<BYTE>(f.charSet);
  font.lfOutPrecision = static_cast<BYTE>(f.outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(f.clipPrecision);
  font.lfQuality = static_cast<BYTE>(f.quality);
  font.lfPitchAndFamily = static_cast<BYTE>(f.pitchAndFamily);
  // A face name too long for the fixed array is cut, and snprintf still ends it with a terminator.
  snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", f.face.c_str());
  return font;
}

FontSettings FontSettingsOf(const LOGFONT& font, int desiredPointSize, COLORREF textColor) {
  FontSettings f{};
  // The length is bounded by the array, so a name that fills it without a terminator is not read
  // past its end.
  f.face.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  f.height = font.lfHeight;
  f.desiredPointSize = desiredPointSize;
  f.weight = font.lfWeight;
  f.italic = font.lfItalic;
  f.underline = font.lfUnderline;
  f.strikeOut = font.lfStrikeOut;
  f.charSet = font.lfCharSet;
  f.outPrecision = font.lfOutPrecision;
  f.clipPrecision = font.lfClipPrecision;
  f.quality = font.lfQuality;
  f.pitchAndFamily = font.lfPitchAndFamily;
  f.textColor = textColor;
  return f;
}

void WriteFontSettings(const FontSettings& f) {
  WriteSettingText(Setting::FontFace, f.face.c_str());
  // The PointSize key holds the font height, often negative, and not the size in points, which
  // goes to DesiredPointSize. ReadFontSettings reads them back the same way.
  WriteSettingInt(Setting::FontPointSize, f.height);
  WriteSettingInt(Setting::FontDesiredPointSize, f.desiredPointSize);
  for (const auto& field : kFontFields) WriteSettingInt(field.setting, f.*field.field);
  // Goes through unsigned long and not WriteSettingInt, matching the strtoul that reads it.
  WriteSettingText(Setting::FontTextColor, std::to_string(static_cast<unsigned long>(f.textColor)).c_str());
}

MenuEntry ReadMenuEntry(const MenuEntryKeys& keys, int n) {
  // One number ties the parts together: application 3 has its text, program and parameters under
  // App3 in three sections, and its flag under RunMin3 in the section of the parameters. An entry
  // that does not exist gives four empty strings.
  std::string key = Format(keys.keyFormat, n);
  std::string runMin = Format(kRunMinKey, n);
  return {ReadProfile(keys.textSection, key.c_str(), "", kWholeText),
          ReadProfile(keys.programSection, key.c_str(), "", kWholeText),
          ReadProfile(keys.commandSection, key.c_str(), "", kWholeText),
          ReadProfile(keys.commandSection, runMin.c_str(), "", kWholeText)};
}

void WriteMenuEntry(const MenuEntryKeys& keys, int n, const MenuEntry& entry) {
  std::string key = Format(keys.keyFormat, n);
  // Empty parts are written as empty values, not removed, so they replace what an earlier entry
  // left under this number.
  WriteProfile(keys.textSection, key.c_str(), entry.text.c_str());
  WriteProfile(keys.programSection, key.c_str(), entry.program.c_str());
  WriteProfile(keys.commandSection, key.c_str(), entry.parameters.c_str());
  WriteProfile(keys.commandSection, Format(kRunMinKey, n).c_str(), entry.runMinimized.c_str());
}

bool ReadWindowSection(int n, SavedWindow& w) {
  std::string section = Format(kWindowSectionRead, n);
  const char* s = section.c_str();
  // Reset first, so that nothing from an earlier window remains in w when this returns false or
  // the section lacks keys.
  w = SavedWindow{};
  w.directory = ReadProfile(s, kWindowDirectory.key, "", kWindowDirectory.bufferSize);
  // The directory decides whether a saved window exists at all; without it the other keys are not
  // read.
  if (w.directory.empty()) return false;
  w.archive = ReadProfile(s, kWindowArchive.key, "", kWindowArchive.bufferSize);
  w.minMax = ReadProfile(s, kWindowMinMax.key, kWindowRestored, kWindowMinMax.bufferSize);
  w.dirMask = ReadProfile(s, kWindowDirMask.key, "", kWindowDirMask.bufferSize);
  w.archiveMask = ReadProfile(s, kWindowArchiveMask.key, "", kWindowArchiveMask.bufferSize);
  // Any text makes the window active, even "False". WriteWindowSection therefore removes the key
  // for a window that is not active.
  w.active = !ReadProfile(s, kWindowActive.key, "", kWindowActive.bufferSize).empty();
  std::string coords = ReadProfile(s, kWindowCoords.key, "", kWindowCoords.bufferSize);
  // The order must match the format in WriteWindowSection: "10 20 600 400 280" gives x 10, y 20,
  // width 600, height 400 and split 280.
  int* fields[] = {&w.x, &w.y, &w.width, &w.height, &w.split};
  const char* p = coords.c_str();
  for (int* field : fields) {
    char* end = nullptr;
    long value = strtol(p, &end, 10);
    // Stops at the first place without a number, so the remaining fields keep the values of a
    // fresh SavedWindow and a short list does not shift the others.
    if (end == p) break;
    *field = ClampToInt(value);
    p = end;
  }
  // A split of 0 becomes 125 here as well, so it does not reach LaidOutSplit as an unplaced one,
  // which would give 280.
  if (w.split < kSplitMinimum) w.split = kSplitNarrow;
  return true;
}

void WriteWindowSection(int n, const SavedWindow& w) {
  std::string section = Format(kWindowSectionWrite, n);
  const char* s = section.c_str();
  // Five numbers of at most 11 characters and four spaces take 59, so 80 bytes hold any placement.
  char coords[80];
  snprintf(coords, sizeof coords, "%d %d %d %d %d", w.x, w.y, w.width, w.height, w.split);
  WriteProfile(s, kWindowDirectory.key, w.directory.c_str());
  // ReadWindowSection returns this marker as it stands, so its callers have to compare the archive
  // with kEmptyArchiveName.
  WriteProfile(s, kWindowArchive.key, w.archive.empty() ? kEmptyArchiveName : w.archive.c_str());
  WriteProfile(s, kWindowMinMax.key, w.minMax.c_str());
  WriteProfile(s, kWindowCoords.key, coords);
  WriteProfile(s, kWindowDirMask.key, w.dirMask.c_str());
  WriteProfile(s, kWindowArchiveMask.key, w.archiveMask.c_str());
  // Null removes the key, clearing an active mark left from an earlier save.
  WriteProfile(s, kWindowActive.key, w.active ? "True" : nullptr);
}

void DeleteWindowSections() {
  // A null key drops the whole section. Numbers start at 1, and removing one that does not exist
  // does no harm.
  for (int n = 1; n <= kSavedWindowCount; ++n) WriteProfile(Format(kWindowSectionWrite, n).c_str(), nullptr, nullptr);
}

std::vector<std::string> ReadHistory(const HistoryList& list) {
  std::vector<std::string> values;
  // A null key asks for the names of all keys in the section, each ended by a zero. This list has
  // a fixed size, so names beyond 4096 bytes are not read; the values below are read whole.
  std::string keys = ReadProfile(list.section, nullptr, "", kHistoryKeyNames);
  for (size_t i = 0; i < keys.size();) {
    size_t end = keys.find('\0', i);
    // The last name may come without its zero, because the count returned need not include it. For
    // "New1", zero, "New2" the names span 0 to 4 and 5 to 9.
    if (end == std::string::npos) end = keys.size();
    // Empty names are skipped; passed on, they would not name a key. Values come in the order of
    // the file, which need not be the order of their numbers.
    if (end > i) values.push_back(ReadProfile(list.section, keys.substr(i, end - i).c_str(), "", kWholeText));
    i = end + 1;
  }
  return values;
}

std::string ReadHistoryEntry(const HistoryList& list, int i) {
  return ReadProfile(list.section, (list.stem + std::to_string(i)).c_str(), "", kWholeText);
}

std::string PreferredHistoryEntry(const HistoryList& list) {
  for (int i = 1; i <= list.size; ++i) {
    std::string entry = ReadHistoryEntry(list, i);
    // Entries are filled from 1 without gaps by PushHistory, so the first empty one ends the
    // search.
    if (entry.empty()) break;
    char drive = static_cast<char>(toupper(static_cast<unsigned char>(entry[0])));
    // An entry beginning with A or B, the letters of diskette drives, is passed over for a later
    // one: with "A:\X" first and "C:\Y" second the result is "C:\Y".
    if (drive != 'A' && drive != 'B') return entry;
  }
  // When no entry qualifies the newest is returned after all; it is empty if the list is.
  return ReadHistoryEntry(list, 1);
}

void PushHistory(const HistoryList& list, std::string_view text, bool keepFiles) {
  std::string entry = UpperCase(text);
  // An empty entry would only push a real one off the end.
  if (entry.empty()) return;
  // Unless files are wanted, the name of an existing file is reduced to its directory:
  // "C:\DATA\A.ZIP" is remembered as "C:\DATA". A name that is not an existing file is kept whole.
  if (!keepFiles && IsExistingFile(entry)) {
    size_t slash = entry.rfind('\\');
    if (slash != std::string::npos) entry.resize(slash);
  }
  // Runs from the end down so that each entry is copied before it is overwritten: 9 goes to 10,
  // then 8 to 9, at last 1 to 2. Running upwards would spread entry 1 over the whole list. The
  // oldest entry drops out, and a text already in the list is not looked for, so it can appear
  // twice.
  for (int i = list.size; i >= 2; --i) {
    std::string previous = ReadHistoryEntry(list, i - 1);
    // Writing an empty predecessor would only create empty keys in a list that is not yet full.
    if (!previous.empty())
      WriteProfile(list.section, (list.stem + std::to_string(i)).c_str(), previous.c_str());
  }
  WriteProfile(list.section, (list.stem + std::string("1")).c_str(), entry.c_str());
}

std::string ReadDefaultPrinter() {
  // This comes from WIN.INI through GetProfileString, so it does not need Paths.iniPath; the
  // buffer still grows as for other whole texts.
  return ReadSized(kWholeText, [](char* buffer, int bytes) {
    return GetProfileString(kWindowsSection, kDeviceKey, "", buffer, bytes);
  });
}

void WriteFileManagerExtension(const char* extensionPath) {
  // A null extensionPath removes the entry, as for other profile keys.
  WritePrivateProfileString(kAddonsSection, kExtensionKey, extensionPath, kFileManagerProfile);
}

std::string ReadFileManagerExtension() {
  return ReadProfile(kAddonsSection, kExtensionKey, "", kWholeText, kFileManagerProfile);
}

namespace {
void SetRegistryText(const char* key, const std::string& value) {
  RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), static_cast<DWORD>(value.size()));
}
}  // namespace

void RegisterProgram(std::string_view programPath) {
  std::string path(programPath);
  // A path with a space needs quotes, or the command would be split at the space: "C:\My
  // Apps\KX.EXE" is stored in quotes, followed by %1, which the shell replaces with the file being
  // opened.
  std::string command = path.find(' ') == std::string::npos ? path + " %1" : "\"" + path + "\" %1";
  SetRegistryText(kProgramClass, kProgramClass);
  SetRegistryText(kOpenCommandKey, command);
  // Each extension holds only the class name; the shell follows it to the class and its open
  // command, so a moved program needs just the command rewritten. Results are not checked, and
  // registering again overwrites the same keys.
  for (const char* extension : kClassExtensions) SetRegistryText(extension, kProgramClass);
}
