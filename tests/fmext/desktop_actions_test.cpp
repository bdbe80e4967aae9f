// The desktop actions: the files desktop-file-validate takes, Exec lines that name exactly the
// program and a field code, kxaction run from those lines on hostile names (checked with unzip and
// on disk), and Install/Remove touching only our own files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "tests/platform/headless.h"
#include "tools/kxfilemanager/desktop_actions.h"

namespace {

namespace fs = std::filesystem;

// Runs `argv` (no shell) in `cwd`; its status, with its output and errors in `out`.
int Spawn(const std::vector<std::string>& argv, const fs::path& cwd, std::string* out = nullptr) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_[1], STDOUT_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
    close(pipe_[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(pipe_[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& p) {
  std::ostringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Each group's keys, by group name.
std::map<std::string, std::map<std::string, std::string>> Groups(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> groups;
  std::istringstream in(text);
  std::string line, group;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') group = line.substr(1, line.size() - 2);
    else if (size_t eq = line.find('='); eq != std::string::npos) groups[group][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return groups;
}

// An Exec value read by the Desktop Entry rules: the string escapes, then words split at blanks
// with double quotes grouping (\" \` \$ \\ inside), "%%" one '%', a lone field code its own word.
// Anything else those rules reserve (an unquoted quote, $, `, a lone '%' inside a word) fails.
bool ParseExec(const std::string& value, std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      line += value[i];
      continue;
    }
    char c = value[++i];
    line += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    for (; i < line.size() && line[i] != ' '; ++i) {
      char c = line[i];
      if (c == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) {
          if (line[i] == '\\' && i + 1 < line.size() && std::string("\"`$\\").find(line[i + 1]) != std::string::npos) ++i;
          else if (line[i] == '%' && (i + 1 == line.size() || line[++i] != '%')) return false;
          word += line[i];
        }
        if (i == line.size()) return false;
      } else if (c == '%') {
        if (i + 1 < line.size() && line[i + 1] == '%') word += '%', ++i;
        else if (word.empty() && i + 1 < line.size() && std::string("fFuU").find(line[i + 1]) != std::string::npos &&
                 (i + 2 == line.size() || line[i + 2] == ' '))
          word = std::string("%") + line[++i];
        else return false;
      } else if (std::string("\t\n'\\><~|&;$*?#()`").find(c) != std::string::npos) {
        return false;
      } else {
        word += c;
      }
    }
    words.push_back(word);
  }
  return true;
}

// The words of `exec` with its field code given the files.
std::vector<std::string> Expand(const std::string& exec, const std::vector<std::string>& files) {
  std::vector<std::string> words, out;
  EXPECT_TRUE(ParseExec(exec, words)) << exec;
  for (const std::string& w : words) {
    if (w == "%F") out.insert(out.end(), files.begin(), files.end());
    else if (w == "%f") out.push_back(files.at(0));
    else out.push_back(w);
  }
  return out;
}

// The tree below `root`: each regular file's path relative to it and its bytes; folders end in '/'.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    tree[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : Read(e.path());
  }
  return tree;
}

// File names a shell, an Exec line or an engine command could misread.
const std::vector<std::string> kHostileNames = {
    " blank first.txt", "quote \" and ' both.txt", "$HOME $(id) `id`.txt", "new\nline.txt",
    "-leading-dash.txt", "*?[x] 100% %F.txt", "@list",
};

// The desktop's cache of the application entries, made by update-desktop-database.
const std::string kCache = "applications/mimeinfo.cache";

class DesktopActions : public ::testing::Test {
 protected:
  void SetUp() override {
    data = fs::path(dir.path()) / "data";
    work = fs::path(dir.path()) / "work here";
    fs::create_directories(work);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // No box for a failing kxaction here: its report is read from its errors.
    setenv("KX_HEADLESS", "1", 1);
    program = std::string(KX_BIN_DIR) + "/kx52";
    action = std::string(KX_BIN_DIR) + "/kxaction";
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("KX_HEADLESS");
  }
  std::string Exec(const std::string& file, const std::string& group) {
    return Groups(Read(data / file))[group]["Exec"];
  }
  // kxaction as the file-manager action file for `key` runs it on `files`.
  int RunAction(const std::string& key, const std::vector<std::string>& files, std::string* out = nullptr) {
    return Spawn(Expand(Exec("file-manager/actions/kestrix-" + key + ".desktop", "X-Action-Profile main"), files), work,
               out);
  }
  void Install() {
    std::string error;
    ASSERT_TRUE(kxfm::WriteDesktopActions(program, action, error)) << error;
  }
  kxtest::TempDir dir;
  fs::path data, work;
  std::string program, action;
};

TEST_F(DesktopActions, EveryFileValidatesAndItsExecNamesTheProgramAndAFieldCode) {
  // Paths an Exec line must quote: blanks, quotes, $, `, %, a backslash.
  fs::path tools = fs::path(dir.path()) / "my tools 100% \"q\" 'a' $HOME `x` \\b";
  program = (tools / "kx52").string();
  action = (tools / "kxaction").string();
  Install();
  const std::vector<std::string> open = {program, "%f"};
  auto verb = [&](const char* v) { return std::vector<std::string>{action, v, "--", "%F"}; };
  // The validator knows application entries only; the other kinds are what the file managers read.
  const std::vector<std::string> action_ = {"value \"Action\" for key \"Type\"", "key \"Profiles\" in group \"Desktop Entry\""};
  const std::vector<std::string> service = {"but the type is \"Service\""};
  const struct {
    std::string file, group;
    std::vector<std::string> words;
    std::vector<std::string> allowed;  // what the validator may say of this kind: its type and its own keys
  } cases[] = {
      {"applications/kestrix-archives.desktop", "Desktop Entry", open, {}},
      {"applications/kestrix-archives.desktop", "Desktop Action extract-here", verb("extract-here"), {}},
      {"applications/kestrix-archives.desktop", "Desktop Action extract-to-folder", verb("extract-to-folder"), {}},
      {"file-manager/actions/kestrix-open-with.desktop", "X-Action-Profile main", open, action_},
      {"file-manager/actions/kestrix-extract-here.desktop", "X-Action-Profile main", verb("extract-here"), action_},
      {"file-manager/actions/kestrix-extract-to-folder.desktop", "X-Action-Profile main", verb("extract-to-folder"),
       action_},
      {"file-manager/actions/kestrix-add-to-zip.desktop", "X-Action-Profile main", verb("add-to-zip"), action_},
      {"kio/servicemenus/kestrix-archive-actions.desktop", "Desktop Action open-with", open, service},
      {"kio/servicemenus/kestrix-archive-actions.desktop", "Desktop Action extract-here", verb("extract-here"),
       service},
      {"kio/servicemenus/kestrix-archive-actions.desktop", "Desktop Action extract-to-folder",
       verb("extract-to-folder"), service},
      {"kio/servicemenus/kestrix-add-to-zip.desktop", "Desktop Action add-to-zip", verb("add-to-zip"), service},
  };
  std::set<std::string> files;
  for (const auto& c : cases) {
    files.insert((data / c.file).string());
    std::vector<std::string> words;
    ASSERT_TRUE(ParseExec(Exec(c.file, c.group), words)) << c.file << " " << Exec(c.file, c.group);
    EXPECT_EQ(words, c.words) << c.file << " [" << c.group << "]";
    std::string out;
    int status = Spawn({"desktop-file-validate", (data / c.file).string()}, work, &out);
    ASSERT_NE(status, 127) << "desktop-file-validate is missing (package desktop-file-utils)";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      bool allowed = false;
      for (const std::string& a : c.allowed) allowed = allowed || line.find(a) != std::string::npos;
      EXPECT_TRUE(allowed) << c.file << ": " << line;
    }
  }
  const std::vector<std::string> listed = kxfm::DesktopActionFiles();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), files) << "every file is tested";
  // The archive kinds are offered on the entry that opens them; adding takes any file or folder.
  EXPECT_EQ(Groups(Read(data / "applications/kestrix-archives.desktop"))["Desktop Entry"]["MimeType"],
            "application/zip;application/x-arj;application/x-msdos-program;application/x-ms-dos-executable;");
  EXPECT_EQ(Groups(Read(data / "file-manager/actions/kestrix-add-to-zip.desktop"))["X-Action-Profile main"]["MimeTypes"],
            "all/all;");
  for (const char* menu : {"kio/servicemenus/kestrix-archive-actions.desktop", "kio/servicemenus/kestrix-add-to-zip.desktop"})
    EXPECT_NE(fs::status(data / menu).permissions() & fs::perms::owner_exec, fs::perms::none) << menu;
}

