#include "launcher/run_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstring>

#include <algorithm>
#include <optional>

#include "launcher/arj_names.h"
#include "launcher/host_paths.h"
#include "launcher/host_syntax.h"
#include "launcher/programs.h"
#include "launcher/texts.h"

namespace {

// Takes the password out of the arguments: for the ZIP stand-ins into the environment, for ARJ
// into `secret` (the switches that must not appear in an argument list). The ZIP stand-ins read
// their switch letters in either case.
void TakePassword(PasswordRoute route, RunPlan& plan, std::vector<std::string>& secret) {
  for (auto it = plan.args.begin(); it != plan.args.end();) {
    if (route == PasswordRoute::ZipEnvironment && (it->rfind("-s", 0) == 0 || it->rfind("-S", 0) == 0)) {
      plan.environment.emplace_back("KX_ZIP_PASSWORD", it->substr(2));
      *it++ = "-s";
    } else if (route == PasswordRoute::ArjResponseFile && it->rfind("-g", 0) == 0) {
      secret.push_back(*it);
      it = plan.args.erase(it);
    } else {
      ++it;
    }
  }
}

// ARJ reads "@FILE" as its whole command; "-@" first makes every line one argument, so names
// with blanks survive. ARJ does not echo what it reads there (it does echo ARJ_SW).
bool MoveIntoResponseFile(const std::string& tempDir, const std::vector<std::string>& secret, RunPlan& plan,
                          std::string& message) {
  std::string text = "-@\n";
  std::vector<std::string> lines = plan.args;
  lines.insert(lines.end(), secret.begin(), secret.end());
  for (const std::string& arg : lines) {
    // A line break would make the rest of the argument further switches and names.
    if (arg.find_first_of("\r\n") != std::string::npos) {
      message = Text(LauncherText::LineBreakInArgument, {plan.displayName});
      return false;
    }
    text += arg + "\n";
  }
  std::string name = tempDir + "/kxkbdtrp.argsXXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  int err = errno;
  if (fd >= 0) {
    close(fd);
    plan.tempFiles.push_back(name);
  }
  if (!ok) {
    message = Text(LauncherText::NotStarted, {plan.displayName, strerror(err)});
    return false;
  }
  plan.args = {"@" + name};
  return true;
}

// The member that an extraction for opening names: the operand after the archive (after arj's
// command word); its copy lands in the temp directory under its last name component. A member
// named through a list file is not known here: the list itself is never taken for the copy.
std::string OpenedCopy(const std::vector<std::string>& args, bool arj, const std::string& hostTempDir) {
  std::vector<const std::string*> operands;
  for (size_t i = arj ? 1 : 0; i < args.size(); ++i)
    if (!args[i].empty() && args[i][0] != '-') operands.push_back(&args[i]);
  if (operands.size() < 2 || (*operands[1])[0] == '@' || (*operands[1])[0] == '!') return {};
  std::string_view name = DosBaseName(*operands[1]);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != std::string_view::npos) return {};
  return hostTempDir + "/" + std::string(name);
}

// arj's -jf ("use full specified path") and -jw (an output file name) let an extraction write
// absolute names or climb out of the target with "..": they never reach an extracting arj.
void KeepArjPathSafety(RunPlan& plan) {
  if (plan.args.empty()) return;
  std::string command = plan.args[0];
  if (!command.empty() && command[0] == '-') command.erase(0, 1);
  if (command.size() != 1 || std::string_view("eExX").find(command[0]) == std::string_view::npos) return;
  for (auto it = plan.args.begin() + 1; it != plan.args.end();) {
    std::string sw = *it;
    for (char& c : sw) c = char(std::tolower(static_cast<unsigned char>(c)));
    // This arj takes switches after '-' only: a word starting with '/' is a path.
    if (sw.rfind("-jf", 0) == 0 || sw.rfind("-jw", 0) == 0) {
      plan.notes.push_back(Text(LauncherText::SwitchDropped, {*it}));
      it = plan.args.erase(it);
    } else {
      ++it;
    }
  }
}

// A scan of the whole file system leaves out the kernel's trees: /proc and /sys never end and hold
// no files to scan, /dev holds devices.
void LeaveOutSystemTrees(const ProgramInfo* info, RunPlan& plan) {
  if (!info || !info->excludeDir || std::find(plan.args.begin(), plan.args.end(), "/") == plan.args.end()) return;
  std::vector<std::string> switches;
  for (const char* tree : {"proc", "sys", "dev"})
    switches.push_back(std::string(info->excludeDir) + "^/" + tree + "(/|$)");
  plan.args.insert(plan.args.begin(), switches.begin(), switches.end());
}

