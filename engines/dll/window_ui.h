// The engine libraries' face: progress and prompts owned by the caller's window.
#pragma once

#include "engines/commands/ui.h"
#include "platform/windef.h"

namespace kxengine {

class WindowUi : public EngineUi {
 public:
  explicit WindowUi(HWND owner) : owner_(owner) {}
  void Report(std::string_view line) override;
  void BeginProgress(std::string_view title, uint64_t total) override;
  void Progress(std::string_view file, uint64_t done) override;
  void EndProgress() override;
  bool Cancelled() override;
  std::optional<std::string> AskComment(std::string_view prompt, std::string_view current) override;
  OverwriteAnswer AskOverwrite(std::string_view path) override;
  std::optional<std::string> AskPassword(std::string_view prompt) override;

 private:
  HWND owner_;
};

// Runs one command text for an entry; never lets an exception out.
int16_t RunEntry(HWND owner, const char* command, DWORD caller, bool zip);

}  // namespace kxengine
