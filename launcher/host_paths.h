// DOS paths in a host program's arguments and list files, rewritten as host paths.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PathRewriter {
  std::string tempDir;                // host directory for the rewritten list copies
  bool scanner = false;               // a scanner run: "X:" is the drive, "DIR\*.*" the directory
  std::vector<std::string> listCopies;  // the copies made, for removal after the run
  std::string error;                  // set when a list file named in the arguments cannot be read
  // Applied to the relative entries of list files, when set (the program's names as the host
  // program must see them).
  std::function<std::string(const std::string&)> fixName;
};

// One DOS path as a host path. Absolute paths (with a drive or a leading '\') go through the drive
// table with the case-blind lookup; relative ones only change their separators, because they may
// name archive members. A trailing separator is kept: it marks a target directory.
std::string HostPath(std::string_view dosPath, bool scanner = false);

// One argument: a plain DOS path, a list file after '@' or '!' (replaced by a private rewritten
// copy), or a path glued to a switch ("-wC:\TEMP\"). Anything else is returned as it is.
std::string RewriteArgument(std::string_view arg, PathRewriter& rewriter);

// Every line of the list file `hostList` rewritten as a host path, in a new file with private
// permissions in the rewriter's temp directory; returns its path, or an empty string on failure.
std::string RewriteListFile(const std::string& hostList, PathRewriter& rewriter);
