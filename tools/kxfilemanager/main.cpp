// kxfilemanager [DIRECTORY]
//   lists DIRECTORY (the current one by default) with the WINFILE.INI [Addons] extensions loaded.
// kxfilemanager --extension LIBRARY --item N [--] [FILE...]
//   windowless: LIBRARY handles its menu item N with FILE... selected (the desktop's file managers
//   call this from their actions).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kxfilemanager/host.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "Usage: kxfilemanager [DIRECTORY]\n"
               "       kxfilemanager --extension LIBRARY --item N [--] [FILE...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string library;
  int item = 0;
  std::vector<std::string> rest;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (options && a == "--") options = false;
    else if (options && a == "--extension" && i + 1 < argc) library = argv[++i];
    else if (options && a == "--item" && i + 1 < argc) {
      char* end = nullptr;
      item = int(std::strtol(argv[++i], &end, 10));
      if (!*argv[i] || *end || item < FMMENU_FIRST || item > FMMENU_LAST) return Usage();
    } else if (options && a.size() > 1 && a[0] == '-') return Usage();
    else rest.push_back(a);
  }
  if (!library.empty()) {
    if (!item) return Usage();
    return kxfm::RunWindowless(library, item, rest);
  }
  if (item || rest.size() > 1) return Usage();
  return kxfm::RunHost(rest.empty() ? "." : rest[0]);
}
