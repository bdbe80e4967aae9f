// Running the configured commands of mail: a command is a program and its arguments, never a
// shell line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mapi/message_writer.h"

namespace mailcommand {

// Runs the command with what `write` gives it on its standard input and waits for it. True when it
// took everything and exited with 0; otherwise false with `error` saying why.
bool RunWithInput(const std::vector<std::string>& words, const std::function<bool(const mailtext::Sink&)>& write,
                  std::string& error);
// True when the program of a command can be found.
bool Available(const std::string& program);

}  // namespace mailcommand

namespace mailcommand {

// Sends the message through the configured command; false with `error` when it was not sent.
bool SendMail(const mailtext::Outgoing& mail, const std::string& sendCommand, std::string& error);

}  // namespace mailcommand
