// Reading a printed PDF back with the poppler tools.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kxtest {

// What a command prints on its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The page count pdfinfo gives, -1 when it reads no PDF.
inline int pdfPages(const std::string& pdf) {
  std::string info = commandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

inline std::string pdfText(const std::string& pdf) { return commandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }

}  // namespace kxtest
