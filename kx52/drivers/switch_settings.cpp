/*
 * Ties each on/off key to its bool in the shared record `Switches` and to its switch text for
 * three groups of engines through one table, so loading, lookup and command building walk the same
 * rows. LoadSwitchSettings fills the record and has to run before SwitchText can reflect the
 * stored settings; after that SetSwitch and SetPathStorage change the record and the stored key
 * together. A smaller table converts a path storage choice between its enum value, its stored text
 * and its dialog button.
 */
#include "kx52/drivers/switch_settings.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/kernel.h"

// Being global it starts zeroed: flags off, pathStorage Full, and pendingPathStorage 0, which is
// no button's number. LoadSwitchSettings replaces these values.
SwitchSettings Switches;

namespace {

// The on/off keys of [switches] that the record holds, and the switch text each gives to the ZIP
// add engines (PKZIP and the internal zip), the ZIP extract engines (PKUNZIP and the internal
// unzip) and ARJ: given while the flag equals `givenWhen` and, for the two exclusive date
// settings, only while the other one is off. Empty: nothing for that engine.
constexpr Setting kNoPartner = Setting::Mode;
// The searches stop at the first row that matches, so a setting gets one row only. A row with
// three empty texts still has its flag loaded and found. ZipCompatibilityMode is the inverted
// case: givenWhen is false, so " -=" is given while the flag is off.
constexpr struct {
  Setting setting;
  bool SwitchSettings::*flag;
  bool givenWhen;
  Setting offPartner;
  const char* zipAdd;
  const char* zipExtract;
  const char* arj;
} kSwitchFlags[] = {
    {Setting::Password, &SwitchSettings::password, true, kNoPartner, " -s", "", " -g"},
    {Setting::MaximumCompression, &SwitchSettings::maximumCompression, true, kNoPartner, " -ex", "", " -m1 -jm"},
    {Setting::FasterCompression, &SwitchSettings::fasterCompression, true, kNoPartner, " -en", "", " -m2"},
    {Setting::FastestCompression, &SwitchSettings::fastestCompression, true, kNoPartner, " -es", "", " -m3"},
    // -m0 is arj's store method (-m4 is its fastest compression).
    {Setting::NoCompression, &SwitchSettings::noCompression, true, kNoPartner, " -e0", "", " -m0"},
    {Setting::RecurseSubdirs, &SwitchSettings::recurseSubdirs, true, kNoPartner, " -rp", "", " -r"},
    {Setting::KeepOrigArcDate, &SwitchSettings::keepOrigArcDate, true, Setting::SetToNewestDate, " -k", "", " -s1"},
    {Setting::SetToNewestDate, &SwitchSettings::setToNewestDate, true, Setting::KeepOrigArcDate, " -o", "", " -s"},
    {Setting::KeepBackup, &SwitchSettings::keepBackup, true, kNoPartner, "", "", " -k"},
    {Setting::MultiVolumeSupport, &SwitchSettings::multiVolumeSupport, true, kNoPartner, " -&", " -&", " -va"},
    {Setting::OverwriteExistingFiles, &SwitchSettings::overwriteExistingFiles, true, kNoPartner, "", " -o", " -jyo"},
    // arj -u extracts new and newer files; -f would skip every file not yet on disk.
    {Setting::ExtractOnlyNewerFiles, &SwitchSettings::extractOnlyNewerFiles, true, kNoPartner, "", " -n", " -u"},
    {Setting::RestoreSubdirs, &SwitchSettings::restoreSubdirs, true, kNoPartner, "", " -d", ""},
    {Setting::IncAnyFileAttrib, &SwitchSettings::incAnyFileAttrib, true, kNoPartner, " -w", "", " -a"},
    {Setting::StoreVolumeLabel, &SwitchSettings::storeVolumeLabel, true, kNoPartner, " -$", "", " -$"},
    {Setting::ExtractVolumeLabel, &SwitchSettings::extractVolumeLabel, true, kNoPartner, "", " -$", " -$"},
    {Setting::ExtractWithPassword, &SwitchSettings::extractWithPassword, true, kNoPartner, "", " -s", " -g"},
    {Setting::AesEncryption, &SwitchSettings::aesEncryption, true, kNoPartner, " -ya", "", ""},
    {Setting::ExtractByName, &SwitchSettings::extractByName, true, kNoPartner, "", " -en", ""},
    {Setting::ExtractByExtender, &SwitchSettings::extractByExtender, true, kNoPartner, "", " -ee", ""},
    {Setting::ExtractBySize, &SwitchSettings::extractBySize, true, kNoPartner, "", " -es", ""},
    {Setting::ExtractByDate, &SwitchSettings::extractByDate, true, kNoPartner, "", " -ed", ""},
    {Setting::ExtractInReverseOrder, &SwitchSettings::extractInReverseOrder, true, kNoPartner, "", " -er", ""},
    {Setting::ZipCompatibilityMode, &SwitchSettings::zipCompatibilityMode, false, kNoPartner, " -=", "", ""},
    {Setting::ZipDpmi, &SwitchSettings::zipDpmi, true, kNoPartner, " -)", " -)", ""},
    {Setting::NetDetect, &SwitchSettings::netDetect, true, kNoPartner, " -~", "", ""},
    {Setting::Use32BitIns, &SwitchSettings::use32BitIns, true, kNoPartner, " -3", " -3", ""},
    {Setting::EmsUsage, &SwitchSettings::emsUsage, true, kNoPartner, " -+", " -+", ""},
    {Setting::XmsUsage, &SwitchSettings::xmsUsage, true, kNoPartner, " --", " --", ""},
    {Setting::SlowMemCopy, &SwitchSettings::slowMemCopy, true, kNoPartner, " -(", "", ""},
    {Setting::UsePkzip, &SwitchSettings::usePkzip, true, kNoPartner, "", "", ""},
    {Setting::ViewArchiveProgress, &SwitchSettings::viewArchiveProgress, true, kNoPartner, "", "", ""},
};

// The fallback to Relative is written out in the functions that search this table, so the order of
// the rows carries no meaning.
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

// The pointer leads into `Switches` itself: writing through it changes the setting for the running
// program but stores nothing. It stays valid after a reload, which assigns the record in place.
bool* SwitchFlag(Setting setting) {
  for (const auto& s : kSwitchFlags)
    if (s.setting == setting) return &(Switches.*s.flag);
  return nullptr;
}

namespace {

// A template because the row type has no name. The views returned point at string literals, so
// they outlive the call.
template <class Row>
std::string_view ColumnText(const Row& row, SwitchColumn column) {
  switch (column) {
    case SwitchColumn::ZipAdd: return row.zipAdd;
    case SwitchColumn::ZipExtract: return row.zipExtract;
    case SwitchColumn::Arj: return row.arj;
  }
  return "";
}

}  // namespace

std::string_view SwitchText(Setting setting, SwitchColumn column) {
  for (const auto& s : kSwitchFlags) {
    if (s.setting != setting) continue;
    // Compared with givenWhen rather than tested for true, so that a row can give its text for a
    // flag that is off.
    if (Switches.*s.flag != s.givenWhen) return "";
    // With both date settings on, neither gives a switch: the ZIP add engines get no " -k" and no
    // " -o". The result of SwitchFlag can be dereferenced unchecked because each partner named in
    // the table has a row of its own.
    if (s.offPartner != kNoPartner && *SwitchFlag(s.offPartner)) return "";
    return ColumnText(s, column);
  }
  return "";
}

// Takes the text from the inc_any_file_attrib row without looking at the flag: " -w" for ZipAdd, "
// -a" for Arj, and empty for ZipExtract.
std::string_view WholeTreeSwitch(SwitchColumn column) {
  for (const auto& s : kSwitchFlags)
    if (s.setting == Setting::IncAnyFileAttrib) return ColumnText(s, column);
  return "";
}

// A setting without a row is still written to its key; only the record is left as it was.
void SetSwitch(Setting setting, bool on) {
  if (bool* flag = SwitchFlag(setting)) *flag = on;
  WriteSettingFlag(setting, on);
}

// Reads the stored key, not the record, and leaves `Switches` alone. A missing or misspelt text
// matches no row and so ends as Relative.
PathStorage ReadPathStorage() {
  std::string text = ReadSettingText(Setting::StorePathnames);
  for (const auto& p : kPathStorages)
    if (strcasecmp(text.c_str(), p.text) == 0) return p.storage;
  return PathStorage::Relative;
}

// pendingPathStorage is not touched here; a caller that wants the two in step sets it itself.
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

// The reverse of PathStorageButton. A pendingPathStorage still at 0 matches no button and gives
// Relative.
PathStorage PathStorageOfButton(int button) {
  for (const auto& p : kPathStorages)
    if (p.button == button) return p.storage;
  return PathStorage::Relative;
}

// A file that can't be opened, is too short or holds other bytes counts as not old.
bool IsOldPkzip(std::string_view programDirectory) {
  std::string path = std::string(programDirectory) + "\\PKZIP.EXE";
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return false;
  // Nine characters without the closing zero, which is why memcmp is used below and not a string
  // compare.
  char date[sizeof kOldPkzipDate - 1];
  // The order matters: `date` holds nothing until the read has filled it. A seek beyond the end
  // can succeed, so the length check is what rejects a short file; one of 29350 bytes would yield
  // 2 bytes, not 9.
  bool old = _llseek(file, kPkzipDateOffset, 0) == kPkzipDateOffset &&
             _lread(file, date, sizeof date) == sizeof date && memcmp(date, kOldPkzipDate, sizeof date) == 0;
  _lclose(file);
  return old;
}

void LoadSwitchSettings(std::string_view programDirectory) {
  Switches = SwitchSettings{};
  for (const auto& s : kSwitchFlags) Switches.*s.flag = ReadSettingFlag(s.setting);
  // Each weaker setting survives only if no stronger one is on; otherwise SwitchText would give
  // several compression switches at once. With faster and fastest both stored as on and maximum
  // off, faster stays and fastest is cleared. Only the record is corrected, the stored keys keep
  // their values.
  Switches.fasterCompression &= !Switches.maximumCompression;
  Switches.fastestCompression &= !(Switches.maximumCompression || Switches.fasterCompression);
  Switches.noCompression &=
      !(Switches.maximumCompression || Switches.fasterCompression || Switches.fastestCompression);
  Switches.pathStorage = ReadPathStorage();
  // The pending choice starts equal to the current one, so Relative gives 410.
  Switches.pendingPathStorage = PathStorageButton(Switches.pathStorage);
  Switches.oldPkzip = IsOldPkzip(programDirectory);
}
