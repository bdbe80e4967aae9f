// Private temporary directories, files and outside programs for the engine tests.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engines/zip/member_data.h"
#include "engines/zip/reader.h"

namespace kxtest {

namespace fs = std::filesystem;

// A directory of its own for one test, removed afterwards; KX_WINDIR points into it.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kxeng-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    fs::create_directories(path_ / "windir");
    setenv("KX_WINDIR", (path_ / "windir").c_str(), 1);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline void WriteFile(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command; returns its exit status and, when asked, its standard output.
inline int Shell(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (out) *out = text;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string Bin(const std::string& tool) { return Quote(std::string(KX_BIN_DIR) + "/" + tool); }

// Runs a stand-in (pkzip, pkunzip) in `dir` with its arguments; returns the exit status.
inline int Tool(const std::string& dir, const std::string& tool, const std::string& args,
                std::string* out = nullptr, const std::string& input = "") {
  std::string feed = input.empty() ? " </dev/null" : " <<'KXEOF'\n" + input + "\nKXEOF\n";
  return Shell("cd " + Quote(dir) + " && " + Bin(tool) + " " + args + " 2>&1" + feed, out);
}

// Text that compresses, and bytes that do not.
inline std::string SampleText(size_t size, unsigned seed = 1) {
  std::string s;
  const char* words[] = {"archive ", "member ", "deflate ", "window ", "kestrel ", "volume\n"};
  while (s.size() < size) s += words[((seed = seed * 1103515245 + 12345) >> 16) % 6];
  s.resize(size);
  return s;
}
inline std::string SampleNoise(size_t size, unsigned seed = 7) {
  std::string s(size, '\0');
  for (char& c : s) c = char((seed = seed * 1664525 + 1013904223) >> 24);
  return s;
}

// Runs `make` (which writes an encrypted `archive`) until `wrong` fails the password check of
// every member: one header in 256 lets a wrong password through to the CRC.
inline bool MakeEncrypted(const std::string& make, const std::string& archive,
                          const std::string& wrong) {
  for (int attempt = 0; attempt < 20; attempt++) {
    fs::remove(archive);
    if (Shell(make) != 0) return false;
    kxzip::ZipReader r(archive);
    bool rejected = true;
    for (const kxzip::Member& m : r.members())
      if (kxzip::PasswordFits(r, m, r.Locate(m), wrong)) rejected = false;
    if (rejected) return true;
  }
  return false;
}

}  // namespace kxtest
