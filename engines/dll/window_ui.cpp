#include "engines/dll/window_ui.h"

#include <iostream>

#include "engines/commands/command_line.h"
#include "engines/commands/run.h"
#include "engines/engine.h"

namespace kxengine {

// Until the platform's dialogs are there, reports go to the standard error stream and prompts
// are refused with a message, so that nothing is overwritten or changed without an answer.
void WindowUi::Report(std::string_view line) { std::cerr << line << std::endl; }
void WindowUi::BeginProgress(std::string_view, uint64_t) {}
void WindowUi::Progress(std::string_view, uint64_t) {}
void WindowUi::EndProgress() {}
bool WindowUi::Cancelled() { return false; }

std::optional<std::string> WindowUi::AskComment(std::string_view prompt, std::string_view) {
  Report(std::string(prompt) + ": no text entry is available here.");
  return std::nullopt;
}

OverwriteAnswer WindowUi::AskOverwrite(std::string_view path) {
  Report(std::string(path) + " exists and cannot be confirmed here: kept.");
  return OverwriteAnswer::No;
}

std::optional<std::string> WindowUi::AskPassword(std::string_view prompt) {
  Report(std::string(prompt) + ": no password entry is available here.");
  return std::nullopt;
}

int16_t RunEntry(HWND owner, const char* command, DWORD caller, bool zip) {
  if (caller != KX_ENGINE_CALLER || !command) return KX_ENGINE_BAD_CALLER;
  try {
    WindowUi ui(owner);
    std::vector<std::string> items = SplitCommandText(command);
    return int16_t(zip ? RunZipItems(items, ui, PasswordSource::AskOnly)
                       : RunUnzipItems(items, ui, PasswordSource::AskOnly));
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return KX_ENGINE_WRITE_FAILED;
  }
}

}  // namespace kxengine