// arj builds a changed archive as ARJTEMP.$nn in its work directory (-w), else in the archive's.
void NoteArjScratch(RunPlan& plan, size_t archive) {
  plan.scratchPrefix = "ARJTEMP.$";
  for (const std::string& arg : plan.args)
    if (arg.size() > 2 && arg[0] == '-' && (arg[1] == 'w' || arg[1] == 'W')) {
      plan.scratchDir = arg.substr(2);
      return;
    }
  const std::string& path = plan.args[archive];
  size_t slash = path.rfind('/');
  plan.scratchDir = slash == std::string::npos ? (plan.cwd.empty() ? "." : plan.cwd) : path.substr(0, slash + 1);
}

std::string Join(const std::string& first, const std::vector<std::string>& rest) {
  std::string out = first;
  for (const std::string& word : rest) out += " " + word;
  return out;
}

}  // namespace

bool BuildRunPlan(std::string_view commandText, const LaunchOptions& options, const std::string& programDir,
                  const std::string& hostTempDir, RunPlan& plan, std::string& message) {
  std::vector<std::string> words = SplitCommandLine(TrimCommandText(commandText));
  if (words.empty()) {
    message = Text(LauncherText::EmptyCommand, {"cmndargs"});
    return false;
  }
  ResolvedProgram program;
  if (!ResolveProgram(words[0], programDir, program, message)) return false;
  plan.program = program.hostPath;
  plan.displayName = program.displayName;
  plan.args.assign(words.begin() + 1, words.end());
  PasswordRoute route = program.info ? program.info->password : PasswordRoute::None;
  std::vector<std::string> secret;
  TakePassword(route, plan, secret);
  plan.title = Join(words[0], plan.args);
  if (options.temporary)
    plan.openedCopy = OpenedCopy(plan.args, route == PasswordRoute::ArjResponseFile, hostTempDir);
  if (program.standIn) return true;

  PathRewriter rewriter{hostTempDir, options.scanner, {}, {}, {}};
  std::optional<ArjNames> arjNames;
  size_t archive = plan.args.size();  // the archive operand of an arj command
  if (route == PasswordRoute::ArjResponseFile && !plan.args.empty()) {
    for (archive = 1; archive < plan.args.size() && plan.args[archive][0] == '-'; ++archive) {
    }
    if (archive < plan.args.size()) {
      arjNames.emplace(plan.args[0], HostPath(plan.args[archive]));
      rewriter.fixName = [&](const std::string& name) { return arjNames->Fix(name); };
    }
  }
  for (size_t i = 0; i < plan.args.size(); ++i) {
    std::string& arg = plan.args[i];
    arg = RewriteArgument(arg, rewriter);
    bool nameOperand = i > archive && !arg.empty() && arg[0] != '-' && arg[0] != '!' && arg[0] != '@' && arg.back() != '/';
    if (nameOperand && rewriter.fixName) arg = rewriter.fixName(arg);
  }
  if (arjNames) {
    NoteArjScratch(plan, archive);
    for (const std::string& exclusion : arjNames->Exclusions()) plan.args.push_back(exclusion);
  }
  plan.tempFiles = rewriter.listCopies;
  if (!rewriter.error.empty()) {
    message = rewriter.error;
    return false;
  }
  if (options.scanner) LeaveOutSystemTrees(program.info, plan);
  AdaptHostSyntax(std::string(DosBaseName(plan.program)), plan.args, plan.cwd);
  if (route == PasswordRoute::ArjResponseFile) KeepArjPathSafety(plan);
  // Nobody can answer ARJ's "Create this directory?" or its free-space question in a run without
  // a window.
  if (route == PasswordRoute::ArjResponseFile && options.background) plan.args.insert(plan.args.end(), {"-jyc", "-jyk"});
  if (!secret.empty()) return MoveIntoResponseFile(hostTempDir, secret, plan, message);
  return true;
}

std::vector<std::string> ScratchFiles(const RunPlan& plan) {
  std::vector<std::string> found;
  if (plan.scratchPrefix.empty()) return found;
  DIR* d = opendir(plan.scratchDir.c_str());
  if (!d) return found;
  std::string dir = plan.scratchDir.back() == '/' ? plan.scratchDir : plan.scratchDir + "/";
  while (dirent* e = readdir(d)) {
    if (std::string_view(e->d_name).rfind(plan.scratchPrefix, 0) != 0) continue;
    struct stat st;
    std::string path = dir + e->d_name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) found.push_back(path);
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

void RemoveNewScratchFiles(const RunPlan& plan, const std::vector<std::string>& before) {
  for (const std::string& path : ScratchFiles(plan))
    if (!std::binary_search(before.begin(), before.end(), path)) unlink(path.c_str());
}
