/*
 * Builds a command as two parallel texts, one for the engine and one with passwords masked for
 * people to read, then runs it by one of two routes. Callers start a command, append its parts in
 * order and hand it to RunEngine, which brackets the run with a history record and a temporary
 * status bar text. The internal route calls into a loaded library and returns with its result. The
 * DOS route leaves the command in a temp file, starts a launcher and pumps messages until the run
 * is over. As windows stay usable meanwhile, a shared flag held by ArchiveOperation keeps a second
 * operation out.
 */
#include "kx52/drivers/engine_invocation.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engines/dll/progress_window.h"
#include "engines/engine.h"
#include "kx52/bars/status_bar.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/startup.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/command_words.h"
#include "kx52/drivers/dos_run_files.h"
#include "kx52/drivers/engine_host.h"
#include "kx52/drivers/switch_settings.h"
#include "kx52/windows/command_history.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

// How often the wait looks at `cmndargs` while no message comes.
constexpr UINT kRecheckMs = 200;
constexpr char kListFileName[] = "kx5files";
constexpr char kCommandFileName[] = "cmndargs";
// A password as the history and the status bar show it: always as long, so its length stays unknown.
constexpr char kMaskedPassword[] = "********";
// What the message pane shows while an engine runs.
constexpr int kRunningString = 2101;

// Set and cleared only by an ArchiveOperation that was granted. A refused one leaves it alone, so
// its destruction cannot end the claim of the operation still running.
bool operationRunning = false;

HWND MessageOwner() { return activeChild ? activeChild : frameWindow; }

void Show(const std::string& text) { ShowMessage(MessageOwner(), text.c_str(), kTextCaption, 0); }

// The separator is added only where it is missing: "C:\TEMP" and "C:\TEMP\" both give
// "C:\TEMP\cmndargs". An empty temp directory gives "\cmndargs", the root of the current drive.
std::string TempFile(const char* name) {
  std::string temp(FieldText(Paths.tempDirectory));
  if (temp.empty() || temp.back() != '\\') temp += '\\';
  return temp + name;
}

void RemoveTempFile(const std::string& dosPath) {
  std::string host;
  // unlink knows host paths only, so a DOS path that does not translate is passed over without a
  // message.
  if (DosPathToHost(dosPath, host)) unlink(host.c_str());
}

// The DOS program's name as the user knows it: the command's first word, without its directory.
std::string ProgramName(const std::string& command) {
  std::vector<std::string> words = SplitCommandLine(command);
  if (words.empty()) return {};
  // With no separator find_last_of gives npos, and adding 1 wraps to 0, so a bare "ARJ" stays
  // whole; "C:\KX\ARJ" gives "ARJ".
  return words[0].substr(words[0].find_last_of("\\/:") + 1);
}

// Takes messages for every window until the DOS run is over. With `progress` open, its Cancel
// stops the run; true when it did.
bool WaitForDosRun(const std::string& tempDir, kxengine::ProgressWindow& progress, const std::string& program) {
  // GetMessage blocks until a message comes. The timer makes it return regularly, so the loop
  // condition is tested again even when the user does nothing; without it the end of the run could
  // go unnoticed until the next key or mouse move.
  UINT timer = SetTimer(0, 0, kRecheckMs, nullptr);
  MSG message;
  bool cancelled = false, stopAsked = false;
  while (DosRunPending(tempDir)) {
    // Two flags, because asking can fail: `cancelled` makes the ending text appear once, while
    // `stopAsked` stays false until StopDosRun succeeds, so the request is repeated on later
    // passes.
    if (!stopAsked && progress.Cancelled()) {
      if (!cancelled) progress.Show(WithArgument(kTextDosRunEnding, program), 0);
      cancelled = true;
      stopAsked = StopDosRun(tempDir);  // else again at the next look
      if (stopAsked) continue;  // a withdrawn run is over at once
    }
    // Zero means WM_QUIT, which this loop has now taken off the queue. It is posted again so that
    // the outer loop sees it too, and the wait ends even if the DOS run is still pending.
    if (!GetMessage(&message, 0, 0, 0)) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the program's own loop
      break;
    }
    // Both the null window and the identifier must match, so timers that belong to windows are
    // still dispatched. This one has done its work by waking the loop.
    if (message.message == WM_TIMER && message.hwnd == 0 && message.wParam == timer) {
      // The headless clock jumps to the timer at once; the launcher runs in real time.
      if (KxTestIsHeadless()) std::this_thread::sleep_for(std::chrono::milliseconds(kRecheckMs / 10));
      continue;
    }
    DispatchProgramMessage(message);
  }
  KillTimer(0, timer);
  return cancelled;
}

