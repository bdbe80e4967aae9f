// The settings file kx52.ini: one table of every section and key with its default, buffer size and
// reading rule, the readers and writers the owners call, and the few keys of the system's own profile
// files and registration database. Nothing else spells a section or key name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/windef.h"

// Every single key of kx52.ini. The order is the order of the key table in settings.cpp.
enum class Setting {
  // [Coordinates]
  FrameX, FrameY, FrameWidth, FrameHeight, WinStatus,
  // [switches]: modes and bars
  Mode, Toolbar, Drivebar, ViewArchiveProgress, SaveArchiveNames,
  // [switches]: archiver switches
  StorePathnames, UsePkzip, Password, MaximumCompression, FasterCompression, FastestCompression,
  NoCompression, RecurseSubdirs, KeepOrigArcDate, KeepBackup, MultiVolumeSupport,
  OverwriteExistingFiles, RestoreSubdirs, IncAnyFileAttrib, SetToNewestDate, ZipCompatibilityMode,
  ZipDpmi, NetDetect, Use32BitIns, EmsUsage, XmsUsage, SlowMemCopy, ExtractByName,
  ExtractByExtender, ExtractBySize, ExtractByDate, ExtractInReverseOrder, StoreVolumeLabel,
  ExtractOnlyNewerFiles, ExtractWithPassword, ExtractVolumeLabel, AesEncryption,
  // [Confirmation]
  ConfirmCopy, ConfirmDelete, ConfirmDelDir, ConfirmMove, ConfirmDragNDrop, ConfirmTargetDir,
  // [Defaults]
  WorkingDirectory, Target, Source,
  // [Utilities]
  VirusDetector, ArcProgram, LzhProgram, WinEnv,
  // [Express File Dir]
  ExpFileDir, ExpArcDir,
  // [Current Font]
  FontFace, FontWeight, FontItalic, FontUnderline, FontStrikeOut, FontCharSet, FontOutPrecision,
  FontClipPrecision, FontQuality, FontPitchAndFamily, FontDesiredPointSize, FontPointSize,
  FontTextColor,
  Count
};

// How a key's text is read and written.
enum class SettingType {
  OnOff,      // "On"/"Off"; on when the text equals "ON" in any case
  TrueFalse,  // "True"/"False"; on when the text equals "TRUE" in any case
  Text,       // free text (names, modes, numbers kept as text)
  Path,       // a directory: the four path fields' rule
  Integer,    // read with the profile's integer reader
};

// Where a default comes from when it is not a fixed text.
enum class SettingDefault {
  Fixed,             // defaultText
  ProgramDirectory,  // the program directory
  WorkDirectory,     // the work directory
  ScreenWeight,      // 400 on a screen at most 800 pixels wide, else 700
  FontHeight,        // -(vertical pixels per inch * DesiredPointSize) / 72
};

struct SettingKey {
  Setting id;
  const char* section;
  const char* key;
  SettingType type;
  const char* defaultText;  // the fixed default; for computed ones the text shown in the table
  int bufferSize;           // characters read, terminator included; 0: the whole text, however long
  SettingDefault rule;
};

// The row of a key.
const SettingKey& SettingInfo(Setting setting);

// ----- kx52.ini, single keys -----

// The key's text, or its fixed default (computed defaults read as empty here; the typed readers
// below supply them), cut to the key's buffer size; paths and programs are read whole.
std::string ReadSettingText(Setting setting);
// The same with a default given by the caller.
std::string ReadSettingText(Setting setting, const char* defaultText);
// On/off and true/false keys: true when the text is "ON" or "TRUE" in any case.
bool ReadSettingFlag(Setting setting);
// Keys holding a decimal number ([Coordinates], [Current Font]), with the table's default or the
// caller's; a missing key or one that does not start with a number gives the default.
int ReadSettingInt(Setting setting);
int ReadSettingInt(Setting setting, int defaultValue);

// A null value deletes the key.
void WriteSettingText(Setting setting, const char* value);
// "On"/"Off" or "True"/"False" as the key's type says.
void WriteSettingFlag(Setting setting, bool on);
void WriteSettingInt(Setting setting, long value);

// The four path fields' rule: read with `defaultDirectory`; an empty result becomes
// `programDirectory`; one trailing backslash is removed.
std::string ReadPathSetting(Setting setting, std::string_view defaultDirectory,
                            std::string_view programDirectory);
// A directory written without its trailing backslash (a root C:\ is stored as C:).
void WritePathSetting(Setting setting, std::string_view directory);

// ----- What the frame reads at its creation -----

// Fills PathSettings: the program directory given, the ini path, the launcher, the temp directory,
// [Utilities] and the four directory fields. The caller makes the work directory current.
void LoadPathSettings(std::string_view programDirectory);
// Only the settings file's path (kx52.ini in the program directory), for what is read before the
// frame exists: the frame's own placement.
void SetIniPath(std::string_view programDirectory);
// [Confirmation] into ConfirmFlags bits 0 to 5, [switches] SaveArchiveNames into bit 6.
void LoadConfirmFlags();
// The six [Confirmation] keys from ConfirmFlags, in the order copy, move, delete, del_dir,
// drag_n_drop, target_dir.
void WriteConfirmFlags();
// Sets ConfirmFlags bit 6 and writes [switches] SaveArchiveNames.
void WriteSaveArchiveNames(bool on);

