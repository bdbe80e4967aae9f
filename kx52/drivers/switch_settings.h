// The archiver switches: the SwitchSettings record, read from [switches] at start-up and written back
// by the switch dialogs, one key at a time.
#pragma once

#include <string_view>

#include "kx52/core/settings.h"

enum class PathStorage { Full, Relative, None };

// Radio buttons of the Path Storage dialog, the numbering of pendingPathStorage.
constexpr int kPathStorageFullButton = 409;
constexpr int kPathStorageRelativeButton = 410;
constexpr int kPathStorageNoneButton = 411;

struct SwitchSettings {
  bool password;
  bool maximumCompression, fasterCompression, fastestCompression, noCompression;
  bool recurseSubdirs;
  bool keepOrigArcDate, setToNewestDate;
  bool keepBackup;
  bool multiVolumeSupport;
  bool overwriteExistingFiles, extractOnlyNewerFiles;
  bool restoreSubdirs;
  bool incAnyFileAttrib;
  bool storeVolumeLabel, extractVolumeLabel;
  bool extractWithPassword;
  bool aesEncryption;  // new encrypted members are AES-256 (the internal engines only)
  bool extractByName, extractByExtender, extractBySize, extractByDate, extractInReverseOrder;
  // DOS PKZIP options; for net_detect to XMSUsage and zip_DPMI, on means the feature is disabled.
  bool zipCompatibilityMode, zipDpmi, netDetect, use32BitIns, emsUsage, xmsUsage, slowMemCopy;
  bool usePkzip;
  bool viewArchiveProgress;
  PathStorage pathStorage;
  int pendingPathStorage;  // 409, 410 or 411; 0 until set
  bool oldPkzip;           // the program directory's PKZIP.EXE is the 1989-1990 release
};

extern SwitchSettings Switches;

// Reads every [switches] key of the record, keeps at most one compression setting (maximum, then
// faster, then fastest, then none), reads store_pathnames and probes PKZIP.EXE in `programDirectory`.
void LoadSwitchSettings(std::string_view programDirectory);
// The record's flag for an on/off key of [switches]; null for a key the record does not hold.
bool* SwitchFlag(Setting setting);
// The engines whose switch texts the settings give.
enum class SwitchColumn { ZipAdd, ZipExtract, Arj };
// The switch text (with its leading blank) that the setting gives to the engine now; empty when it
// gives none. The password settings give only the switch (" -s", " -g"), the password follows it.
std::string_view SwitchText(Setting setting, SwitchColumn column);
// The switch that takes hidden and system files too, whatever inc_any_file_attrib says: for the
// operations that must carry a whole tree (conversions, dragged directories), where a dot-file
// left behind would be lost.
std::string_view WholeTreeSwitch(SwitchColumn column);
// Sets the flag and writes "On" or "Off".
void SetSwitch(Setting setting, bool on);

// store_pathnames: "Full" and "None" in any case, anything else Relative.
PathStorage ReadPathStorage();
// Sets pathStorage and writes "Full", "Relative" or "None".
void SetPathStorage(PathStorage storage);
int PathStorageButton(PathStorage storage);
PathStorage PathStorageOfButton(int button);

// True when the PKZIP.EXE in `programDirectory` carries "1989-1990" at offset 29348.
bool IsOldPkzip(std::string_view programDirectory);
