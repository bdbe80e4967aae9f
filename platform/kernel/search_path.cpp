/*
 * Builds an ordered list of host directories and takes the first one holding a regular file that
 * matches the name, so the order of the pushes is the search priority; the caller's string is left
 * alone when nothing matches.
 */
#include "platform/kernel/search_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/lookup.h"
#include "platform/kernel.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool KxSearchFile(const std::string& name, std::string& host) {
  std::vector<std::string> dirs;
  std::string here;
  if (DosPathToHost(".", here)) dirs.push_back(here);
  dirs.push_back(KxProgramDirectory());
  dirs.push_back(KxSettingsDirectory());
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t i = 0;
    while (i <= list.size()) {
      size_t colon = list.find(':', i);
      if (colon == std::string::npos) colon = list.size();
      // An empty PATH entry adds nothing: in "/a::/b" the second colon sits at i, so only "/a" and
      // "/b" are pushed.
      if (colon > i) dirs.push_back(list.substr(i, colon - i));
      i = colon + 1;
    }
  }
  for (const std::string& dir : dirs) {
    std::string candidate = (dir == "/" ? "" : dir) + "/" + KxMatchName(dir, name);
    if (IsFile(candidate)) {
      host = candidate;
      return true;
    }
  }
  return false;
}