enum class ModeSetting { Manager, Express, Other };
// [switches] Mode, compared without regard to case.
ModeSetting ReadModeSetting();
// The mode to start in: Manager when Mode is Manager, or Express with a command line; else Express.
bool StartInManagerMode(ModeSetting mode, bool haveCommandLine);
void WriteModeSetting(bool managerMode);

enum class FrameShow { Normal, Minimized, Maximized };
struct FramePlacement {
  int x, y, width, height;  // -32768: the system's default position or size
  FrameShow show;
};
FramePlacement ReadFramePlacement();
// WinStatus, then x, y, w and h.
void WriteFramePlacement(const FramePlacement& placement);

// [Current Font]: the list font and its colour.
struct FontSettings {
  std::string face;
  int height;  // PointSize: the logical height
  int desiredPointSize;
  int weight;
  int italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
  COLORREF textColor;
};
// Defaults taken from the screen width and vertical pixels per inch given.
FontSettings ReadFontSettings(int screenWidth, int pixelsPerInch);
// The same for this display.
FontSettings ReadScreenFontSettings();
// The logical font the list font is made from (a face cut to LF_FACESIZE - 1 characters), and the
// settings of a logical font chosen in the font dialog.
LOGFONT LogFontOf(const FontSettings& font);
FontSettings FontSettingsOf(const LOGFONT& font, int desiredPointSize, COLORREF textColor);
// Every key, in the order font, PointSize, DesiredPointSize, Weight, Italic, Underline, StrikeOut,
// CharSet, OutPrecision, ClipPrecision, Quality, PitchAndFamily, TextColor.
void WriteFontSettings(const FontSettings& font);

// ----- Numbered keys -----

// The Applications menu and the macros: three sections keyed "App%d" or "Macro%d", and "RunMin%d".
struct MenuEntryKeys {
  const char* textSection;
  const char* programSection;
  const char* commandSection;
  const char* keyFormat;
  int count;
  int firstCommand;  // the command of entry 1
};
extern const MenuEntryKeys kApplicationEntries;
extern const MenuEntryKeys kMacroEntries;

struct MenuEntry {
  std::string text, program, parameters, runMinimized;
};
MenuEntry ReadMenuEntry(const MenuEntryKeys& keys, int n);
void WriteMenuEntry(const MenuEntryKeys& keys, int n, const MenuEntry& entry);

// A saved archive window: the section "Window%d" when written, "window%d" when read, 1 to 32.
constexpr int kSavedWindowCount = 32;
struct SavedWindow {
  std::string directory;
  std::string archive;  // "{Empty Archive}" for an untitled window
  std::string minMax;   // "Iconic", "Zoomed" or "Restored"
  int x = 0, y = 0, width = 0, height = 0, split = 0;
  std::string dirMask, archiveMask;
  bool active = false;
};
extern const char kEmptyArchiveName[];
// False when the section has no directory (the window is skipped). A split under 130 reads as 125.
bool ReadWindowSection(int n, SavedWindow& window);
void WriteWindowSection(int n, const SavedWindow& window);
// Deletes the sections 1 to 32.
void DeleteWindowSections();

// History lists: up to `size` keys "%s%d" from a stem, newest at 1.
struct HistoryList {
  const char* section;
  const char* stem;
  int size;
};
extern const HistoryList kExpressNewHistory;
extern const HistoryList kExpressExtractHistory;
extern const HistoryList kNewFilesHistory;
extern const HistoryList kRunFilesHistory;

// The values of the section's keys in the order of the keys in the file.
std::vector<std::string> ReadHistory(const HistoryList& list);
// Entry i (1 is the newest); empty when missing.
std::string ReadHistoryEntry(const HistoryList& list, int i);
// The entry a history box preselects: the newest that is not on drive A or B, else entry 1 (empty
// for an empty list).
std::string PreferredHistoryEntry(const HistoryList& list);
// Adds `text` upper-cased at 1, moving the others down and dropping the last. Without `keepFiles` a
// text naming an existing file is reduced to its directory.
void PushHistory(const HistoryList& list, std::string_view text, bool keepFiles);

// ----- The system's profiles and registration database -----

extern const char kExtensionsSection[];  // WIN.INI [Extensions]
// WIN.INI [windows] device: the default printer, empty when none.
std::string ReadDefaultPrinter();
// WINFILE.INI [Addons] "Kestrix Extension": the extension's path, or deleted with a null path.
void WriteFileManagerExtension(const char* extensionPath);
std::string ReadFileManagerExtension();
// The registration database entries written at every start: the class Kestrix, its open command for
// the program at `programPath` (quoted when the path holds a blank), and .ARJ and .ZIP naming it.
void RegisterProgram(std::string_view programPath);
