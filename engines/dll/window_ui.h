// The engine libraries' face: a progress window (file, gauge, Cancel) owned by the caller's
// window, message boxes for questions and for what went wrong.
#pragma once

#include <string>
#include <vector>

#include "engines/commands/ui.h"
#include "engines/dll/progress_window.h"
#include "platform/windef.h"

namespace kxengine {

class WindowUi : public EngineUi {
 public:
  WindowUi(HWND owner, const char* caption) : owner_(owner), caption_(caption) {}
  ~WindowUi() override;
  void Report(std::string_view line) override;
  void List(std::string_view line) override;
  void BeginProgress(std::string_view title, uint64_t total) override;
  void Progress(std::string_view file, uint64_t done) override;
  void EndProgress() override;
  bool Cancelled() override;
  std::optional<std::string> AskComment(std::string_view prompt, std::string_view current) override;
  OverwriteAnswer AskOverwrite(std::string_view path) override;
  std::optional<std::string> AskPassword(std::string_view prompt) override;
  bool AskNextMedium(std::string_view text) override;

  // Shows what was reported, in one box, when the command did not succeed.
  void ShowReport(int result);

 private:
  void Pump();
  HWND owner_;
  const char* caption_;
  ProgressWindow progress_;
  std::vector<std::string> report_;
  std::vector<std::string> listing_;
};

// Runs one command text for an entry; never lets an exception out.
int16_t RunEntry(HWND owner, const char* command, DWORD caller, bool zip);

}  // namespace kxengine
