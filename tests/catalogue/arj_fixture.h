// Test help for the ARJ reader: archives made by the arj program in a private directory, and the
// listing arj itself gives of them.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace arjtest {

namespace fs = std::filesystem;

inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline std::vector<unsigned char> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Drops the last n bytes (all of them when there are fewer).
inline void Cut(std::vector<unsigned char>& bytes, size_t n) { bytes.resize(bytes.size() > n ? bytes.size() - n : 0); }

// Offset of the first occurrence of text in bytes, from start on; npos when absent.
inline size_t Find(const std::vector<unsigned char>& bytes, const std::string& text, size_t start = 0) {
  auto at = std::search(bytes.begin() + start, bytes.end(), text.begin(), text.end());
  return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

// One member as "arj v" reports it.
struct Listed {
  std::string name;
  long original, compressed;
  int year, month, day, hour, minute;  // year as two digits, as arj prints it
};

// A private directory with a source tree "src" in which archives are made.
class ArjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kxarjXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    src_ = root_ / "src";
    fs::create_directories(src_);
    setenv("KX_WINDIR", (root_ / "windir").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A file in the source tree, dated by touch's date syntax when stamp is given.
  void File(const std::string& name, const std::string& text, const std::string& stamp = "") {
    WriteText(src_ / name, text);
    if (!stamp.empty()) Run("touch -d '" + stamp + "' '" + (src_ / name).string() + "'");
  }

  void Run(const std::string& command) {
    int status = 0;
    const std::string out = Shell(command, &status);
    ASSERT_EQ(status, 0) << command << "\n" << out;
  }

  // Runs arj (add, comment, ...) with the given arguments inside the source tree, or inside the
  // private directory, where member names cannot be taken for directories on disk.
  void Arj(const std::string& arguments, bool inSource = true) {
    Run("cd '" + (inSource ? src_ : root_).string() + "' && arj " + arguments + " -y");
  }

  fs::path Archive(const std::string& name) const { return root_ / name; }

  // Gives a member (or, with an empty member, the archive) the comment text, the way arj takes
  // comments without asking: from a file.
  void Comment(const fs::path& archive, const std::string& member, const std::string& text) {
    const fs::path file = root_ / "comment.txt";
    WriteText(file, text);
    if (member.empty()) {
      Arj("c '" + archive.string() + "' -z'" + file.string() + "'");
    } else {
      Arj("c '" + archive.string() + "' '" + member + "' -jz'" + file.string() + "'", false);
    }
  }

  // plain.txt, noted.txt, box/inner.txt and the empty directory note, with a title, and the member
  // comment on noted.txt and on note.
  fs::path CommentedArchive(const std::string& title, const std::string& memberComment) {
    File("plain.txt", "x");
    File("noted.txt", "y");
    File("box/inner.txt", "z");
    fs::create_directories(src_ / "note");
    const fs::path archive = Archive("c.arj");
    Arj("a -a1 -r '" + archive.string() + "' '*'");
    Comment(archive, "", title);
    for (const char* member : {"noted.txt", "note"}) Comment(archive, member, memberComment);
    return archive;
  }

  std::vector<Listed> ArjListing(const fs::path& archive) {
    int status = 0;
    const std::string out = Shell("arj v '" + archive.string() + "'", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<Listed> listed;
    std::istringstream lines(out);
    std::string line;
    bool pending = false;
    while (std::getline(lines, line)) {
      // "001) name", then a line of figures: revision, host, sizes, ratio, YY-MM-DD HH:MM:SS.
      if (line.size() > 5 && std::isdigit((unsigned char)line[0]) && line.compare(3, 2, ") ") == 0) {
        listed.push_back({line.substr(5), 0, 0, 0, 0, 0, 0, 0});
        pending = true;
        continue;
      }
      Listed l{};
      if (pending && std::sscanf(line.c_str(), " %*d %*s %ld %ld %*f %d-%d-%d %d:%d", &l.original,
                                 &l.compressed, &l.year, &l.month, &l.day, &l.hour, &l.minute) == 7) {
        l.name = listed.back().name;
        listed.back() = l;
        pending = false;
      }
    }
    return listed;
  }

  fs::path root_, src_;
};

}  // namespace arjtest
