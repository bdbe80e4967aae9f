#include "kx52/programs/open_with_association.h"

#include <strings.h>

#include <algorithm>

#include "kx52/core/associations.h"
#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/programs/launch.h"
#include "platform/shell.h"

namespace {

constexpr int kStringNoAssociation = 3042;
constexpr int kStringCannotRun = 3075;

// The registered open command of a file type, cut before the blank that precedes its first '%'
// (so "%1" and all after it go); quotes become blanks and one leading blank is dropped. False when
// the type has no open command.
bool RegisteredProgram(const std::string& fileType, std::string& program) {
  std::string command = RootValue(fileType + "\\shell\\open\\command");
  if (command.empty()) return false;
  size_t percent = command.find('%');
  if (percent != std::string::npos) command.erase(percent == 0 ? 0 : percent - 1);
  std::replace(command.begin(), command.end(), '"', ' ');
  if (!command.empty() && command[0] == ' ') command.erase(0, 1);
  program = command;
  return true;
}

}  // namespace

bool AssociatedProgram(std::string_view file, std::string& program) {
  size_t dot = file.rfind('.');
  // A name without a dot matches no extension.
  std::string extension = dot == std::string_view::npos ? " " : std::string(file.substr(dot + 1));
  for (const AssociationRecord& record : AssociationTable) {
    if (strcasecmp(record.extension.c_str(), extension.c_str()) != 0) continue;
    // A record that names no program would start the document itself; it opens nothing.
    if (record.source == ASSOCIATION_PROFILE) {
      if (record.command.empty()) continue;
      program = record.command;
      return true;
    }
    if (RegisteredProgram(record.command, program) && !program.empty()) return true;
  }
  return false;
}

int OpenWithAssociation(HWND owner, UINT show, std::string_view file) {
  std::string program;
  if (!AssociatedProgram(file, program)) {
    ShowStringMessage(owner, kStringNoAssociation);
    return 0;
  }
  // The file reaches the program as one word, whatever blanks its path holds.
  std::string word;
  if (!QuoteArgument(file, word)) {
    ShowStringMessage(owner, kStringCannotRun);
    return -1;
  }
  return LaunchCommand(owner, program + " " + word, show) ? 1 : -1;
}
