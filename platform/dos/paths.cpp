// DOS paths over host paths.
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/drive_state.h"
#include "platform/dos/lookup.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// On failure the path may be left partly filled, so it counts only when true is returned.
bool KxResolveDos(std::string_view dos, KxDosPath& path) {
  path = KxDosPath();
  if (dos.size() >= 2 && dos[1] == ':') {
    path.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])));
    dos.remove_prefix(2);
  } else {
    path.letter = KxCurrentDrive();
  }
  std::string root;
  if (!KxDriveRoot(path.letter, root)) return false;
  // A network name (\\server\share) is not a path on a drive.
  if (dos.size() >= 2 && IsSeparator(dos[0]) && IsSeparator(dos[1])) return false;
  // Without a leading separator the path starts from the current directory of its own drive, so
  // "C:" alone means that directory.
  if (dos.empty() || !IsSeparator(dos[0])) path.parts = KxCurrentParts(path.letter);
  size_t i = 0;
  while (i < dos.size()) {
    size_t j = i;
    while (j < dos.size() && !IsSeparator(dos[j])) ++j;
    std::string_view comp = dos.substr(i, j - i);
    if (comp.size() > 255) return false;
    if (comp == "..") {
      // Climbing above the drive root fails rather than stopping there.
      if (path.parts.empty()) return false;
      path.parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      path.parts.emplace_back(comp);
    }
    i = j + 1;
  }
  path.host = root;
  for (std::string& p : path.parts) {
    // Each part is matched inside the host directory already spelled correctly by the parts before
    // it, hence the order. A name that is not found keeps its given spelling, so a file yet to be
    // created still resolves.
    p = KxMatchName(path.host, p);
    path.host = KxJoinHost(path.host, p);
  }
  return true;
}

bool DosPathToHost(std::string_view dosPath, std::string& hostPath) {
  KxDosPath path;
  if (!KxResolveDos(dosPath, path)) return false;
  hostPath = path.host;
  return true;
}

std::string HostPathToDos(std::string_view hostPath) {
  std::string absolute(hostPath);
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    absolute = KxJoinHost(cwd, absolute);
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string comp = absolute.substr(i, j - i);
    // Resolved on the text alone, without following links; at the root it has no effect.
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  std::string normal;
  for (const std::string& p : parts) {
    normal += '/';
    normal += p;
  }
  if (normal.empty()) normal.push_back('/');
  // The deepest drive root that holds the path names it.
  const KxDrive* best = nullptr;
  // Held in a local because best points into it after the loop.
  std::vector<KxDrive> drives = KxDrives();
  for (const KxDrive& d : drives) {
    // The added slash keeps a root /a/b from claiming /a/bc.
    bool holds = d.root == "/" || normal == d.root || normal.compare(0, d.root.size() + 1, d.root + "/") == 0;
    if (holds && (!best || d.root.size() > best->root.size())) best = &d;
  }
  if (!best) return {};
  std::string rest = best->root == "/" ? normal : normal.substr(best->root.size());
  std::string dos = std::string(1, best->letter) + ":";
  for (char c : rest) dos += c == '/' ? '\\' : c;
  // The path was the drive root itself, and a bare "C:" would mean the current directory.
  if (dos.size() == 2) dos += '\\';
  return dos;
}
