// kxaction ACTION [--] FILE...: the desktop action ACTION (extract-here, extract-to-folder,
// add-to-zip) on the files a file manager selected. Reports go to the standard error; the exit
// status is 0 when all was done.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engines/engine.h"
#include "tools/kxaction/actions.h"

namespace {

// No one is at a terminal: reports are written out, files that exist are kept, and nothing is asked.
class ActionUi : public kxengine::EngineUi {
 public:
  void Report(std::string_view line) override { std::cerr << "kxaction: " << line << '\n'; }
  void List(std::string_view) override {}
  void BeginProgress(std::string_view, uint64_t) override {}
  void Progress(std::string_view, uint64_t) override {}
  void EndProgress() override {}
  bool Cancelled() override { return false; }
  std::optional<std::string> AskComment(std::string_view, std::string_view) override { return std::nullopt; }
  kxengine::OverwriteAnswer AskOverwrite(std::string_view) override { return kxengine::OverwriteAnswer::None; }
  std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }
  bool AskNextMedium(std::string_view) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  kxaction::Action action;
  if (argc < 2 || !kxaction::ActionNamed(argv[1], action)) {
    std::fprintf(stderr, "usage: kxaction extract-here|extract-to-folder|add-to-zip [--] FILE...\n");
    return KX_ENGINE_BAD_COMMAND;
  }
  int first = argc > 2 && std::string(argv[2]) == "--" ? 3 : 2;
  ActionUi ui;
  return kxaction::RunAction(action, std::vector<std::string>(argv + first, argv + argc), ui);
}
