// kxaction ACTION [--] FILE...: the desktop action ACTION (extract-here, extract-to-folder,
// add-to-zip) on the files a file manager selected. Reports go to the standard error, which a file
// manager never shows: a failure is also shown in a message box when there is a display. The exit
// status is 0 when all was done; success shows nothing.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engines/engine.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "tools/kxaction/actions.h"

namespace {

constexpr char kUsage[] = "usage: kxaction extract-here|extract-to-folder|add-to-zip [--] FILE...";

// No one is at a terminal: reports are written out and kept, files that exist are kept, and
// nothing is asked.
class ActionUi : public kxengine::EngineUi {
 public:
  void Report(std::string_view line) override {
    std::cerr << "kxaction: " << line << '\n';
    lines.emplace_back(line);
  }
  void List(std::string_view) override {}
  void BeginProgress(std::string_view, uint64_t) override {}
  void Progress(std::string_view, uint64_t) override {}
  void EndProgress() override {}
  bool Cancelled() override { return false; }
  std::optional<std::string> AskComment(std::string_view, std::string_view) override { return std::nullopt; }
  kxengine::OverwriteAnswer AskOverwrite(std::string_view) override { return kxengine::OverwriteAnswer::None; }
  std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }
  bool AskNextMedium(std::string_view) override { return false; }

  std::vector<std::string> lines;
};

// The display is opened only here, for a failure.
void ShowFailure(const std::string& caption, const std::vector<std::string>& lines) {
  if (KxTestIsHeadless()) return;
  std::string text = lines.empty() ? std::string("The action did not complete.") : kxengine::ShortReport(lines);
  MessageBox(0, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int main(int argc, char** argv) {
  kxaction::Action action;
  ActionUi ui;
  if (argc < 2 || !kxaction::ActionNamed(argv[1], action)) {
    ui.Report(kUsage);
    ShowFailure("Kestrix", ui.lines);
    return KX_ENGINE_BAD_COMMAND;
  }
  int first = argc > 2 && std::string(argv[2]) == "--" ? 3 : 2;
  int result = kxaction::RunAction(action, std::vector<std::string>(argv + first, argv + argc), ui);
  if (result != KX_ENGINE_OK) ShowFailure("Kestrix - " + kxaction::ActionTitle(action), ui.lines);
  return result;
}
