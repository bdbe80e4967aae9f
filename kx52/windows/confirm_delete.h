// The delete confirmation shared by disk files and archive members, and the answer it leaves for
// the loop that asked.
#pragma once

#include <string>

#include "platform/windef.h"

// The answers of the confirmation dialogs; 0 is Cancel.
enum ConfirmAnswer : int { AnswerYes = 380, AnswerYesToAll = 381, AnswerNo = 382 };

// The last confirmation dialog's answer. AnswerYesToAll lasts to the end of the batch that got it.
extern int confirmationAnswer;

// Shows "Confirm Delete" with the question and what is to go, owned by `owner`. The answer is also
// left in confirmationAnswer; Cancel (0) sets dialogCancelled.
int AskDelete(HWND owner, const std::string& question, const std::string& names);