// Zip archives made by zip holding the hostile names, extracted and rebuilt through the actions.
TEST_F(DesktopActions, HostileNamesAreExtractedAndAddedWhole) {
  Install();
  fs::path src = fs::path(dir.path()) / "src";
  std::map<std::string, std::string> expected;
  for (const std::string& n : kHostileNames) {
    Write(src / n, "bytes of " + n);
    expected[n] = "bytes of " + n;
  }
  Write(src / "sub dir/$deep 'x'", "deep");
  expected["sub dir/"] = "";
  expected["sub dir/$deep 'x'"] = "deep";
  const std::string archiveName = "-a $x \"q\" 'r'\n*.zip", stem = "-a $x \"q\" 'r'\n*";
  std::vector<std::string> zip = {"zip", "-q", "-r", (work / archiveName).string(), "--"};
  for (const auto& e : fs::directory_iterator(src)) zip.push_back(e.path().filename().string());
  ASSERT_EQ(Spawn(zip, src), 0);
  const std::string archive = (work / archiveName).string();

  // Extract To Folder: a folder named after the archive; the second time a free name beside it.
  std::string out;
  ASSERT_EQ(RunAction("extract-to-folder", {archive}, &out), 0) << out;
  EXPECT_EQ(Tree(work / stem), expected);
  ASSERT_EQ(RunAction("extract-to-folder", {archive}, &out), 0) << out;
  EXPECT_EQ(Tree(work / (stem + " (2)")), expected);
  EXPECT_EQ(Tree(work / stem), expected) << "the first folder is left as it was";

  // Extract Here into the archive's folder; a file that is there already is kept.
  fs::path here = fs::path(dir.path()) / "here";
  fs::create_directories(here);
  fs::copy_file(archive, here / "a.zip");
  Write(here / kHostileNames[0], "mine");
  ASSERT_EQ(Spawn(Expand(Exec("file-manager/actions/kestrix-extract-here.desktop", "X-Action-Profile main"),
                       {(here / "a.zip").string()}),
                work, &out),
            0)
      << out;
  std::map<std::string, std::string> withMine = expected;
  withMine[kHostileNames[0]] = "mine";
  withMine["a.zip"] = Read(archive);
  EXPECT_EQ(Tree(here), withMine);

  // Add To Zip: NAME.zip beside the first path, every path whole, the folder with what it holds;
  // unzip gives back the same tree.
  std::vector<std::string> picked = {(src / "-leading-dash.txt").string()};  // first: it names the archive
  for (const std::string& n : kHostileNames)
    if (n != "-leading-dash.txt") picked.push_back((src / n).string());
  picked.push_back((src / "sub dir").string());
  for (int twice = 0; twice < 2; ++twice) ASSERT_EQ(RunAction("add-to-zip", picked, &out), 0) << out;
  // unzip lists exactly the names (a line break shown as ^J); extracting them again gives the tree.
  std::string names;
  for (const auto& [name, bytes] : expected) {
    if (name.back() == '/') continue;  // a folder with files in it has no entry of its own
    std::string shown = name;
    for (size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "^J");
    names += shown + "\n";
  }
  for (const char* made : {"-leading-dash.zip", "-leading-dash (2).zip"}) {
    ASSERT_TRUE(fs::exists(src / made)) << made;
    ASSERT_EQ(Spawn({"sh", "-c", "unzip -Z1 \"$1\" | LC_ALL=C sort", "sh", (src / made).string()}, work, &out), 0);
    std::istringstream sorted(names);
    std::vector<std::string> lines;
    for (std::string l; std::getline(sorted, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    std::string want;
    for (const std::string& l : lines) want += l + "\n";
    EXPECT_EQ(out, want) << made;
    ASSERT_EQ(Spawn({"unzip", "-tqq", (src / made).string()}, work, &out), 0) << out;
  }
  ASSERT_EQ(RunAction("extract-to-folder", {(src / "-leading-dash.zip").string()}, &out), 0) << out;
  EXPECT_EQ(Tree(src / "-leading-dash"), expected);
}

// arj archives go to arj, which is handed the archive under a plain name and never replaces a file.
TEST_F(DesktopActions, ArjArchivesAreExtractedWithArj) {
  Install();
  fs::path src = fs::path(dir.path()) / "src";
  std::map<std::string, std::string> expected;
  for (const std::string& n : {std::string(" blank.txt"), std::string("$HOME 'q'.txt"), std::string("-dash.txt")}) {
    Write(src / n, "arj " + n);
    expected[n] = "arj " + n;
  }
  const std::string archive = (work / "*-x $y.arj").string();
  std::string out;
  ASSERT_EQ(Spawn({"arj", "a", "-y", archive, "*"}, src, &out), 0) << out;
  ASSERT_EQ(RunAction("extract-to-folder", {archive}, &out), 0) << out;
  EXPECT_EQ(Tree(work / "*-x $y"), expected);
  Write(work / " blank.txt", "mine");
  ASSERT_EQ(RunAction("extract-here", {archive}, &out), 0) << out;
  EXPECT_NE(out.find(" blank.txt exists"), std::string::npos) << "the file kept is named: " << out;
  EXPECT_EQ(Read(work / " blank.txt"), "mine");
  EXPECT_EQ(Read(work / "-dash.txt"), "arj -dash.txt");
}

// What is no archive, or not there, is said and makes nothing.
TEST_F(DesktopActions, BadInputIsReportedAndMakesNothing) {
  Install();
  Write(work / "notes.txt", "plain text");
  Write(work / "broken.zip", "PK\x03\x04 and nothing of a zip after it");
  const std::map<std::string, std::string> before = Tree(work);
  const struct {
    const char* key;
    std::vector<std::string> files;
    const char* said;
  } cases[] = {
      {"extract-here", {(work / "notes.txt").string()}, "is not a zip or arj archive"},
      {"extract-to-folder", {(work / "notes.txt").string()}, "is not a zip or arj archive"},
      {"extract-here", {(work / "gone.zip").string()}, "does not exist"},
      {"add-to-zip", {(work / "gone").string()}, "does not exist"},
      {"extract-to-folder", {(work / "broken.zip").string()}, "broken.zip"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_NE(RunAction(c.key, c.files, &out), 0) << c.key;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.key << ": " << out;
    EXPECT_EQ(Tree(work), before) << c.key << ": nothing made, nothing changed";
  }
}

TEST_F(DesktopActions, InstallTwiceLeavesOneSetAndRemoveDeletesOnlyOurs) {
  // The user's own files: one beside ours, one under a name we would use, one a link there.
  const fs::path beside = data / "file-manager/actions/mine.desktop";
  const fs::path foreign = data / "kio/servicemenus/kestrix-add-to-zip.desktop";
  const fs::path link = data / "applications/kestrix-archives.desktop";
  const fs::path target = fs::path(dir.path()) / "linked.desktop";
  Write(beside, "[Desktop Entry]\nmine\n");
  Write(foreign, "[Desktop Entry]\nforeign\n");
  Write(target, "target\n");
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
  std::string error;
  EXPECT_FALSE(kxfm::WriteDesktopActions(program, action, error));
  EXPECT_NE(error.find(foreign.string() + " was not written by Kestrix"), std::string::npos) << error;
  EXPECT_NE(error.find(link.string() + " was not written by Kestrix"), std::string::npos) << error;
  EXPECT_EQ(Read(foreign), "[Desktop Entry]\nforeign\n");
  EXPECT_EQ(Read(target), "target\n");
  fs::remove(foreign);
  fs::remove(link);

  Install();
  std::map<std::string, std::string> first = Tree(data);
  Install();
  EXPECT_EQ(Tree(data), first) << "a second install rewrites the same set";
  std::set<std::string> files = {"file-manager/actions/mine.desktop"}, found;
  for (const std::string& f : kxfm::DesktopActionFiles()) files.insert(fs::relative(f, data).string());
  for (const auto& [path, bytes] : first)
    if (path.back() != '/' && path != kCache) found.insert(path);
  EXPECT_EQ(found, files) << "our files and the user's, nothing else (beside the desktop's cache)";

  // A file of ours the user replaced is theirs now.
  const fs::path replaced = data / "file-manager/actions/kestrix-open-with.desktop";
  Write(replaced, "[Desktop Entry]\nedited\n");
  ASSERT_TRUE(kxfm::RemoveDesktopActions(error)) << error;
  std::map<std::string, std::string> left;
  for (const auto& [path, bytes] : Tree(data))
    if (path.back() != '/' && path != kCache) left[path] = bytes;
  EXPECT_EQ(left, (std::map<std::string, std::string>{
                      {"file-manager/actions/mine.desktop", "[Desktop Entry]\nmine\n"},
                      {"file-manager/actions/kestrix-open-with.desktop", "[Desktop Entry]\nedited\n"}}));
  EXPECT_TRUE(kxfm::RemoveDesktopActions(error)) << "removing when nothing is ours: " << error;
}

TEST_F(DesktopActions, TheDesktopsCacheFollowsInstallAndRemove) {
  // The entries of one type in the cache's only group.
  auto handlers = [&](const std::string& type) { return Groups(Read(data / kCache))["MIME Cache"][type]; };
  Install();
  ASSERT_TRUE(fs::exists(data / kCache)) << "update-desktop-database ran (package desktop-file-utils)";
  for (const char* type : {"application/zip", "application/x-arj"})
    EXPECT_NE(handlers(type).find("kestrix-archives.desktop;"), std::string::npos) << type;
  std::string error;
  ASSERT_TRUE(kxfm::RemoveDesktopActions(error)) << error;
  EXPECT_EQ(handlers("application/zip").find("kestrix-archives.desktop"), std::string::npos) << Read(data / kCache);

  // Without the tool the actions are still installed and removed.
  fs::remove(data / kCache);
  const char* path = getenv("PATH");
  std::string saved = path ? path : "";
  setenv("PATH", (fs::path(dir.path()) / "no tools here").c_str(), 1);
  error.clear();
  bool installed = kxfm::WriteDesktopActions(program, action, error);
  bool removed = kxfm::RemoveDesktopActions(error);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(installed && removed) << error;
  EXPECT_FALSE(fs::exists(data / kCache));
}

}  // namespace
