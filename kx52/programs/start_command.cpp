/*
 * Splits a typed command line and starts it by what its program word names. StartCommand first
 * brings that word into DOS form with an extension, then lets KindOfFile choose between an archive
 * window, a launch and the associated program. The arguments are used for launched programs alone.
 */
#include "kx52/programs/start_command.h"

#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/programs/launch.h"
#include "kx52/programs/open_file.h"
#include "kx52/programs/open_with_association.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

constexpr int kStringCannotRun = 3075;

}  // namespace

CommandWords SplitCommandLine(std::string_view line) {
  CommandWords words;
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return words;
  line.remove_prefix(start);
  size_t end;
  // "C:\MY APPS\RUN.EXE" in quotes followed by /x gives that path without quotes and the arguments
  // "/x". Without a closing quote the rest of the line is the program.
  if (line[0] == '"') {
    size_t close = line.find('"', 1);
    words.program = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    end = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    // npos is the largest size_t, so the minimum turns "no blank found" into the length of the
    // line.
    end = std::min(line.find(' '), line.size());
    words.program = std::string(line.substr(0, end));
  }
  size_t rest = line.find_first_not_of(' ', end);
  if (rest != std::string_view::npos) words.arguments = std::string(line.substr(rest));
  return words;
}

bool StartCommand(HWND owner, std::string_view commandLine, bool minimized) {
  CommandWords words = SplitCommandLine(commandLine);
  std::string& program = words.program;
  if (!program.empty() && program[0] == '/') program = HostPathToDos(program);
  if (program.empty()) {
    ShowStringMessage(owner, kStringCannotRun);
    return false;
  }
  if (SplitFileName(program).extension.empty()) program += ".EXE";
  // Used for archives and documents; a launched program gets its word as typed instead.
  const std::string whole = AbsoluteDosPath(program, CurrentDosDirectory());
  switch (KindOfFile(program)) {
    case FileKind::ZipArchive:
    case FileKind::ZipProgram: return OpenArchiveInNewWindow(whole, KIND_ZIP) != 0;
    case FileKind::ArjArchive: return OpenArchiveInNewWindow(whole, KIND_ARJ) != 0;
    case FileKind::OtherArchive: return OpenArchiveInNewWindow(whole, KIND_OTHER) != 0;
    case FileKind::Program:
    case FileKind::OtherProgram: {
      std::string line;
      if (!QuoteArgument(program, line)) {
        ShowStringMessage(owner, kStringCannotRun);
        return false;
      }
      if (!words.arguments.empty()) line += " " + words.arguments;
      // The minimized choice is for documents; a program shows as it starts.
      return LaunchCommand(owner, line, SW_SHOWNORMAL);
    }
    case FileKind::ArjVolume:
    case FileKind::Document:
      // Both 0 and -1 count as failure here; OpenWithAssociation has its own messages for them.
      return OpenWithAssociation(owner, minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL, whole) == 1;
  }
  return false;
}
