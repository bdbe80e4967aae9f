#include "platform/dos.h"

#include "platform/dos/lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Drive letter to host root. Only C: (the whole file system) until the drive table exists.
bool DriveRoot(char letter, std::string& root) {
  if (letter == 'C' || letter == 'c') {
    root = "/";
    return true;
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string KxMatchName(const std::string& dir, const std::string& name) {
  std::string exact = dir == "/" ? "/" + name : dir + "/" + name;
  if (Exists(exact)) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}


bool DosPathToHost(std::string_view dosPath, std::string& hostPath) {
  std::string root;
  std::string_view rest = dosPath;
  std::vector<std::string> parts;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!DriveRoot(rest[0], root)) return false;
    rest.remove_prefix(2);
  } else {
    root = "/";
  }
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!absolute) {
    // Relative to the current directory, which lies on drive C: for now.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    std::string_view c(cwd);
    size_t i = 1;
    while (i < c.size()) {
      size_t j = c.find('/', i);
      if (j == std::string_view::npos) j = c.size();
      if (j > i) parts.emplace_back(c.substr(i, j - i));
      i = j + 1;
    }
  }
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view comp = rest.substr(i, j - i);
    if (comp.empty() || comp == ".") {
    } else if (comp == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.emplace_back(comp);
    }
    i = j + 1;
  }
  std::string path = root;
  for (const std::string& p : parts) {
    std::string name = KxMatchName(path, p);
    if (path.back() != '/') path += '/';
    path += name;
  }
  hostPath = path;
  return true;
}

std::string HostPathToDos(std::string_view hostPath) {
  std::string dos = "C:";
  if (hostPath.empty() || hostPath[0] != '/') dos += '\\';
  for (char ch : hostPath) dos += ch == '/' ? '\\' : ch;
  return dos;
}
