/*
 * Keeps the latest engine runs in a bounded deque and shows them in a dialog that can copy one as
 * a shell command. A run is added as "Running" and given a number; finishing it looks that number
 * up and replaces the outcome text. Programs that are not waited for get their final outcome at
 * once. The dialog fills its list once, when it opens, so later outcomes show only when it is
 * opened again.
 */
#include "kx52/windows/command_history.h"

#include <cstring>
#include <utility>

#include "kx52/core/centre_dialog.h"
#include "kx52/core/modal_dialog.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr int IDC_HISTORY_LIST = 401;
constexpr int IDC_HISTORY_COPY = 402;
constexpr int kListExtent = 4000;  // pixels the list scrolls sideways, for long command lines

std::deque<CommandRecord> history;
uint64_t runsStarted = 0;

constexpr char kNotStarted[] = "Not started";

// The order of the tests matters: a cancelled run reads "Cancelled" whatever its status, and a
// negative status is reported before success is looked at. Status 2 without success gives "Failed
// (status 2)".
std::string OutcomeText(const EngineResult& result) {
  if (!result.ran) return kNotStarted;
  if (result.cancelled) return "Cancelled";
  if (result.status < 0) return "Ended without a status";
  if (result.succeeded) return "Succeeded";
  return "Failed (status " + std::to_string(result.status) + ")";
}

bool CopyText(HWND owner, const std::string& text) {
  // The clipboard needs a moveable block, and CF_TEXT ends at a null, hence the extra byte.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
  if (!block) return false;
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  bool placed = SetClipboardData(CF_TEXT, block) != 0;
  CloseClipboard();
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  if (!placed) GlobalFree(block);
  return placed;
}

// The chosen row's terminal command on the clipboard; a beep when no row is chosen or it fails.
void CopyChosen(HWND dialog) {
  LRESULT row = SendDlgItemMessage(dialog, IDC_HISTORY_LIST, LB_GETCURSEL, 0, 0);
  // The row serves directly as an index into history, so the list must keep the order in which
  // FillList added the lines. With no selection the row is negative and nothing is copied.
  bool copied = row >= 0 && static_cast<size_t>(row) < history.size() &&
                CopyText(dialog, history[static_cast<size_t>(row)].terminal);
  if (!copied) MessageBeep(0);
}

void FillList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_HISTORY_LIST);
  for (const CommandRecord& record : history)
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CommandHistoryLine(record).c_str()));
  SendMessage(list, LB_SETHORIZONTALEXTENT, kListExtent, 0);
  // Rows run oldest first, so the last one, selected here, is the newest run.
  if (!history.empty()) SendMessage(list, LB_SETCURSEL, history.size() - 1, 0);
  EnableWindow(GetDlgItem(dialog, IDC_HISTORY_COPY), !history.empty());
}

BOOL CALLBACK COMMANDHISTORYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreDialog(dialog);
      FillList(dialog);
      return TRUE;
    case WM_VKEYTOITEM:
      // -1: the list's own handling of the key; -2: the key is taken.
      if (LOWORD(wParam) != 'C' || GetKeyState(VK_CONTROL) >= 0) return -1;
      CopyChosen(dialog);
      return -2;
    case WM_COMMAND:
      if (wParam == IDC_HISTORY_COPY) {
        CopyChosen(dialog);
        return TRUE;
      }
      return ViewerDialogCommand(dialog, wParam, 0);
    default: return FALSE;
  }
}

}  // namespace

uint64_t StartCommandRecord(std::string engine, std::string line, std::string terminal) {
  // Dropping before adding keeps the deque at the limit: the 201st run pushes out number 1, and
  // finishing number 1 later matches nothing.
  if (history.size() == kCommandHistoryLimit) history.pop_front();
  history.push_back({++runsStarted, std::move(engine), std::move(line), std::move(terminal), "Running"});
  return runsStarted;
}

void FinishCommandRecord(uint64_t number, const EngineResult& result) {
  // Records are found by number, not by position, because dropping the oldest shifts the
  // positions.
  for (CommandRecord& record : history)
    if (record.number == number) record.outcome = OutcomeText(result);
}

void RecordStartedCommand(std::string engine, std::string line, std::string terminal, bool started) {
  StartCommandRecord(std::move(engine), std::move(line), std::move(terminal));
  // The record just added is at the back, so no lookup by number is needed.
  history.back().outcome = started ? "Started" : kNotStarted;
}

const std::deque<CommandRecord>& CommandHistory() { return history; }

std::string CommandHistoryLine(const CommandRecord& record) {
  return "[" + record.outcome + "] " + record.engine + ":" + record.line;
}

std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so the string is closed, an escaped quote added and
  // the string reopened: don't becomes 'don'\''t'. An empty word becomes ''.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void CommandHistoryCommand(HWND frame) { RunModalDialog(frame, "CMDHISTORY", COMMANDHISTORYPROC, 0); }
