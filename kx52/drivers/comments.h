// The archive's title comment (Edit > Comment > Title) and the comments of selected members, both
// typed by the user at the engine's own prompt.
#pragma once

#include "platform/windef.h"

void CommentTitle(HWND frame);
void CommentMembers(HWND frame);
