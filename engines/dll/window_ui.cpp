/*
 * Runs one engine command for a caller with windows. RunEntry splits the command text and hands it
 * to the zip or unzip code, which calls back into WindowUi for progress, questions and messages.
 * Lines are collected during the run and shown in boxes at the end. The run stays on the caller's
 * thread, so the progress methods pump messages.
 */
#include "engines/dll/window_ui.h"

#include "engines/commands/command_line.h"
#include "engines/commands/run.h"
#include "engines/dll/text_entry.h"
#include "engines/engine.h"
#include "platform/user.h"

namespace kxengine {

WindowUi::~WindowUi() { EndProgress(); }

void WindowUi::Report(std::string_view line) { report_.emplace_back(line); }

void WindowUi::List(std::string_view line) { listing_.emplace_back(line); }

// Takes only what is already queued and does not wait, so the run goes on at once.
void WindowUi::Pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void WindowUi::BeginProgress(std::string_view title, uint64_t total) {
  progress_.Open(owner_, title, total);
  Pump();
}

void WindowUi::Progress(std::string_view file, uint64_t done) {
  if (!progress_.IsOpen()) return;
  progress_.Show(file, done);
  Pump();
}

void WindowUi::EndProgress() {
  if (!progress_.IsOpen()) return;
  progress_.Close();
  Pump();
}

bool WindowUi::Cancelled() {
  if (!progress_.IsOpen()) return false;
  // Pumped first, so a click or Escape still in the queue counts in this answer.
  Pump();
  return progress_.Cancelled();
}

std::optional<std::string> WindowUi::AskComment(std::string_view prompt, std::string_view current) {
  return AskText(owner_, caption_, std::string(prompt) + ":", std::string(current), false, 4000);
}

OverwriteAnswer WindowUi::AskOverwrite(std::string_view path) {
  std::string text = std::string(path) +
                     "\nalready exists. Replace it?\n\nYes: replace it.\nNo: keep it.\n"
                     "Cancel: keep it and every other file that exists.";
  switch (MessageBox(owner_, text.c_str(), caption_, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return OverwriteAnswer::Yes;
    case IDNO: return OverwriteAnswer::No;
    // Cancel lands here, and so does a message box that could not be shown.
    default: return OverwriteAnswer::None;
  }
}

bool WindowUi::AskNextMedium(std::string_view text) {
  std::string t(text);
  return MessageBox(owner_, t.c_str(), caption_, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

std::optional<std::string> WindowUi::AskPassword(std::string_view prompt) {
  return AskText(owner_, caption_, std::string(prompt) + ":", "", true, 64);
}

void WindowUi::ShowReport(int result) {
  if (!listing_.empty()) {
    std::vector<std::string> all = listing_;
    // After success the reported lines join the listing in one box; otherwise they follow in a
    // warning box of their own.
    if (result == KX_ENGINE_OK) all.insert(all.end(), report_.begin(), report_.end());
    MessageBox(owner_, ShortReport(all).c_str(), caption_, MB_OK);
  }
  if (result == KX_ENGINE_OK || report_.empty()) return;
  MessageBox(owner_, ShortReport(report_).c_str(), caption_, MB_OK | MB_ICONEXCLAMATION);
}

int16_t RunEntry(HWND owner, const char* command, DWORD caller, bool zip) {
  if (caller != KX_ENGINE_CALLER || !command) return KX_ENGINE_BAD_CALLER;
  WindowUi ui(owner, zip ? "Kestrix Zip" : "Kestrix Unzip");
  int result;
  try {
    std::vector<std::string> items = SplitCommandText(command);
    result = zip ? RunZipItems(items, ui, PasswordSource::AskOnly)
                 : RunUnzipItems(items, ui, PasswordSource::AskOnly);
  } catch (const std::exception& e) {
    ui.Report(e.what());
    result = KX_ENGINE_WRITE_FAILED;
  }
  // Closes the progress window first, which re-enables the owner before the report boxes use it.
  ui.EndProgress();
  ui.ShowReport(result);
  return int16_t(result);
}

}  // namespace kxengine
