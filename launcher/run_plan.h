// From the text of `cmndargs` to what is started: file, arguments, environment, directory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "launcher/command_line.h"

struct RunPlan {
  std::string program;                  // host file to run
  std::string displayName;              // the DOS name of the program, for messages
  std::vector<std::string> args;        // arguments after the program
  std::vector<std::pair<std::string, std::string>> environment;  // set for the child only
  std::string cwd;                      // empty: the launcher's own
  std::string title;                    // the command as the user may see it: no password
  std::vector<std::string> tempFiles;   // removed when the run is over
  std::vector<std::string> notes;       // what was changed in the command, for the log
  // -T: the copy of the member in the temp directory that the program opens after the run. It is
  // removed before the run, so that a failed extraction cannot leave an old copy to be opened.
  std::string openedCopy;
  // Where the program writes a scratch file that it removes itself unless it is killed, and how
  // the file's name begins (arj: ARJTEMP.$nn in its work directory, else beside the archive).
  std::string scratchDir, scratchPrefix;
};

// Builds the plan for the command `commandText`. Fails with a message when there is no command,
// its program cannot be found or a list file it names cannot be prepared.
bool BuildRunPlan(std::string_view commandText, const LaunchOptions& options, const std::string& programDir,
                  const std::string& hostTempDir, RunPlan& plan, std::string& message);

// The plan's scratch files now there: regular files of this user, by path.
std::vector<std::string> ScratchFiles(const RunPlan& plan);
// Removes the scratch files that are there now but not in `before`: what a program killed in its
// run left behind.
void RemoveNewScratchFiles(const RunPlan& plan, const std::vector<std::string>& before);
