// The messaging library, loaded at start-up when it is present and freed at exit. The mail
// commands call through the entry points looked up here.
#pragma once

#include "mapi/simple_mapi.h"
#include "platform/windef.h"

// The Mail menu's commands.
constexpr UINT kMailLogOn = 4044, kMailLogOff = 4045, kMailSend = 4047, kMailFindFirst = 4050, kMailFindNext = 4051,
               kMailRead = 4052, kMailDelete = 4053;

// Results of LoadMapi.
constexpr int kMapiLoaded = 0;
constexpr int kMapiNotPresent = 2;
constexpr int kMapiIncomplete = 4;

// Loads MAPI.DLL and looks up its twelve entry points; kMapiNotPresent when the library cannot be
// found or loaded, kMapiIncomplete (the library freed again) when an entry point is missing.
int LoadMapi();
void UnloadMapi();
bool MapiLoaded();
// The session that Log On (4044) opened, kept whole; 0 while nobody is logged on, which is also
// what the toolbar's Mail button reads as the logged-on flag.
extern LHANDLE MailSession;
// The mail commands a menu offers before anyone logged on: with the library loaded only Log On
// (4044) stays enabled; after any other load result all seven are greyed.
void GreyMailCommands(HMENU menu, int loadResult);
// An entry point by name once loaded; null otherwise.
FARPROC MapiEntry(const char* name);
// The same with its signature (one of the Mapi...Proc types).
template <typename Proc>
Proc MapiEntryOf(const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(MapiEntry(name)));
}
