/*
 * Starts programs through WinExec. LaunchProgram turns a path into one word with QuoteArgument and
 * passes it to LaunchCommand; a path that cannot be quoted gets the same message as a failed
 * start.
 */
#include "kx52/programs/launch.h"

#include "kx52/core/messages.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int kStringCannotRun = 3075;
// WinExec's results below this are failures.
constexpr UINT kFirstStarted = 32;

}  // namespace

// `path` must not point into `word`, which is overwritten first. On false `word` is unchanged.
bool QuoteArgument(std::string_view path, std::string& word) {
  if (path.find('"') != std::string_view::npos) return false;
  word.assign(1, '"').append(path).append(1, '"');
  return true;
}

bool LaunchCommand(HWND owner, const std::string& commandLine, UINT show) {
  if (WinExec(commandLine.c_str(), show) >= kFirstStarted) return true;
  ShowStringMessage(owner, kStringCannotRun);
  return false;
}

bool LaunchProgram(HWND owner, std::string_view path) {
  std::string word;
  if (!QuoteArgument(path, word)) {
    ShowStringMessage(owner, kStringCannotRun);
    return false;
  }
  return LaunchCommand(owner, word, SW_SHOWNORMAL);
}
