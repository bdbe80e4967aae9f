// The files by which the program and the DOS launcher hand a run over: `cmndargs`, which holds the
// command while the run goes on, `kx5owner`, which names the launcher running it, and `kx5status`, in
// which the launcher reports how it ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

// The launcher holds an exclusive lock on `cmndargs` for as long as it runs, and the kernel drops
// the lock when the launcher dies, however it dies. A run is pending while `cmndargs` exists and
// is locked, or is younger than `startGrace` (the launcher may not have taken it yet). A
// `cmndargs` that nobody holds after that is left over from a launcher that is gone: it is
// removed, and the run is over.
bool DosRunPending(std::string_view tempDir, std::chrono::milliseconds startGrace = std::chrono::seconds(10));

// The host path of `cmndargs` in the temp directory `tempDir` (a DOS or host path).
std::string CommandFilePath(std::string_view tempDir);

// Which file a `cmndargs` is (device and inode), so that a file written anew is never taken for it.
std::string RunFileIdentity(const struct stat& st);

// The launcher, once it holds `cmndargs` (of identity `identity`) and ends its run on SIGTERM: its
// process id in `kx5owner`, by which the program can stop that run; removed before `cmndargs`.
void WriteRunOwner(std::string_view tempDir, const std::string& identity);
void RemoveRunOwner(std::string_view tempDir);
// The program, to cancel the pending run: a run no launcher has taken yet is withdrawn (`cmndargs`
// removed); the launcher that holds `cmndargs` and named itself its owner gets SIGTERM, ends the
// program's process group and reports the run as stopped. False when the launcher holds
// `cmndargs` but has not named itself yet: ask again.
bool StopDosRun(std::string_view tempDir);

// The launcher, before it removes `cmndargs`: the exit status of the DOS program (its own status
// when the program could not run), written whole or not at all.
void WriteRunStatus(std::string_view tempDir, int status);
// The program, once the run is over: the status the launcher wrote, which is removed; nothing when
// the launcher ended without writing one.
std::optional<int> TakeRunStatus(std::string_view tempDir);
// The program, before it starts a run: no status of an earlier run is left to be taken for it.
void ClearRunStatus(std::string_view tempDir);
