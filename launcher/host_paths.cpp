/*
 * Turns the DOS paths in arguments and list files into host paths. RewriteArgument decides by the
 * first characters what an argument is and passes its path part to HostPath, or to RewriteListFile
 * for a list, which runs HostPath on the lines. The PathRewriter carries the scanner flag in, and
 * the names of the copies and the error text out. A failed list shows in its error field alone,
 * since RewriteArgument still returns a usable-looking argument.
 */
#include "launcher/host_paths.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "launcher/texts.h"
#include "platform/dos.h"

namespace {

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

bool HasDrive(std::string_view s) { return s.size() >= 2 && IsLetter(s[0]) && s[1] == ':'; }

bool LooksLikeDosPath(std::string_view s) {
  return HasDrive(s) || s.find('\\') != std::string_view::npos;
}

bool EndsWithSeparator(std::string_view s) {
  return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

}  // namespace

std::string HostPath(std::string_view dosPath, bool scanner) {
  std::string path(dosPath);
  if (scanner) {
    // In DOS a bare "C:" means the current directory of the drive; the added backslash makes it
    // the root.
    if (path.size() == 2 && HasDrive(path)) path += '\\';
    // "C:\DOS\*.*" (10 characters) is cut to "C:\DOS\" (7). The backslash stays so that "C:\*.*"
    // still names the root.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, "\\*.*") == 0) path.resize(path.size() - 3);
  }
  // Noted before the lookup, so that the mark of a target directory can be put back if the result
  // lacks it.
  bool trailing = EndsWithSeparator(path);
  if (HasDrive(path) || (!path.empty() && path[0] == '\\')) {
    std::string host;
    if (!DosPathToHost(path, host)) return path;  // an unmapped drive: the program says so itself
    if (trailing && host.back() != '/') host += '/';
    // A scanner gets directories without the final slash; the size test keeps the root "/" from
    // becoming empty.
    if (scanner && host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
  }
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

std::string RewriteArgument(std::string_view arg, PathRewriter& rewriter) {
  if (arg.size() > 1 && (arg[0] == '@' || arg[0] == '!')) {
    std::string list = HostPath(arg.substr(1));
    std::string copy = RewriteListFile(list, rewriter);
    // Without a copy the original list is named, and the reason is in rewriter.error.
    return std::string(1, arg[0]) + (copy.empty() ? list : copy);
  }
  if (arg.size() > 2 && arg[0] == '-') {
    // Starting behind the switch letter keeps "-d:" from being read as drive D. "-wC:\TEMP\"
    // splits at i = 2 into "-w" and "C:\TEMP\".
    for (size_t i = 2; i < arg.size(); ++i) {
      if (arg[i] == '\\' || HasDrive(arg.substr(i)))
        return std::string(arg.substr(0, i)) + HostPath(arg.substr(i), rewriter.scanner);
    }
    return std::string(arg);
  }
  if (arg.empty() || arg[0] == '/' || !LooksLikeDosPath(arg)) return std::string(arg);
  return HostPath(arg, rewriter.scanner);
}

std::string RewriteListFile(const std::string& hostList, PathRewriter& rewriter) {
  std::ifstream in(hostList, std::ios::binary);
  if (!in) {
    rewriter.error = Text(LauncherText::ListUnreadable, {HostPathToDos(hostList), strerror(errno)});
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  std::string line;
  std::istringstream lines(text.str());
  // Carriage returns and the DOS end-of-file byte 0x1A are stripped from the line's end, so a last
  // line holding just that byte becomes empty and is dropped.
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\x1a')) line.pop_back();
    if (line.empty()) continue;
    std::string entry = HostPath(line);
    if (rewriter.fixName && !entry.empty() && entry[0] != '/') entry = rewriter.fixName(entry);
    out += entry + '\n';
  }
  std::string name = rewriter.tempDir + "/kx5files.hostXXXXXX";
  // mkostemp writes the chosen name over the X's in `name`.
  int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    rewriter.error = Text(LauncherText::ListUnreadable, {HostPathToDos(hostList), strerror(errno)});
    return {};
  }
  bool ok = write(fd, out.data(), out.size()) == ssize_t(out.size());
  close(fd);
  // Recorded before the write result is looked at, so that a half-written copy is removed after
  // the run too.
  rewriter.listCopies.push_back(name);
  if (!ok) {
    rewriter.error = Text(LauncherText::ListUnreadable, {HostPathToDos(hostList), strerror(errno)});
    return {};
  }
  return name;
}