// `text` goes to the engine, `shown` where people see the command; they differ only for a password.
void AppendMasked(EngineCommand& command, std::string_view text, std::string_view shown) {
  // An empty text adds nothing, not even the internal route's extra blank, so callers can append
  // the text of a switch without testing it first. On the internal route " -o" is added with two
  // blanks in front.
  if (text.empty()) return;
  if (command.route == EngineRoute::Internal) {
    command.text += ' ';
    command.shown += ' ';
  }
  command.text += text;
  command.shown += shown;
}

// A word that is a DOS path, after a lead of "@", "!" or a switch's letters, in its host spelling;
// any other word as it is.
std::string HostWord(const std::string& word) {
  // The drive letter stands just before ":\", and whatever precedes it is the lead. In
  // "-wC:\TEMP\" the colon is at 3, the lead is "-w" and the path starts at 2; in
  // "@C:\TEMP\kx5files" the lead is "@".
  size_t at = word.find(":\\");
  if (at == std::string::npos || at == 0 || !std::isalpha(static_cast<unsigned char>(word[at - 1]))) return word;
  std::string lead = word.substr(0, at - 1);
  bool switchLead = lead.size() > 1 && lead[0] == '-' &&
                    lead.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) == std::string::npos;
  // With another lead, such as "1" or "-1", the match may be chance, so the word is left as it is.
  if (!lead.empty() && lead != "@" && lead != "!" && !switchLead) return word;
  std::string host;
  if (!DosPathToHost(std::string_view(word).substr(at - 1), host)) return word;
  // A closing backslash marks a directory and must survive the translation, so the slash is put
  // back if the host spelling came without one.
  if (word.back() == '\\' && (host.empty() || host.back() != '/')) host += '/';
  return lead + host;
}

}  // namespace

EngineRoute ChooseZipEngine(bool passesPassword) {
  return Switches.usePkzip || Switches.multiVolumeSupport || passesPassword ? EngineRoute::Dos : EngineRoute::Internal;
}

bool UsualQuietRule() {
  return !Switches.viewArchiveProgress && !Switches.multiVolumeSupport && Switches.overwriteExistingFiles;
}

bool UsualBackgroundRule() { return !Switches.viewArchiveProgress && !Switches.multiVolumeSupport; }

EngineCommand StartEngineCommand(EngineRoute route, std::string_view program) {
  EngineCommand command{route, {}, {}};
  if (route == EngineRoute::Dos) {
    std::string path = std::string(FieldText(Paths.programDirectory)) + "\\" + std::string(program);
    // A program directory the quoting rule cannot carry fails at the launcher's start instead.
    command.text = QuoteCommandWord(path).value_or(path);
  }
  // Both texts start equal. Later parts must go through AppendMasked, which extends the two
  // together; adding to one alone would make the history differ from what ran.
  command.shown = command.text;
  return command;
}

void AppendSwitch(EngineCommand& command, std::string_view text) {
  AppendMasked(command, text, text);
}

