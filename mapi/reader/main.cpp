// MSMAIL.EXE: brings the user's mail reader forward on the mail folder of MAPI.DLL. The reader is
// the one named in the settings, else the desktop's program for mailto: links, else a terminal
// mail reader on the Maildir.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kx52/drivers/command_words.h"
#include "mapi/desktop_mail.h"
#include "mapi/mail_settings.h"
#include "mapi/send_command.h"
#include "mapi/texts.h"
#include "platform/user.h"

namespace {

// Terminal readers, best first, and the switch that names a mail folder.
struct TerminalReader {
  const char* program;
  const char* folderSwitch;
};
constexpr TerminalReader kTerminalReaders[] = {{"neomutt", "-f"}, {"mutt", "-f"}};
constexpr const char* kTerminal = "xterm";
// In a configured reader, this word stands for the mail folder.
constexpr const char* kFolderWord = "%m";

std::vector<std::string> ReaderCommand(const mailsettings::Settings& settings, const std::string& folder) {
  if (!settings.reader.empty()) {
    std::vector<std::string> words = SplitCommandLine(settings.reader);
    for (std::string& word : words)
      if (word == kFolderWord) word = folder;
    return words;
  }
  std::string handler = desktopmail::MailtoHandler();
  if (!handler.empty() && mailcommand::Available("gtk-launch")) {
    if (handler.size() > 8 && handler.compare(handler.size() - 8, 8, ".desktop") == 0)
      handler.resize(handler.size() - 8);
    return {"gtk-launch", handler};
  }
  if (mailcommand::Available(kTerminal))
    for (const TerminalReader& reader : kTerminalReaders)
      if (mailcommand::Available(reader.program)) return {kTerminal, "-e", reader.program, reader.folderSwitch, folder};
  return {};
}

}  // namespace

int main() {
  const mailsettings::Settings settings = mailsettings::Read();
  const std::string folder = settings.maildir.empty() ? mailsettings::DefaultMaildir() : settings.maildir;
  std::vector<std::string> words = ReaderCommand(settings, folder);
  // Started detached, with no terminal to write to: a failure is shown in a box.
  if (words.empty()) {
    MessageBox(0, mailtexts::kNoReader, mailtexts::kCaption, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  std::string text(std::strlen(mailtexts::kReaderFailed) + words[0].size() + 64, '\0');
  std::snprintf(text.data(), text.size(), mailtexts::kReaderFailed, (words[0] + ": " + std::strerror(errno)).c_str());
  MessageBox(0, text.c_str(), mailtexts::kCaption, MB_OK | MB_ICONEXCLAMATION);
  return 1;
}
