// Steps that the extract operations share: switch groups, the password, the target directory and
// the check that an extraction delivered what was asked for.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kx52/core/settings.h"
#include "kx52/drivers/engine_invocation.h"
#include "platform/windef.h"

// The switches of the group in the given order; the DOS route leaves them out for the old PKZIP.
void AppendZipGroup(EngineCommand& command, std::initializer_list<Setting> group);

// The order switch of ZIP extraction: the first order setting that is on.
void AppendOrderSwitch(EngineCommand& command);

// The internal engine's " -q" under the usual quiet rule.
void AppendQuiet(EngineCommand& command);

// `lead` and the password, asked for once per operation (PasswordBuffer keeps it until the
// operation's PasswordUse ends). False when the dialog was cancelled or the password refused.
bool AppendAskedPassword(HWND owner, EngineCommand& command, std::string_view lead);

// An extraction runs in the background unless the user should see it: ViewArchiveProgress or
// multi_volume_support on, or overwrite_existing_files off so that the archiver's question is seen.
bool ExtractionInBackground();

// The target directory of the Extract commands: the one the user confirms, or the default target.
// A missing one is made on the user's Yes to 421; the directory then becomes current. False when
// the user declined or cancelled or it could not be made or entered (said so).
bool EnterExtractTarget(HWND owner, std::string& directory);

// Where a member extracted into `directory` lies: the stored name with its directories (or only
// its last name), as a DOS path. False for a name the engines refuse to write (an absolute name,
// one that climbs with "..") and for a directory member.
bool MemberCopyPath(std::string_view directory, std::string_view stored, bool withPaths, std::string& path);

// The files an extraction is to deliver, as they were before it ran.
struct FileStamp {
  std::string host;  // empty: the member cannot land in the target
  bool existed = false;
  ino_t inode = 0;
  timespec changed{};
};
std::vector<FileStamp> StampTargets(std::string_view directory, const std::vector<std::string>& stored, bool withPaths);
// True when every stamped file is now a regular file written after the stamp was taken: a file
// skipped (overwrite declined, not newer) or never written does not count as delivered.
bool Delivered(const std::vector<FileStamp>& stamps);