bool AppendOperand(EngineCommand& command, std::string_view lead, std::string_view value) {
  std::optional<std::string> word = QuoteCommandWord(value);
  // A lead of blanks only means the value becomes a word of its own. "-A.ZIP" after " " is
  // therefore refused, but after " @" it is accepted, since the word then begins with "@".
  bool bare = lead.find_first_not_of(' ') == std::string_view::npos;
  if (!word || (bare && !value.empty() && value[0] == '-')) {
    Show(WithArgument(kTextCannotPassName, value));
    return false;
  }
  AppendSwitch(command, std::string(lead) + *word);
  return true;
}

bool AppendPassword(EngineCommand& command, std::string_view lead, std::string_view password) {
  std::optional<std::string> word = QuoteCommandWord(password);
  if (!word) {
    Show(kTextCannotPassPassword);
    return false;
  }
  // The mask replaces the quoted word as a whole, so neither the length nor added quotes show:
  // after " -s" people see " -s********".
  AppendMasked(command, std::string(lead) + *word, std::string(lead) + kMaskedPassword);
  return true;
}

std::string ListFilePath() { return TempFile(kListFileName); }

bool WriteListFile(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    // The length is given because the set contains a NUL, where a plain literal would end. Entries
    // are checked before the file is created, so a refused name leaves an earlier list file
    // untouched.
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      Show(WithArgument(kTextCannotPassName, entry));
      return false;
    }
    text += entry + "\r\n";
  }
  std::string path = ListFilePath();
  int fd = CreatePrivateFile(path);
  bool written = fd >= 0 && WriteWhole(fd, text);
  if (fd >= 0) close(fd);
  if (!written) Show(StringMessage(3006, path));
  return written;
}

EngineResult RunInternalEngine(const char* dll, const char* entry, const std::string& command) {
  std::string path = std::string(FieldText(Paths.programDirectory)) + "\\" + dll;
  HINSTANCE library = LoadLibrary(path.c_str());
  // Values below 32 are error codes, not handles, so there is nothing to free on this path.
  if (library < 32) {
    ShowMessage(activeChild, StringMessage(3057, dll).c_str(), kTextCaption, MB_TASKMODAL | MB_ICONEXCLAMATION);
    return {};
  }
  auto call = reinterpret_cast<KX_ENGINE_ENTRY>(reinterpret_cast<void*>(GetProcAddress(library, entry)));
  if (!call) {
    FreeLibrary(library);
    ShowMessage(activeChild, StringMessage(3058, dll).c_str(), kTextCaption, MB_TASKMODAL | MB_ICONEXCLAMATION);
    return {};
  }
  // The call returns only when the engine is done, and the library has to stay loaded until then.
  // From here on the run counts as started, even when the result is a failure code.
  int16_t result = call(activeChild, command.c_str(), KX_ENGINE_CALLER);
  FreeLibrary(library);
  return {true, result == KX_ENGINE_OK, result};
}

EngineResult RunDosCommand(const std::string& command, const DosRunOptions& options) {
  std::string temp(FieldText(Paths.tempDirectory));
  std::string path = TempFile(kCommandFileName);
  // Done before the launcher can start, so that the status taken after the wait belongs to this
  // run and not to an earlier one.
  ClearRunStatus(temp);
  int fd = CreatePrivateFile(path);
  bool written = fd >= 0 && WriteWhole(fd, command);
  if (fd >= 0) close(fd);
  if (!written) {
    // Removes a partly written command only if it was created here. When creation failed, whatever
    // has that name is not this run's file.
    if (fd >= 0) RemoveTempFile(path);
    Show(StringMessage(3006, path));
    return {};
  }

  std::string launcher(FieldText(Paths.keyboardProgram));
  std::optional<std::string> program = QuoteCommandWord(launcher), directory = QuoteCommandWord(temp);
  UINT started = 0;
  // If either path cannot be quoted, `started` stays 0 and the run ends in the same branch as a
  // failed WinExec, whose error codes are also below 32.
  if (program && directory) {
    std::string line = *program + " " + *directory;
    if (options.temporary) line += " -T";
    if (options.minimised) line += " -B";
    if (options.scanner) line += " -V";
    started = WinExec(line.c_str(), options.minimised ? SW_SHOWMINIMIZED : SW_SHOW);
  }
  if (started < 32) {
    // No launcher will take the command file away now, so it is removed here.
    RemoveTempFile(path);
    Show(WithArgument(kTextLauncherNotStarted, launcher));
    return {};
  }
  if (options.pause) PauseMilliseconds(options.pauseMs);
  // A background run has no window of its own to be stopped from.
  kxengine::ProgressWindow progress;
  std::string name = ProgramName(command);
  if (options.minimised) {
    progress.Open(MessageOwner(), kTextCaption, 0, false, false);
    progress.Show(WithArgument(kTextDosRunning, name), 0);
  }
  bool cancelled = WaitForDosRun(temp, progress, name);
  progress.Close();
  std::optional<int> status = TakeRunStatus(temp);
  // A program that finished before the stop reached it is a run like any other.
  if (cancelled && status != 0) {
    Show(kTextDosRunCancelled);
    return {true, false, -1, true};
  }
  // The launcher did start, so `ran` is true although nothing is known of the program's outcome.
  if (!status) {
    Show(kTextLauncherEnded);
    return {true, false, -1};
  }
  return {true, *status == 0, *status};
}

