// Message boxes of the program, by text or by string number, and texts of the string table. Every
// box has the caption "Kestrix", is task-modal and shows the exclamation mark unless told otherwise.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

// A text of the string table, cut to maxChars characters; false when there is none.
bool LoadStringText(int stringId, std::string& text, int maxChars);

// A numbered message with its one argument put where its %s (or %d) stands; "Cannot load string."
// when the table has no such text.
std::string StringMessage(int stringId, std::string_view argument);

// `format` (one of the unnumbered texts) with `argument` where its first %s stands.
std::string WithArgument(const char* format, std::string_view argument);

// Shows a box with a normal pointer, the busy pointer coming back afterwards. The button pressed.
int ShowMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// A string of the table (at most 128 characters) with the OK button.
int ShowStringMessage(HWND owner, int stringId);
// A string of the table (0 for none, at most 200 characters) followed by a blank and `extra` when
// both fit; 0 when the string cannot be loaded.
int ReportStringError(HWND owner, int stringId, LPCSTR extra, UINT flags);
// A box owned by the active archive window, or by the MDI client when there is none.
int ShowNotice(LPCSTR text);
// What a text too long to hold is, named by the box that refuses it.
enum class LongText { Path, Mask, CommandLine, Parameters, Count };
// A text longer than the system takes is refused, never cut to fit: true, after a box saying what
// was too long and how long it is, when the host form of `dosPath` (or, unmapped, the path itself)
// or `text` holds more than kPathChars characters.
bool RefuseOverlongPath(HWND owner, std::string_view dosPath);
bool RefuseOverlongText(HWND owner, std::string_view text, LongText what);
// The system-modal out-of-memory box, with the system's own caption.
int ShowOutOfMemory();
