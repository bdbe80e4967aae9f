/*
 * Shows an engine's reports and progress on standard error, its listings on standard output, and
 * reads the answers to its prompts. Signals only set a flag, which the engine polls through
 * Cancelled() to stop in its own time. BeginProgress, Progress and EndProgress belong in that
 * order and share the last file and percentage shown without a lock, so they must be called from
 * one thread.
 */
#include "engines/commands/console_ui.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/dos.h"

namespace kxengine {
namespace {

// Nothing clears this flag: after one signal, Cancelled() stays true for the rest of the process.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

bool ReadLine(std::string& line) {
  line.clear();
  return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace

ConsoleUi::ConsoleUi() : tty_(isatty(STDERR_FILENO)) {
  // The flags stay zero, without SA_RESTART, so a signal ends a blocked read instead of letting it
  // resume.
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

// Every line may carry a name from an archive or a disk: no control character of it reaches the
// terminal.
void ConsoleUi::Report(std::string_view line) { std::cerr << KxPrintable(line) << std::endl; }

void ConsoleUi::List(std::string_view line) { std::cout << KxPrintable(line) << std::endl; }

void ConsoleUi::BeginProgress(std::string_view title, uint64_t total) {
  total_ = total;
  file_.clear();
  // No real percentage equals -1, so the first Progress call is always shown.
  percent_ = -1;
  std::cerr << title << "..." << std::endl;
}

void ConsoleUi::Progress(std::string_view file, uint64_t done) {
  int percent = total_ ? int(done * 100 / total_) : 100;
  // A terminal is redrawn only when the name or the whole percentage changes; elsewhere each new
  // name gets one line and percentages none.
  if (file == file_ && (percent == percent_ || !tty_)) return;
  if (file != file_ && !tty_) std::cerr << "  " << KxPrintable(file) << std::endl;
  file_ = file;
  percent_ = percent;
  if (tty_) std::cerr << "\r  " << percent << "%  " << KxPrintable(file) << "\x1b[K" << std::flush;
}

void ConsoleUi::EndProgress() {
  if (tty_) std::cerr << "\r  100%\x1b[K" << std::endl;
}

bool ConsoleUi::Cancelled() { return interrupted != 0; }

std::optional<std::string> ConsoleUi::AskComment(std::string_view prompt, std::string_view current) {
  if (!current.empty()) std::cerr << "Current comment:\n" << current << std::endl;
  std::cerr << prompt << " (end with a line holding only \".\"):" << std::endl;
  std::string text, line;
  bool any = false;
  while (ReadLine(line)) {
    // Removed before the comparison, so that "." followed by CR LF still ends the comment.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == ".") break;
    if (any) text += "\r\n";
    text += line;
    any = true;
  }
  // End of input before any line means no answer, while "." typed at once gives an empty comment.
  // Lines "a" and "b" give "a\r\nb", with no break at the end.
  if (!any && std::cin.eof()) return std::nullopt;
  return text;
}

OverwriteAnswer ConsoleUi::AskOverwrite(std::string_view path) {
  std::cerr << KxPrintable(path) << " exists. Overwrite it: (y)es, (n)o, (a)ll, n(e)ver? " << std::flush;
  std::string line;
  // End of input or a bare Enter keeps the existing file.
  if (!ReadLine(line) || line.empty()) return OverwriteAnswer::No;
  switch (line[0]) {
    case 'y': case 'Y': return OverwriteAnswer::Yes;
    case 'a': case 'A': return OverwriteAnswer::All;
    case 'e': case 'E': return OverwriteAnswer::None;
    default: return OverwriteAnswer::No;
  }
}

bool ConsoleUi::AskNextMedium(std::string_view text) {
  std::cerr << text << " Press Enter when it is in (Ctrl+D to stop). " << std::flush;
  std::string line;
  return ReadLine(line);
}

std::optional<std::string> ConsoleUi::AskPassword(std::string_view prompt) {
  // From the terminal, without echo; when the input is not a terminal, from the input.
  int fd = isatty(STDIN_FILENO) ? open("/dev/tty", O_RDWR | O_CLOEXEC) : -1;
  // Also reached when the terminal device cannot be opened.
  if (fd < 0) {
    std::cerr << prompt << ": " << std::flush;
    std::string line;
    if (!ReadLine(line)) return std::nullopt;
    return line;
  }
  std::string p = std::string(prompt) + ": ";
  if (write(fd, p.data(), p.size()) < 0) {}
  termios old {};
  bool restore = tcgetattr(fd, &old) == 0;
  if (restore) {
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH drops what was typed before echo went off, so it does not become part of the
    // password.
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  if (restore) tcsetattr(fd, TCSAFLUSH, &old);
  // The user's Enter was not echoed, so the line is ended here.
  if (write(fd, "\n", 1) < 0) {}
  close(fd);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // End of input gives an empty string here, not nullopt; UnlockMember treats both as giving up.
  return line;
}

}  // namespace kxengine