EngineResult RunEngine(const EngineCommand& command, const char* dll, const char* entry,
                       const DosRunOptions& options) {
  bool internal = command.route == EngineRoute::Internal;
  std::vector<std::string> words = SplitCommandLine(command.shown);
  std::string engine = internal ? std::string(dll) + " " + entry : words.empty() ? std::string() : words[0];
  // Opened before the run and finished afterwards whatever the result, so commands that failed to
  // start are recorded as well. Only the masked text is passed on.
  uint64_t record = StartCommandRecord(engine, command.shown, TerminalCommand(command, entry));
  // Kept so that the text shown before the run can be put back after it.
  std::string status = CurrentStatusText();
  ShowStatusText(StringMessage(kRunningString, command.shown).c_str());
  EngineResult result = internal ? RunInternalEngine(dll, entry, command.text) : RunDosCommand(command.text, options);
  FinishCommandRecord(record, result);
  ShowStatusText(status.c_str());
  return result;
}

std::string TerminalCommand(const EngineCommand& command, std::string_view entry) {
  std::vector<std::string> words = SplitCommandLine(command.shown);
  // Internal commands carry no program word, so one is put in front: pkzip for the entry "zip",
  // pkunzip for another entry. DOS commands already begin with theirs.
  if (command.route == EngineRoute::Internal)
    words.insert(words.begin(), std::string(FieldText(Paths.programDirectory)) + (entry == "zip" ? "\\pkzip" : "\\pkunzip"));
  // The directory is read at the moment of the call, which is why RunEngine asks for this line
  // before the run. If it has no host path, the "cd" part is left out.
  const std::string directory = CurrentDosDirectory();
  std::string hostDirectory;
  std::string line = DosPathToHost(directory, hostDirectory) ? "cd " + ShellQuote(hostDirectory) + " && " : "";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) line += ' ';
    // Quoting comes after the translation, so blanks in the host spelling are covered too.
    line += ShellQuote(HostWord(words[i]));
  }
  return line;
}

// `granted` is settled before the flag is raised, so it tells whether this object holds the claim.
// A refused object saves no directory and has nothing to undo.
ArchiveOperation::ArchiveOperation() : granted(!operationRunning) {
  if (!granted) {
    Show(kTextOperationRunning);
    return;
  }
  operationRunning = true;
  savedDirectory = CurrentDosDirectory();
}

ArchiveOperation::~ArchiveOperation() {
  if (!granted) return;
  operationRunning = false;
  // Running in the destructor, this brings the directory back on early returns of the caller as
  // well. An empty name means it could not be read, and the current directory is then left alone.
  if (restoreDirectory && !savedDirectory.empty()) ChangeToDirectory(savedDirectory);
}

bool ArchiveOperationRunning() { return operationRunning; }
