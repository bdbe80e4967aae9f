// Starting a program with an argument vector (never a shell), waiting for it, and what became of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

struct Outcome {
  enum Kind { Exited, Signalled, NotStarted, Stopped, WindowClosed } kind = NotStarted;
  int code = 0;  // the exit code, the signal, the errno of a failed start, the launcher's stop signal
};

bool Succeeded(const Outcome& outcome);
// The outcome in words, naming the program `name`.
std::string DescribeOutcome(const Outcome& outcome, const std::string& name);
// The code the launcher ends with for an outcome.
int ExitCodeOf(const Outcome& outcome);
// The outcome as one line for a status file, and back.
std::string EncodeOutcome(const Outcome& outcome);
bool DecodeOutcome(const std::string& text, Outcome& outcome);

struct SpawnSpec {
  std::string file;                      // absolute path of the program
  std::vector<std::string> argv;         // argv[0] onward
  std::vector<std::pair<std::string, std::string>> environment;  // added over the launcher's (see KxChildEnvironment)
  std::string cwd;                       // empty: inherited
  int in = -1, out = -1, err = -1;       // -1: inherited
  bool ownGroup = true;                  // false keeps it in the terminal's foreground group
};

// Starts the program (in a process group of its own unless told otherwise), ended when the
// launcher dies. On failure the
// outcome says why (NotStarted with errno) and -1 is returned.
pid_t Spawn(const SpawnSpec& spec, Outcome& failure);

// Ends the current child's group on SIGTERM, SIGINT and SIGHUP (and kills it if it lingers);
// the signal that arrived is then reported by StopSignal().
void InstallStopHandlers();
int StopSignal();

// Waits for `pid`; a stop of the launcher while waiting ends the child and is reported as Stopped.
Outcome WaitFor(pid_t pid);

// Waits for one key on the terminal (any key; the line discipline is restored afterwards).
void WaitForKey();
