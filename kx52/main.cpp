// The program's entry: the command line as one text, then the start-up of the frame.
#include <cstdio>
#include <filesystem>
#include <string>

#include "kx52/core/startup.h"
#include "platform/testing.h"
#include "platform/user.h"

int main(int argc, char** argv) {
  // Without a display nothing could end the loop but an automation client.
  if (KxTestIsHeadless() && !KxAutomationActive()) {
    std::fprintf(stderr, "kx52: no display (DISPLAY is not set) and no automation client\n");
    return 1;
  }
  // A name given relative to the shell's directory means that directory, not the program's
  // work directory.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::error_code error;
    if (argument.find_first_of(":\\") == std::string::npos && std::filesystem::exists(argument, error))
      argument = std::filesystem::absolute(argument, error).string();
    if (i > 1) commandLine += ' ';
    commandLine += argument;
  }
  return KestrixMain(1, 0, commandLine.c_str(), SW_SHOWNORMAL);
}
