/*
 * Runs the extract and test commands on the read-only formats and turns their outcome into message
 * boxes. A command first translates its DOS paths to host paths, then calls the engine, then shows
 * an OtherOutcome; a path that fails to translate ends the command before the engine starts. No
 * state is kept between calls.
 */
#include "kx52/drivers/other_commands.h"

#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/other_archive.h"
#include "platform/dos.h"
#include "platform/user.h"

namespace {

// The outcome's first problems, one a line: a box stays readable for an archive full of refusals.
constexpr size_t kProblemsShown = 12;

// Names the archive by the DOS path the command was given, not the host path. With 15 problems the
// box lists 12 and ends with "(3 more)"; with exactly 12 there is no closing line.
void ShowOutcome(HWND owner, const std::string& archive, const OtherOutcome& outcome, const char* good,
                 const char* bad) {
  std::string text = WithArgument(outcome.succeeded ? good : bad, archive);
  for (size_t i = 0; i < outcome.problems.size() && i < kProblemsShown; ++i) text += "\n" + outcome.problems[i];
  if (outcome.problems.size() > kProblemsShown)
    text += "\n(" + std::to_string(outcome.problems.size() - kProblemsShown) + " more)";
  ShowMessage(owner, text.c_str(), kTextCaption, outcome.succeeded ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}

// A null `directory` means the command has no target, and hostDirectory is then left untouched.
// Either path failing gives the same message, so callers return without a box of their own.
bool HostPaths(HWND owner, const std::string& archive, const std::string* directory, std::string& hostArchive,
               std::string& hostDirectory) {
  if (DosPathToHost(archive, hostArchive) && (!directory || DosPathToHost(*directory, hostDirectory))) return true;
  ShowStringMessage(owner, 3064);
  return false;
}

}  // namespace

bool ExtractOtherMembers(HWND owner, const std::string& archive, const std::string& directory,
                         const std::vector<std::string>& members, bool withPaths, bool announce) {
  std::string hostArchive, hostDirectory;
  if (!HostPaths(owner, archive, &directory, hostArchive, hostDirectory)) return false;
  OtherOutcome outcome = ExtractOtherArchive(hostArchive, hostDirectory, members, withPaths);
  // With `announce` false a clean run is silent, but a failure is still shown.
  if (announce || !outcome.succeeded) ShowOutcome(owner, archive, outcome, kTextOtherExtracted, kTextOtherNotExtracted);
  return outcome.succeeded;
}

bool TestOtherArchiveCommand(HWND owner, const std::string& archive) {
  std::string hostArchive, unused;
  if (!HostPaths(owner, archive, nullptr, hostArchive, unused)) return false;
  OtherOutcome outcome = TestOtherArchive(hostArchive);
  ShowOutcome(owner, archive, outcome, kTextTestPassed, kTextTestFailed);
  return outcome.succeeded;
}

bool RefuseReadOnlyKind(HWND owner, int kind) {
  if (kind != KIND_OTHER) return false;
  ShowMessage(owner, kTextReadOnlyFormat, kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return true;
}
