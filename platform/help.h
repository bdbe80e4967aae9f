// Help: WinHelp shows the topics of a help file in the platform's help window.
//
// A help file is text. Lines starting with '#' are comments; a file reads:
//   TITLE "Kestrix Help"
//   CONTENTS 7000
//   TOPIC 7000 "Contents"
//   KEYWORDS "contents" "index"
//   The text of the topic, as many lines as it takes, up to the next TOPIC line.
// A topic's number is its context number; its keywords are what the search finds.
#pragma once

#include "platform/windef.h"

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// The help window's class and its children, for the automation interface and tests.
#define KXHELP_CLASS "KxHelp"
#define KXHELP_TOPIC_TITLE 101
#define KXHELP_TOPIC_TEXT 102
#define KXHELP_CONTENTS 103
#define KXHELP_SEARCH 104
#define KXHELP_BACK 105

// file: a DOS path; data: a context number, a keyword (HELP_KEY, HELP_PARTIALKEY) or nothing.
BOOL WINAPI WinHelp(HWND owner, LPCSTR file, UINT command, LPARAM data);
