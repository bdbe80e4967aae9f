// What an engine shows and asks while it works. The stand-ins answer on the console, the engine
// libraries with windows. Every call comes from the thread that runs the command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxengine {

enum class OverwriteAnswer { Yes, No, All, None };

class EngineUi {
 public:
  virtual ~EngineUi() = default;

  // One line of report: a failure, a warning or the summary.
  virtual void Report(std::string_view line) = 0;
  // A listing line (view command).
  virtual void List(std::string_view line) { Report(line); }

  // Progress: the work, the file being done and a gauge of `done` out of `total` bytes.
  virtual void BeginProgress(std::string_view title, uint64_t total) = 0;
  virtual void Progress(std::string_view file, uint64_t done) = 0;
  virtual void EndProgress() = 0;
  // True once the user asked to stop.
  virtual bool Cancelled() = 0;

  // Text typed by the user; nullopt when the prompt was cancelled or cannot be shown.
  virtual std::optional<std::string> AskComment(std::string_view prompt,
                                                std::string_view current) = 0;
  virtual OverwriteAnswer AskOverwrite(std::string_view path) = 0;
  virtual std::optional<std::string> AskPassword(std::string_view prompt) = 0;
  // Asks for the next medium of a removable drive; false when the user gives up.
  virtual bool AskNextMedium(std::string_view text) = 0;
};

// Report lines for one message box: the first ones and the last (the summary), so that the box
// stays on the screen.
std::string ShortReport(const std::vector<std::string>& lines);

}  // namespace kxengine
