// The messaging library, loaded at start-up when it is present and freed at exit. The mail
// commands call through the entry points looked up here.
#pragma once

#include "platform/windef.h"

// Results of LoadMapi.
constexpr int kMapiLoaded = 0;
constexpr int kMapiNotPresent = 2;
constexpr int kMapiIncomplete = 4;

// Loads MAPI.DLL and looks up its twelve entry points; kMapiNotPresent when the library cannot be
// found or loaded, kMapiIncomplete (the library freed again) when an entry point is missing.
int LoadMapi();
void UnloadMapi();
bool MapiLoaded();
// The session that Log On (4044) opened, 0 while nobody is logged on; Log Off sets it back to 0.
extern unsigned long MailSession;
// The mail commands a menu offers before anyone logged on: with the library loaded only Log On
// (4044) stays enabled; after any other load result all seven are greyed.
void GreyMailCommands(HMENU menu, int loadResult);
// An entry point by name once loaded; null otherwise.
FARPROC MapiEntry(const char* name);
