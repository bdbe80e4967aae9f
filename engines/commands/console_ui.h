// The stand-ins' face: reports and progress on the terminal, prompts read from it, Ctrl+C to stop.
#pragma once

#include "engines/commands/ui.h"

namespace kxengine {

class ConsoleUi : public EngineUi {
 public:
  ConsoleUi();  // installs the interrupt handler that Cancelled() reads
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

 private:
  uint64_t total_ = 0;
  std::string file_;
  int percent_ = -1;
  bool tty_ = false;
};

}  // namespace kxengine

namespace kxengine {

// The whole of a stand-in: its arguments are the command's items; the result is its exit status.
int RunConsoleEngine(int argc, char** argv, bool zip);

}  // namespace kxengine
