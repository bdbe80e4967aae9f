// Starting programs from DOS command lines.
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/lookup.h"
#include "platform/kernel.h"
#include "platform/kernel/search_path.h"

namespace {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        word += line[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("\\/:");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool IsDosProgramExtension(const std::string& ext) { return ext == ".EXE" || ext == ".COM" || ext == ".BAT"; }

// A host command of that name along PATH, matched without regard to case.
bool HostCommand(const std::string& name, std::string& host) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= list.size()) {
    size_t colon = list.find(':', i);
    if (colon == std::string::npos) colon = list.size();
    std::string dir = list.substr(i, colon - i);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + KxMatchName(dir, name);
      if (IsFile(candidate) && access(candidate.c_str(), X_OK) == 0) {
        host = candidate;
        return true;
      }
    }
    i = colon + 1;
  }
  return false;
}

// The host file a command's program names; 0 or the WinExec error. `fallback` allows the host
// command of the same name for a DOS program that has no file: for a program given with a
// directory, only when it ends in a DOS program extension.
UINT Resolve(const std::string& program, std::string& host, bool fallback) {
  std::string ext = Extension(program);
  std::string base = program.substr(program.find_last_of("\\/:") + 1);
  std::string stem = ext.empty() ? base : base.substr(0, base.size() - ext.size());
  bool hasPath = program.find_first_of("\\/:") != std::string::npos;
  if (hasPath) {
    if (!DosPathToHost(program, host)) return 3;
    if (IsFile(host)) return 0;
    std::string dir = host.substr(0, host.rfind('/') + 1);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 && !IsDosProgramExtension(ext)) return 3;
  } else {
    if (ext.empty() && KxSearchFile(base + ".EXE", host)) return 0;
    if (KxSearchFile(base, host)) return 0;
  }
  // A DOS program that is not here is the host's command of the same name, if it has one.
  bool mayFallBack = IsDosProgramExtension(ext) || (ext.empty() && !hasPath);
  if (fallback && mayFallBack && HostCommand(stem, host)) return 0;
  return 2;
}

bool InDirectory(const std::string& host, const std::string& dir) {
  char a[PATH_MAX], b[PATH_MAX];
  if (!realpath(host.c_str(), a) || !realpath(dir.c_str(), b)) return false;
  std::string file = a;
  return file.substr(0, file.rfind('/')) == b;
}

// "C:\X" style words become host paths for host programs.
std::string HostArgument(const std::string& word) {
  if (word.size() < 3 || word[1] != ':' || (word[2] != '\\' && word[2] != '/') ||
      !std::isalpha(static_cast<unsigned char>(word[0])))
    return word;
  std::string host;
  return DosPathToHost(word, host) ? host : word;
}

UINT ErrorOf(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM: return 0;
    default: return 11;
  }
}

}  // namespace

std::vector<std::string> KxChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  static const char* const kNotInherited[] = {"KX_SHOWSTATE", "KX_AUTOMATION"};
  auto named = [](const char* entry, std::string_view name) {
    return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::none_of(std::begin(kNotInherited), std::end(kNotInherited), [&](const char* n) { return named(*e, n); }) &&
        std::none_of(set.begin(), set.end(), [&](const auto& kv) { return named(*e, kv.first); }))
      env.emplace_back(*e);
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

UINT WinExec(LPCSTR commandLine, UINT show) {
  if (!commandLine) return 2;
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return 2;
  std::string program;
  bool hasPath = words[0].find_first_of("\\/:") != std::string::npos;
  UINT missing = Resolve(words[0], program, !hasPath);
  // An unquoted program path with blanks in it (C:\KX 52\KX52.EXE, as a command whose quotes were
  // blanked out reads): the shortest run of words that names an existing file is the program.
  for (size_t n = 1; hasPath && missing && n < words.size(); ++n) {
    std::string joined = words[0];
    for (size_t k = 1; k <= n; ++k) joined += " " + words[k];
    std::string host;
    if (DosPathToHost(joined, host) && IsFile(host)) {
      program = host;
      missing = 0;
      words.erase(words.begin() + 1, words.begin() + static_cast<long>(n) + 1);
      words[0] = joined;
    }
  }
  if (missing && hasPath) missing = Resolve(words[0], program, true);
  if (missing) return missing;
  if (access(program.c_str(), X_OK) != 0) return errno == EACCES ? 11 : ErrorOf(errno);
  bool ours = InDirectory(program, KxProgramDirectory());
  std::vector<std::string> args = {program};
  for (size_t i = 1; i < words.size(); ++i) args.push_back(ours ? words[i] : HostArgument(words[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Everything the child needs is made before the fork: between fork and exec it may not allocate.
  std::vector<std::string> env = KxChildEnvironment({{"KX_SHOWSTATE", std::to_string(show)}});
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The program runs as a grandchild, so it is nobody's zombie; a pipe closed on exec tells whether
  // the exec itself worked.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return 0;
  }
  if (child == 0) {
    setsid();
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != report[1]) close(fd);
    execve(program.c_str(), argv.data(), envp.data());
    int error = errno;
    if (write(report[1], &error, sizeof error) < 0) _exit(127);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  waitpid(child, &status, 0);
  int error = 0;
  ssize_t n;
  do n = read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  if (n == static_cast<ssize_t>(sizeof error)) return ErrorOf(error);
  return 33;
}
