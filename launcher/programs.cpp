#include "launcher/programs.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "launcher/command_line.h"
#include "launcher/texts.h"
#include "platform/dos.h"

namespace {

// DOS program names and their Linux counterparts. The ARC and LZH entries cover the extraction
// programs that users configure under other names; clamscan is the default virus scanner.
constexpr std::array<ProgramInfo, 13> kPrograms{{
    {"pkzip", true, nullptr, nullptr, PasswordRoute::ZipEnvironment, 0, nullptr},
    {"pkunzip", true, nullptr, nullptr, PasswordRoute::ZipEnvironment, 0, nullptr},
    {"zip2exe", true, nullptr, nullptr, PasswordRoute::None, 0, nullptr},
    {"pkzipfix", true, nullptr, nullptr, PasswordRoute::None, 0, nullptr},
    {"arj", false, "arj", "arj", PasswordRoute::ArjResponseFile, 0, nullptr},
    {"arc", false, "arc", "arc", PasswordRoute::None, 0, nullptr},
    {"arce", false, "arc", "arc", PasswordRoute::None, 0, nullptr},
    {"pkunpak", false, "arc", "arc", PasswordRoute::None, 0, nullptr},
    {"pkxarc", false, "arc", "arc", PasswordRoute::None, 0, nullptr},
    {"lha", false, "lha", "lhasa", PasswordRoute::None, 0, nullptr},
    {"lharc", false, "lha", "lhasa", PasswordRoute::None, 0, nullptr},
    {"lhx", false, "lha", "lhasa", PasswordRoute::None, 0, nullptr},
    {"clamscan", false, "clamscan", "clamav", PasswordRoute::None, 1, "--exclude-dir="},
}};

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Directories usually carry the execute bit as well, hence the test for a regular file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool SameName(std::string_view a, std::string_view b) {
  // The views need not end in a null byte, so equal sizes are checked first and the comparison is
  // bounded.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A file in `dir` whose name is `base` or `stem`, with or without a DOS extension, in any case.
std::string FindInDirectory(const std::string& dir, std::string_view base, std::string_view stem) {
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    // For "PKZIP.EXE", the files "pkzip", "pkzip.exe" and "PKZIP.BAT" all match.
    if (!SameName(name, base) && !SameName(name, stem) && !SameName(DosStem(name), stem)) continue;
    std::string path = dir + "/" + e->d_name;
    if (IsExecutableFile(path)) {
      found = path;
      // Without such a match the last executable variant read stays, and readdir promises no
      // order.
      if (SameName(name, base)) break;  // the exact spelling wins over a variant
    }
  }
  closedir(d);
  return found;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return out;
}

}  // namespace

// Takes a bare name or a whole path: "C:\ARC\PKXARC.COM" is looked up as "PKXARC". The result
// points into the constant table, so it must not be freed; it is null for an unknown name.
const ProgramInfo* FindProgramInfo(std::string_view dosName) {
  std::string_view stem = DosStem(DosBaseName(dosName));
  for (const ProgramInfo& info : kPrograms)
    if (SameName(stem, info.name)) return &info;
  return nullptr;
}

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t i = 0;
  // The bound is inclusive so that an empty last entry counts: for "/bin:" (size 5) the second
  // round starts at i = 5 and tries the current directory, which is what an empty PATH entry
  // means.
  while (i <= dirs.size()) {
    size_t j = dirs.find(':', i);
    if (j == std::string_view::npos) j = dirs.size();
    std::string candidate = (j > i ? std::string(dirs.substr(i, j - i)) : std::string(".")) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    i = j + 1;
  }
  return {};
}

std::string ProgramDirectory() {
  char buf[4096];
  // readlink adds no terminating null, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, size_t(n));
  size_t cut = exe.rfind('/');
  // For a program directly in the root the cut is at 0, and substr would give an empty string.
  return cut == 0 ? "/" : exe.substr(0, cut);
}

bool ResolveProgram(std::string_view dosProgram, const std::string& programDir, ResolvedProgram& out,
                    std::string& message) {
  std::string_view base = DosBaseName(dosProgram);
  std::string_view stem = DosStem(base);
  out.info = FindProgramInfo(base);
  out.displayName = std::string(base);
  out.standIn = false;

  out.hostPath = FindInDirectory(programDir, base, stem);
  if (!out.hostPath.empty()) {
    out.standIn = out.info && out.info->standIn;
    return true;
  }
  // A shorter base means that a drive or directory was given. A bare name is not tried as a path,
  // which would depend on the current directory.
  if (base.size() != dosProgram.size()) {
    std::string named;
    if (DosPathToHost(dosProgram, named) && IsExecutableFile(named)) {
      out.hostPath = named;
      return true;
    }
  }
  if (!out.info || !out.info->standIn) {
    // "PKXARC.EXE" is searched as "arc" by its table entry, an unlisted "FOO.EXE" as "foo".
    out.hostPath = FindOnPath(out.info ? out.info->hostName : Lower(stem));
    if (!out.hostPath.empty()) return true;
  }

  message = Text(LauncherText::ProgramMissing, {out.displayName, HostPathToDos(programDir)}) + "\n";
  if (out.info && out.info->standIn)
    message += Text(LauncherText::RebuildKestrix);
  else if (out.info)
    message += Text(LauncherText::InstallPackage, {out.info->package});
  else
    message += Text(LauncherText::InstallOrConfigure);
  return false;
}
