// The desktop file managers' actions: where they are written, that desktop-file-validate takes the
// service menu, that each runs the host with the item and the selected paths as whole arguments,
// and that Remove deletes exactly those files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/platform/headless.h"
#include "tools/kxfilemanager/dropins.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = p ? pclose(p) : -1;
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string Read(const fs::path& p) {
  std::ostringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

std::string ShellWord(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The Exec line of a desktop entry group as its program would run it: the string value's escapes
// read, then the words split by the entry's quoting rules, %F giving every file, %% one '%'.
std::vector<std::string> ExecArguments(const std::string& exec, const std::vector<std::string>& files) {
  std::string value;
  for (size_t i = 0; i < exec.size(); ++i) value += exec[i] == '\\' && i + 1 < exec.size() ? exec[++i] : exec[i];
  std::vector<std::string> words;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    bool quoted = false, percentF = false;
    for (; i < value.size() && (quoted || value[i] != ' '); ++i) {
      char c = value[i];
      if (c == '"') quoted = !quoted;
      else if (quoted && c == '\\' && i + 1 < value.size()) word += value[++i];
      else if (!quoted && c == '%' && i + 1 < value.size() && value[i + 1] == 'F') percentF = true, ++i;
      else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') word += '%', ++i;
      else word += c;
    }
    if (percentF) words.insert(words.end(), files.begin(), files.end());
    else words.push_back(word);
  }
  return words;
}

// The value of `key` in each group that has one, by group name.
std::map<std::string, std::string> Values(const std::string& text, const std::string& key) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line, group;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') group = line.substr(1, line.size() - 2);
    else if (line.rfind(key + "=", 0) == 0) out[group] = line.substr(key.size() + 1);
  }
  return out;
}

class DropIns : public kxtest::Headless {
 protected:
  void SetUp() override {
    kxtest::Headless::SetUp();
    data = fs::path(dir.path()) / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Paths a shell or an Exec line could misread.
    fs::path tools = fs::path(dir.path()) / "my tools 100% \"q\" 'a' $HOME `x` \\b";
    fs::create_directories(tools);
    host = (tools / "kxfilemanager").string();
    extension = (tools / "KX52FM.DLL").string();
    seen = fs::path(dir.path()) / "seen";
    // A stand-in host that writes its arguments one per line, NUL-free names only.
    std::ofstream(host) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen.string() << "'\n";
    fs::permissions(host, fs::perms(0755));
    selected = {(fs::path(dir.path()) / "a file 'quoted' \"x\" %F $y.txt").string(), "-starts-with-dash", "two"};
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    kxtest::Headless::TearDown();
  }
  std::vector<std::string> Seen() {
    std::vector<std::string> args;
    std::istringstream in(Read(seen));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    fs::remove(seen);
    return args;
  }
  std::vector<std::string> Expected(int item) {
    std::vector<std::string> a = {"--extension", extension, "--item", std::to_string(item), "--"};
    a.insert(a.end(), selected.begin(), selected.end());
    return a;
  }
  fs::path data, seen;
  std::string host, extension;
  std::vector<std::string> selected;
};

TEST_F(DropIns, EveryActionRunsTheHostWithTheSelectedPathsWhole) {
  std::string error;
  ASSERT_TRUE(kxfm::WriteDropIns(host, extension, error)) << error;
  const std::map<std::string, int> items = {{"run", 25}, {"run-minimized", 30}, {"calculator", 15}, {"about", 20}};
  const std::map<std::string, std::string> names = {{"run", "Run Kestrix"}, {"run-minimized", "Run Kestrix Minimized"},
                                                    {"calculator", "Archive Size Calculator"}, {"about", "About Kestrix"}};
  int status = 0;
  for (const auto& [key, item] : items) {
    // Nautilus: the script gets the files as its arguments.
    fs::path script = data / "nautilus/scripts/Kestrix" / names.at(key);
    ASSERT_TRUE(fs::exists(script)) << script;
    EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none);
    std::string command = ShellWord(script.string());
    for (const std::string& f : selected) {
      command += ' ';
      command += ShellWord(f);
    }
    Shell(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Seen(), Expected(item)) << "nautilus " << key;

    // Nemo: each path quoted in place of %F, the line read as sh reads it.
    std::string nemo = Read(data / ("nemo/actions/kestrix-" + key + ".nemo_action"));
    std::string exec = Values(nemo, "Exec")["Nemo Action"];
    std::string files;
    for (const std::string& f : selected) {
      if (!files.empty()) files += ' ';
      files += ShellWord(f);
    }
    ASSERT_NE(exec.find(" %F"), std::string::npos) << exec;
    exec.replace(exec.find(" %F"), 3, " " + files);
    Shell("sh -c " + ShellWord(exec), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Seen(), Expected(item)) << "nemo " << key;
  }
  // Dolphin: one service menu, an action per item; its Exec lines by the desktop entry rules.
  fs::path dolphin = data / "kio/servicemenus/kestrix-fm-extension.desktop";
  std::map<std::string, std::string> execs = Values(Read(dolphin), "Exec");
  for (const auto& [key, item] : items) {
    std::vector<std::string> expected = Expected(item);
    expected.insert(expected.begin(), host);
    EXPECT_EQ(ExecArguments(execs["Desktop Action " + key], selected), expected) << "dolphin " << key;
  }
}

