// Running the archiver engines: the internal engine libraries, and DOS programs through the
// launcher. Every archive operation composes one command with these procedures and runs it here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

enum class EngineRoute { Internal, Dos };

// What became of a run. A failure to start was reported to the user already.
struct EngineResult {
  bool ran = false;        // the engine was started
  bool succeeded = false;  // its result (internal) or the DOS program's exit status was success
  int status = -1;         // that result or status; -1 when the DOS session ended without one
  bool cancelled = false;  // a background DOS run stopped by its Cancel
};

// The route of a ZIP operation: internal unless use_pkzip or multi_volume_support is on or the
// operation passes a password.
EngineRoute ChooseZipEngine(bool passesPassword);

// The usual quiet rule of the internal engines (ViewArchiveProgress and multi_volume_support off,
// overwrite_existing_files on) and the usual rule for running the DOS program in the background
// (ViewArchiveProgress and multi_volume_support off).
bool UsualQuietRule();
bool UsualBackgroundRule();

// A command being composed. On the DOS route it starts with the program's full path; the internal
// engines get no program, and every item appended on their route carries one extra blank in front,
// so that items are separated by two blanks.
struct EngineCommand {
  EngineRoute route;
  std::string text;
  std::string shown;  // the same with each password masked: what the history and the status bar show
};
// `program` is the DOS program's name in the program directory ("pkzip", "pkunzip", "ARJ").
EngineCommand StartEngineCommand(EngineRoute route, std::string_view program);
// A switch text, which starts with its blank (" -o", " -w" + the temp directory and a backslash).
void AppendSwitch(EngineCommand& command, std::string_view text);
// `lead` (" ", " @", " !", " -b") and then `value` in the quoting rule, so that a path with blanks
// arrives whole. A value the rule cannot carry, or a bare operand that begins with "-" and would be
// taken for a switch, is refused with a message: false, and the command must not run.
bool AppendOperand(EngineCommand& command, std::string_view lead, std::string_view value);
// `lead` (" -s", " -g") glued to the password; refused with a message, never shown, like a name.
bool AppendPassword(EngineCommand& command, std::string_view lead, std::string_view password);

// The temp directory's `kx5files` (DOS path).
std::string ListFilePath();
// Creates `kx5files` anew (0600) and writes one entry a line, each ended by CR LF. False when it
// cannot be created or written (3006, with its path) or an entry holds a line break (refused).
bool WriteListFile(const std::vector<std::string>& entries);

// Loads the program directory's `dll`, calls `entry` with the active archive window, the command
// and the caller value agreed with the engines, and frees it. A library that does not load gives
// 3057, an entry it lacks 3058 (naming the library), and nothing runs.
EngineResult RunInternalEngine(const char* dll, const char* entry, const std::string& command);

struct DosRunOptions {
  bool minimised = false;  // background run: the launcher gets " -B" and starts minimised
  bool temporary = false;  // the launcher gets " -T" (a member opened from the temp directory)
  bool pause = true;       // wait before watching `cmndargs`
  bool scanner = false;    // the launcher gets " -V": the command is a virus scanner
  DWORD pauseMs = 1000;    // how long that wait is
};
// Writes `cmndargs` (0600, never through a link), starts the launcher and keeps every window working
// until the run is over: `cmndargs` gone, or left behind by a launcher that died. The DOS program's
// exit status comes back from the launcher. 3006 when `cmndargs` cannot be written. A background run
// shows a progress window whose Cancel (or Escape) has the launcher end the program's process group:
// the run comes back cancelled, with a message.
EngineResult RunDosCommand(const std::string& command, const DosRunOptions& options);

// The composed command on its route: the internal `dll` and `entry`, or the DOS run. The command,
// masked, shows in the status bar while it runs and goes into the command history with its outcome.
EngineResult RunEngine(const EngineCommand& command, const char* dll, const char* entry,
                       const DosRunOptions& options);

// The masked command as a POSIX shell runs it in the current directory: the host path of the engine
// (the stand-in pkzip or pkunzip for an internal engine library) and of each DOS path, every word
// quoted.
std::string TerminalCommand(const EngineCommand& command, std::string_view entry);

// One archive operation at a time, and the current directory it started in. A second operation
// asked for while one runs (a DOS run keeps every window working) is refused with a message.
struct ArchiveOperation {
  ArchiveOperation();
  ~ArchiveOperation();
  ArchiveOperation(const ArchiveOperation&) = delete;
  ArchiveOperation& operator=(const ArchiveOperation&) = delete;
  bool granted;
  bool restoreDirectory = true;  // off for the builders that end in another directory
  std::string savedDirectory;  // whole; empty when it could not be read
};
// True while an archive operation runs; the frame is not closed under it.
bool ArchiveOperationRunning();
