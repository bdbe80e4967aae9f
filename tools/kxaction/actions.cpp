#include "tools/kxaction/actions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engines/commands/run.h"
#include "engines/engine.h"

namespace kxaction {
namespace {

namespace fs = std::filesystem;

constexpr int kNotAnArchive = 2;

const struct {
  const char* word;
  Action action;
  const char* title;  // as the desktop's menus name it
} kActionWords[] = {
    {"extract-here", Action::ExtractHere, "Extract Here"},
    {"extract-to-folder", Action::ExtractToFolder, "Extract To Folder"},
    {"add-to-zip", Action::AddToZip, "Add To Zip Archive"},
};

enum class Kind { None, Zip, Arj };

// What the file's first bytes say: a zip (or a program that may carry one, which the zip engine
// looks into), an arj archive, or neither.
Kind KindOf(const std::string& path) {
  unsigned char head[4] = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Kind::None;
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n >= 2 && head[0] == 0x60 && head[1] == 0xEA) return Kind::Arj;
  if (n >= 2 && head[0] == 'M' && head[1] == 'Z') return Kind::Zip;
  if (n == 4 && head[0] == 'P' && head[1] == 'K' && head[2] < 9 && head[3] < 9) return Kind::Zip;
  return Kind::None;
}

// The path as a whole absolute name, without following links: a relative name means the
// directory the action was started in.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

std::string ParentOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "/" : parent;
}

// The archive's name without its last extension ("a.b.zip" gives "a.b"); a name that is only an
// extension stays whole.
std::string StemOf(const std::string& path) {
  fs::path name = fs::path(path).filename();
  std::string stem = name.stem().string();
  return stem.empty() ? name.string() : stem;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// A new folder of a free name for `archive`'s contents beside it; empty with a report when none
// can be made.
std::string MakeFolderFor(const std::string& archive, kxengine::EngineUi& ui) {
  std::string directory = ParentOf(archive), stem = StemOf(archive);
  for (;;) {
    std::string folder = FreeName(directory, stem, "");
    if (mkdir(folder.c_str(), 0777) == 0) return folder;
    if (errno != EEXIST) {
      ui.Report("Cannot make the folder " + folder + ": " + std::strerror(errno));
      return {};
    }
  }
}

// arj on `archive` into `target`, which is its working directory. arj reads patterns and switches
// out of its operands, so it is given a private link of a plain name to the archive instead of
// the archive's own name; files that exist are never replaced (-n).
int ExtractArj(const std::string& archive, const std::string& target, kxengine::EngineUi& ui) {
  char temp[] = "/tmp/kxaction-XXXXXX";
  if (!mkdtemp(temp)) {
    ui.Report(std::string("Cannot make a private folder for arj: ") + std::strerror(errno));
    return KX_ENGINE_WRITE_FAILED;
  }
  std::string link = std::string(temp) + "/archive.arj";
  int result = KX_ENGINE_BAD_ARCHIVE;
  if (symlink(archive.c_str(), link.c_str()) != 0) {
    ui.Report("Cannot reach " + archive + ": " + std::strerror(errno));
  } else if (pid_t pid = fork(); pid == 0) {
    if (chdir(target.c_str()) != 0) _exit(127);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    execlp("arj", "arj", "x", "-y", "-n", link.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  } else if (pid < 0) {
    ui.Report(std::string("Cannot start arj: ") + std::strerror(errno));
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) result = KX_ENGINE_OK;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
      ui.Report("arj could not be run in " + target + " (sudo apt-get install arj)");
    else
      ui.Report("arj could not extract all of " + archive);
  }
  unlink(link.c_str());
  rmdir(temp);
  return result;
}

// One archive into `target`, with its folders; files that exist are kept.
int Extract(const std::string& archive, const std::string& target, kxengine::EngineUi& ui) {
  switch (KindOf(archive)) {
    case Kind::Arj:
      return ExtractArj(archive, target, ui);
    case Kind::Zip:
      return kxengine::RunUnzipItems({archive, "-d", target + "/"}, ui, kxengine::PasswordSource::AskOnly);
    case Kind::None:
      break;
  }
  ui.Report(archive + " is not a zip or arj archive: nothing was extracted from it.");
  return kNotAnArchive;
}

// NAME.zip beside the first path, holding every path given with the folders below them; members
// are named from the first path's folder.
int AddToZip(const std::vector<std::string>& paths, kxengine::EngineUi& ui) {
  std::string directory = ParentOf(paths[0]);
  std::string first = fs::path(paths[0]).filename().string();
  struct stat st;
  std::string stem = lstat(paths[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? first : StemOf(paths[0]);
  std::string archive = FreeName(directory, stem, ".zip");
  std::string previous = fs::current_path().string();
  if (chdir(directory.c_str()) != 0) {
    ui.Report("Cannot enter " + directory + ": " + std::strerror(errno));
    return KX_ENGINE_WRITE_FAILED;
  }
  std::vector<std::string> items = {"-a", "-rp", "-w", archive};
  items.insert(items.end(), paths.begin(), paths.end());
  int result = kxengine::RunZipItems(items, ui, kxengine::PasswordSource::AskOnly);
  if (chdir(previous.c_str()) != 0) ui.Report("Cannot go back to " + previous);
  return result;
}

}  // namespace

bool ActionNamed(const std::string& word, Action& action) {
  for (const auto& a : kActionWords)
    if (word == a.word) {
      action = a.action;
      return true;
    }
  return false;
}

std::string ActionTitle(Action action) {
  for (const auto& a : kActionWords)
    if (a.action == action) return a.title;
  return {};
}

std::string FreeName(const std::string& directory, const std::string& stem, const std::string& suffix) {
  std::string base = (fs::path(directory) / stem).string();
  std::string name = base + suffix;
  for (int n = 2; Exists(name); ++n) name = base + " (" + std::to_string(n) + ")" + suffix;
  return name;
}

int RunAction(Action action, const std::vector<std::string>& given, kxengine::EngineUi& ui) {
  std::vector<std::string> paths;
  for (const std::string& p : given) {
    if (!Exists(p)) {
      ui.Report(p + " does not exist: nothing was done.");
      return kNotAnArchive;
    }
    paths.push_back(Absolute(p));
  }
  if (paths.empty()) {
    ui.Report("No file was selected: nothing was done.");
    return KX_ENGINE_BAD_COMMAND;
  }
  if (action == Action::AddToZip) return AddToZip(paths, ui);
  int result = KX_ENGINE_OK;
  for (const std::string& archive : paths) {
    std::string target = ParentOf(archive);
    if (action == Action::ExtractToFolder && KindOf(archive) != Kind::None) {
      target = MakeFolderFor(archive, ui);
      if (target.empty()) {
        if (result == KX_ENGINE_OK) result = KX_ENGINE_WRITE_FAILED;
        continue;
      }
    }
    int one = Extract(archive, target, ui);
    // A folder made for an archive that gave nothing is not left behind.
    if (one != KX_ENGINE_OK && target != ParentOf(archive)) rmdir(target.c_str());
    if (result == KX_ENGINE_OK) result = one;
  }
  return result;
}

}  // namespace kxaction