TEST_F(DropIns, TheServiceMenuValidates) {
  std::string error;
  ASSERT_TRUE(kxfm::WriteDropIns(host, extension, error)) << error;
  int status = 0;
  std::string out = Shell("desktop-file-validate '" + (data / "kio/servicemenus/kestrix-fm-extension.desktop").string() + "'",
                        &status);
  ASSERT_NE(status, 127) << "desktop-file-validate is missing (package desktop-file-utils)";
  // The validator knows application entries; Type=Service is what Dolphin asks of a service menu,
  // and only the complaints about keys an application would carry are left for it.
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(line.find("but the type is \"Service\""), std::string::npos) << line;
}

TEST_F(DropIns, RemoveDeletesExactlyTheWrittenFiles) {
  std::string error;
  // Files of the user's own beside ours stay.
  std::vector<fs::path> own = {data / "nautilus/scripts/Mine", data / "nemo/actions/mine.nemo_action",
                               data / "kio/servicemenus/mine.desktop", data / "nautilus/scripts/Kestrix/My own"};
  for (const fs::path& p : own) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "mine\n";
  }
  // So do files whose names are ours with ".tmp" added: writing never goes through such a name.
  std::vector<fs::path> beside;
  for (const std::string& f : kxfm::DropInFiles()) beside.push_back(f + ".tmp");
  for (const fs::path& p : beside) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "mine\n";
  }
  ASSERT_TRUE(kxfm::WriteDropIns(host, extension, error)) << error;
  ASSERT_TRUE(kxfm::WriteDropIns(host, extension, error)) << error;  // twice: still one set
  for (const std::string& f : kxfm::DropInFiles()) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(kxfm::RemoveDropIns(error)) << error;
  for (const std::string& f : kxfm::DropInFiles()) EXPECT_FALSE(fs::exists(f)) << f;
  for (const fs::path& p : own) EXPECT_EQ(Read(p), "mine\n") << p;
  for (const fs::path& p : beside) {
    EXPECT_EQ(Read(p), "mine\n") << p;
    fs::remove(p);
  }
  fs::remove(own.back());
  ASSERT_TRUE(kxfm::WriteDropIns(host, extension, error));
  EXPECT_TRUE(kxfm::RemoveDropIns(error));
  EXPECT_FALSE(fs::exists(data / "nautilus/scripts/Kestrix")) << "the emptied folder goes";
  EXPECT_TRUE(kxfm::RemoveDropIns(error)) << "removing when nothing is written: " << error;
}

TEST_F(DropIns, AUsersFileUnderOurNameIsNeverWrittenNorDeleted) {
  // One of each kind under our names: a script, the service menu, a Nemo action, and a link.
  const fs::path script = data / "nautilus/scripts/Kestrix/About Kestrix";
  const fs::path menu = data / "kio/servicemenus/kestrix-fm-extension.desktop";
  const fs::path nemo = data / "nemo/actions/kestrix-run.nemo_action";
  const fs::path link = data / "nemo/actions/kestrix-about.nemo_action";
  const fs::path target = fs::path(dir.path()) / "linked";
  const std::map<fs::path, std::string> users = {
      {script, "#!/bin/sh\necho my own about\n"}, {menu, "[Desktop Entry]\nmine\n"}, {nemo, "[Nemo Action]\nmine\n"},
      {target, "target\n"}};
  for (const auto& [path, text] : users) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  fs::create_symlink(target, link);
  std::string error;
  EXPECT_FALSE(kxfm::WriteDropIns(host, extension, error));
  for (const fs::path& p : {script, menu, nemo, link})
    EXPECT_NE(error.find(p.string() + " was not written by Kestrix and is left as it is"), std::string::npos)
        << p << "\n" << error;
  for (const auto& [path, text] : users) EXPECT_EQ(Read(path), text) << path;
  EXPECT_TRUE(fs::is_symlink(link));
  // The others are written all the same, and each carries our mark.
  size_t written = 0;
  for (const std::string& f : kxfm::DropInFiles()) {
    if (users.count(f) || f == link) continue;
    ++written;
    EXPECT_NE(Read(f).find("X-Kestrix-Written=true\n"), std::string::npos) << f;
  }
  EXPECT_EQ(written, kxfm::DropInFiles().size() - 4);

  // A file of ours the user edited (the mark gone) is theirs now.
  const fs::path edited = data / "nemo/actions/kestrix-calculator.nemo_action";
  std::ofstream(edited) << "[Nemo Action]\nedited\n";
  error.clear();
  EXPECT_TRUE(kxfm::RemoveDropIns(error)) << error;
  for (const auto& [path, text] : users) EXPECT_EQ(Read(path), text) << path;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(edited), "[Nemo Action]\nedited\n");
  for (const std::string& f : kxfm::DropInFiles())
    if (!users.count(f) && f != link && f != edited) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << f;
    }
}

}  // namespace
