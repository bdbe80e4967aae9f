// Helpers of the catalogue tests: private directories, outside tools, a sink that records.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kx52/catalogue/rows.h"
#include "tests/catalogue/private_settings.h"

namespace fixtures {

// A directory of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kxcat-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a shell command in `dir`; its exit status.
inline int Run(const std::string& dir, const std::string& command) {
  std::string line = "cd '" + dir + "' && { " + command + " ; }";
  return std::system(line.c_str());
}

// Runs a shell command in `dir`; what it wrote to standard output.
inline std::string Capture(const std::string& dir, const std::string& command) {
  std::string line = "cd '" + dir + "' && { " + command + " ; }";
  std::string out;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Everything a reader delivers to a sink.
struct Recording {
  std::vector<std::string> rows;  // list items, or listing text split at CR LF
  std::string listing;            // listing text as written
  std::string paneHeader, infoHeader, infoSecond;
  bool totalsSet = false;
  CatalogueTotals totals;
  int memberCountZeroed = 0;
  std::vector<std::pair<int, std::string>> reports;
};

inline CatalogueSink RecordingSink(Recording& r, SinkKind kind) {
  CatalogueSink sink;
  if (kind == SinkKind::OutputFile) {
    sink = OutputFileSink([&r](std::string_view text) { r.listing += text; });
  }
  sink.kind = kind;
  if (kind != SinkKind::OutputFile) {
    sink.addRow = [&r](std::string_view row) { r.rows.emplace_back(row); };
    sink.insertFirstRow = [&r](std::string_view row) { r.rows.emplace(r.rows.begin(), row); };
    sink.clearRows = [&r] { r.rows.clear(); };
  }
  sink.setPaneHeader = [&r](std::string_view text) { r.paneHeader = text; };
  sink.setInfoHeaders = [&r](std::string_view first, std::string_view second) {
    r.infoHeader = first;
    r.infoSecond = second;
  };
  sink.setTotals = [&r](const CatalogueTotals& t) {
    r.totalsSet = true;
    r.totals = t;
  };
  sink.zeroMemberCount = [&r] { ++r.memberCountZeroed; };
  sink.report = [&r](int id, std::string_view arg, unsigned) { r.reports.emplace_back(id, std::string(arg)); };
  return sink;
}

inline std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace fixtures
