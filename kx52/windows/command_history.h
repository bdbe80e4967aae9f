// The session's command history: each engine run's command line (passwords masked), its engine and
// its outcome, kept in memory only (command lines may name private files), and the window listing them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "kx52/drivers/engine_invocation.h"
#include "platform/windef.h"

constexpr size_t kCommandHistoryLimit = 200;
constexpr int kCommandHistoryCommand = 1100;

struct CommandRecord {
  uint64_t number;       // counts every run of the session, so a finished run finds its record
  std::string engine;    // "KXDLL1.DLL zip", or the DOS program's path
  std::string line;      // the composed command line, each password masked
  std::string terminal;  // the same for a POSIX shell: host paths, every word quoted
  std::string outcome;
};

// Adds a running command, dropping the oldest beyond the limit; the number to finish it with.
uint64_t StartCommandRecord(std::string engine, std::string line, std::string terminal);
// Sets the outcome of that command, unless it has been dropped meanwhile.
void FinishCommandRecord(uint64_t number, const EngineResult& result);
// A program started and not waited for (a desktop virus scanner): its outcome is whether it started.
void RecordStartedCommand(std::string engine, std::string line, std::string terminal, bool started);
// Oldest first.
const std::deque<CommandRecord>& CommandHistory();
// The line the window shows for a record.
std::string CommandHistoryLine(const CommandRecord& record);

// `word` in single quotes for a POSIX shell, each ' written as '\''.
std::string ShellQuote(std::string_view word);

// The View menu's Command History window: Copy (or Ctrl+C on the list) puts the chosen line's
// terminal command on the clipboard.
void CommandHistoryCommand(HWND frame);
