#include "kx52/drivers/switch_settings.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/kernel.h"

SwitchSettings Switches;

namespace {

// The on/off keys of [switches] that the record holds.
constexpr struct {
  Setting setting;
  bool SwitchSettings::*flag;
} kSwitchFlags[] = {
    {Setting::Password, &SwitchSettings::password},
    {Setting::MaximumCompression, &SwitchSettings::maximumCompression},
    {Setting::FasterCompression, &SwitchSettings::fasterCompression},
    {Setting::FastestCompression, &SwitchSettings::fastestCompression},
    {Setting::NoCompression, &SwitchSettings::noCompression},
    {Setting::RecurseSubdirs, &SwitchSettings::recurseSubdirs},
    {Setting::KeepOrigArcDate, &SwitchSettings::keepOrigArcDate},
    {Setting::SetToNewestDate, &SwitchSettings::setToNewestDate},
    {Setting::KeepBackup, &SwitchSettings::keepBackup},
    {Setting::MultiVolumeSupport, &SwitchSettings::multiVolumeSupport},
    {Setting::OverwriteExistingFiles, &SwitchSettings::overwriteExistingFiles},
    {Setting::ExtractOnlyNewerFiles, &SwitchSettings::extractOnlyNewerFiles},
    {Setting::RestoreSubdirs, &SwitchSettings::restoreSubdirs},
    {Setting::IncAnyFileAttrib, &SwitchSettings::incAnyFileAttrib},
    {Setting::StoreVolumeLabel, &SwitchSettings::storeVolumeLabel},
    {Setting::ExtractVolumeLabel, &SwitchSettings::extractVolumeLabel},
    {Setting::ExtractWithPassword, &SwitchSettings::extractWithPassword},
    {Setting::ExtractByName, &SwitchSettings::extractByName},
    {Setting::ExtractByExtender, &SwitchSettings::extractByExtender},
    {Setting::ExtractBySize, &SwitchSettings::extractBySize},
    {Setting::ExtractByDate, &SwitchSettings::extractByDate},
    {Setting::ExtractInReverseOrder, &SwitchSettings::extractInReverseOrder},
    {Setting::ZipCompatibilityMode, &SwitchSettings::zipCompatibilityMode},
    {Setting::ZipDpmi, &SwitchSettings::zipDpmi},
    {Setting::NetDetect, &SwitchSettings::netDetect},
    {Setting::Use32BitIns, &SwitchSettings::use32BitIns},
    {Setting::EmsUsage, &SwitchSettings::emsUsage},
    {Setting::XmsUsage, &SwitchSettings::xmsUsage},
    {Setting::SlowMemCopy, &SwitchSettings::slowMemCopy},
    {Setting::UsePkzip, &SwitchSettings::usePkzip},
    {Setting::ViewArchiveProgress, &SwitchSettings::viewArchiveProgress},
};

constexpr struct {
  PathStorage storage;
  const char* text;
  int button;
} kPathStorages[] = {
    {PathStorage::Full, "Full", kPathStorageFullButton},
    {PathStorage::Relative, "Relative", kPathStorageRelativeButton},
    {PathStorage::None, "None", kPathStorageNoneButton},
};

constexpr long kPkzipDateOffset = 29348;
constexpr char kOldPkzipDate[] = "1989-1990";

}  // namespace

bool* SwitchFlag(Setting setting) {
  for (const auto& s : kSwitchFlags)
    if (s.setting == setting) return &(Switches.*s.flag);
  return nullptr;
}

void SetSwitch(Setting setting, bool on) {
  if (bool* flag = SwitchFlag(setting)) *flag = on;
  WriteSettingFlag(setting, on);
}

PathStorage ReadPathStorage() {
  std::string text = ReadSettingText(Setting::StorePathnames);
  for (const auto& p : kPathStorages)
    if (strcasecmp(text.c_str(), p.text) == 0) return p.storage;
  return PathStorage::Relative;
}

void SetPathStorage(PathStorage storage) {
  Switches.pathStorage = storage;
  for (const auto& p : kPathStorages)
    if (p.storage == storage) WriteSettingText(Setting::StorePathnames, p.text);
}

int PathStorageButton(PathStorage storage) {
  for (const auto& p : kPathStorages)
    if (p.storage == storage) return p.button;
  return kPathStorageRelativeButton;
}

PathStorage PathStorageOfButton(int button) {
  for (const auto& p : kPathStorages)
    if (p.button == button) return p.storage;
  return PathStorage::Relative;
}

bool IsOldPkzip(std::string_view programDirectory) {
  std::string path = std::string(programDirectory) + "\\PKZIP.EXE";
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return false;
  char date[sizeof kOldPkzipDate - 1];
  bool old = _llseek(file, kPkzipDateOffset, 0) == kPkzipDateOffset &&
             _lread(file, date, sizeof date) == sizeof date && memcmp(date, kOldPkzipDate, sizeof date) == 0;
  _lclose(file);
  return old;
}

void LoadSwitchSettings(std::string_view programDirectory) {
  Switches = SwitchSettings{};
  for (const auto& s : kSwitchFlags) Switches.*s.flag = ReadSettingFlag(s.setting);
  Switches.fasterCompression &= !Switches.maximumCompression;
  Switches.fastestCompression &= !(Switches.maximumCompression || Switches.fasterCompression);
  Switches.noCompression &=
      !(Switches.maximumCompression || Switches.fasterCompression || Switches.fastestCompression);
  Switches.pathStorage = ReadPathStorage();
  Switches.pendingPathStorage = PathStorageButton(Switches.pathStorage);
  Switches.oldPkzip = IsOldPkzip(programDirectory);
}
