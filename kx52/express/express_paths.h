// Directories of the Express flows: what the user typed made whole, the floppy rule, and the
// current directory kept for the length of one flow.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// `typed` joined to `current` when relative and then normalised: "." and empty components are
// dropped, ".." takes the component before it away (never the drive), one trailing backslash
// is dropped (a drive's root keeps its own). The spelling is kept as typed.
std::string ExpressDirectory(std::string_view typed, std::string_view current);

// A remembered directory on drive A or B is never made current when a dialog opens.
bool OnFloppyDrive(std::string_view directory);

// Makes `directory` current unless it is on a floppy drive or empty.
void EnterRememberedDirectory(std::string_view directory);

// ExpFileDir and the express file directory of PathSettings.
void RememberFileDirectory(const std::string& directory);
// ExpArcDir and the express archive directory of PathSettings.
void RememberArchiveDirectory(const std::string& directory);

// The directory that was current when the flow began, made current again when it ends, however
// it ends. Each flow keeps its own, so nested steps cannot overwrite it.
struct KeptDirectory {
  KeptDirectory();
  ~KeptDirectory();
  KeptDirectory(const KeptDirectory&) = delete;
  KeptDirectory& operator=(const KeptDirectory&) = delete;
  std::string saved;
};

// A missing directory (other than a drive or its root) is made on the user's Yes to 421, every missing
// level of it. False on No, or when it could not be made (said so).
bool OfferToMakeDirectory(HWND owner, const std::string& directory);
