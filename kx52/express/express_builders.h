// The commands that end the Express flows: add or move, extract and delete. Each writes the names
// chosen to the list file, composes one engine command in Express's switch order and runs it
// through the engine invocation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

constexpr int kExpressAdd = 4005;
constexpr int kExpressMove = 4006;

// True for a *.ZIP or *.ARJ name; only the file name is matched, however long the path.
bool IsZipOrArjName(std::string_view archive);

// KIND_ZIP for a *.ZIP name and a *.EXE file that holds a ZIP, KIND_ARJ for a *.ARJ name,
// KIND_OTHER for a name of the read-only formats (tar, 7z, ISO...), 0 for anything else.
int ExpressArchiveKind(std::string_view archive);
// For a name of the read-only formats: says that the format is read-only here and returns true
// (the command that would change the archive stops).
bool RefusedAsReadOnly(HWND owner, std::string_view archive);
// The same with 3039 shown (owned by `owner`) for 0.
int CheckedArchiveKind(HWND owner, std::string_view archive);

// The named files of the current directory into the archive (created with its directory, on the
// user's Yes, when missing); `command` kExpressMove moves them. 1 when the engine ran, 0 when it
// stopped (dialogCancelled set when the password was cancelled).
int ExpressAddBuilder(HWND dialog, const std::vector<std::string>& names, const std::string& archive, int command);

// The named members (by stored name), or with `members` null the whole archive, into the
// existing directory `target`; the read-only formats by the internal engine, which shows what it
// refused. 1 when the engine ran, 0 when it stopped.
int ExpressExtractBuilder(HWND dialog, const std::vector<std::string>* members, const std::string& archive,
                          const std::string& target);

// The named members (by stored name) out of the archive; its directory is current afterwards.
// 1 when the engine ran, 0 when it stopped.
int ExpressDeleteBuilder(HWND dialog, const std::vector<std::string>& members, const std::string& archive);
