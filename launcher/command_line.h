// The launcher's own command line and the DOS command line that `cmndargs` holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kx52/drivers/command_words.h"

struct LaunchOptions {
  std::string tempDir;     // as the program gave it: a DOS path (or a host path)
  bool temporary = false;  // -T: a member is extracted into the temp directory to be opened
  bool background = false; // -B: no window; the output goes to the log
  bool scanner = false;    // -V: the command is a virus scanner, not an archiver
};

// TEMPDIR [-T] [-B] [-V]; the flags in any case and order. Words that are not flags form the
// temp directory, joined by blanks, so a directory with blanks survives a split command line.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args);

// The command text without the line end or terminator that a writer may have left after it.
std::string_view TrimCommandText(std::string_view text);

// The program part of a DOS program path: what follows the last '\', '/' or ':'.
std::string_view DosBaseName(std::string_view path);

// `name` without a DOS program extension (.EXE, .COM, .BAT), in any case.
std::string_view DosStem(std::string_view name);
