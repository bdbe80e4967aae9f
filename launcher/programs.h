// Which program a DOS command names, and where its host file is.
#pragma once

#include <string>
#include <string_view>

// How a program takes a password without it showing in an argument list.
enum class PasswordRoute {
  None,
  ZipEnvironment,  // "-s<password>" becomes a bare "-s"; the password goes to KX_ZIP_PASSWORD
  ArjResponseFile, // "-g<password>" moves with the other arguments into a private response file
};

struct ProgramInfo {
  const char* name;          // the DOS name, lower case, without extension
  bool standIn;              // ours: understands DOS paths and gets the command unchanged
  const char* hostName;      // the host program to use when the program directory has none
  const char* package;       // the Debian package that provides hostName
  PasswordRoute password;
  int infectedExit;          // a scanner's exit code for "infected files found"; 0 for none
  const char* excludeDir;    // a scanner's switch that leaves out a directory (a regular expression)
};

// The entry for a DOS program name (any case, extension ignored); null for a program we do not know.
const ProgramInfo* FindProgramInfo(std::string_view dosName);

struct ResolvedProgram {
  std::string hostPath;          // the file to run
  std::string displayName;       // the DOS name, as the user knows it (for titles and messages)
  const ProgramInfo* info;       // may be null
  bool standIn;                  // runs with the DOS command unchanged
};

// Resolves the DOS program path that starts a command: a file of that name (any case, with or
// without a DOS extension) in the program directory; else the named path itself when it is an
// executable host file; else the host program of that name on PATH. Fails with a message that
// says what is missing and how to get it.
bool ResolveProgram(std::string_view dosProgram, const std::string& programDir, ResolvedProgram& out,
                    std::string& message);

// The directory of the running executable (the program directory of the system).
std::string ProgramDirectory();

// The executable named `name` on PATH, or an empty string.
std::string FindOnPath(const std::string& name);
