/*
 * Hands a message to the desktop's mail program by way of the xdg tools. CanCompose tells whether
 * that can work, and Compose turns the message into an xdg-email argument list that ends with a
 * mailto: link of the main recipients.
 */
#include "mapi/desktop_mail.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "mapi/send_command.h"

namespace desktopmail {

namespace {

// A mailto: link of the addresses: one argument that no option parser takes for a switch.
std::string MailtoLink(const std::vector<mailtext::Address>& to) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string link = "mailto:";
  for (size_t i = 0; i < to.size(); ++i) {
    if (i) link += ',';
    for (unsigned char c : to[i].address) {
      if (std::isalnum(c) || std::strchr("@.-_+~!$'*=", c)) {
        link += static_cast<char>(c);
      } else {
        link += '%';
        link += kHex[c >> 4];
        link += kHex[c & 15];
      }
    }
  }
  return link;
}

}  // namespace

std::string MailtoHandler() {
  if (!mailcommand::Available("xdg-mime")) return {};
  FILE* query = popen("xdg-mime query default x-scheme-handler/mailto 2>/dev/null", "r");
  if (!query) return {};
  char line[512] = {};
  // No output leaves the handler empty, which CanCompose takes as having no mail program.
  std::string handler = std::fgets(line, sizeof line, query) ? line : "";
  pclose(query);
  while (!handler.empty() && (handler.back() == '\n' || handler.back() == ' ')) handler.pop_back();
  return handler;
}

bool CanCompose() { return mailcommand::Available("xdg-email") && !MailtoHandler().empty(); }

bool Compose(const mailtext::Outgoing& mail, std::string& error) {
  std::vector<std::string> words = {"xdg-email", "--utf8"};
  auto add = [&words](const char* option, const std::string& value) {
    words.push_back(option);
    words.push_back(value);
  };
  for (const mailtext::Address& a : mail.cc) add("--cc", a.address);
  for (const mailtext::Address& a : mail.bcc) add("--bcc", a.address);
  if (!mail.subject.empty()) add("--subject", mailtext::OneLine(mail.subject));
  if (!mail.text.empty()) add("--body", mail.text);
  for (const mailtext::Attachment& file : mail.files) add("--attach", file.hostPath);
  words.push_back(MailtoLink(mail.to));
  // The whole message travels in the arguments, so the callback writes nothing to the input and
  // reports success.
  return mailcommand::RunWithInput(
      words, [](const mailtext::Sink&) { return true; }, error);
}

}  // namespace desktopmail
