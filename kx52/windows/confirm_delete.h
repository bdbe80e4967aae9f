// The confirmations shared by disk files and archive members (delete, directory delete, overwrite),
// and the answer each leaves for the loop that asked.
#pragma once

#include <string>

#include "platform/windef.h"

// The answers of the confirmation dialogs; 0 is Cancel.
enum ConfirmAnswer : int { AnswerYes = 380, AnswerYesToAll = 381, AnswerNo = 382 };

// The last confirmation dialog's answer. AnswerYesToAll lasts to the end of the batch that got it.
extern int confirmationAnswer;

// Each shows its dialog owned by `owner` and returns the answer, also left in confirmationAnswer;
// Cancel (0) sets dialogCancelled.
// "Confirm Delete" with the question and what is to go.
int AskDelete(HWND owner, const std::string& question, const std::string& names);
// "Confirm Directory Delete" with the question and the directory.
int AskDirectoryDelete(HWND owner, const std::string& question, const std::string& directory);
// "Confirm Overwrite": the existing file and the one that would replace it (DOS paths), each with
// its last-write date and time.
int AskOverwrite(HWND owner, const std::string& existing, const std::string& replacement);
// "Confirm Mouse Action": the dragged names, "Move To:" or "Copy To:", and the target. Yes (or
// Enter), No, or Cancel (0).
int AskMouseAction(HWND owner, bool move, const std::string& names, const std::string& target);
