/*
 * Loads MAPI.DLL on an all-or-nothing basis and keeps its entry points in a table that runs
 * parallel to kEntryNames. The library handle is set last, so once it is nonzero every entry is
 * filled. Before a load, after a failed one and after UnloadMapi the entries are null, and
 * MapiEntry then returns null for any name.
 */
#include "kx52/integration/mapi_library.h"

#include <array>
#include <cstring>

#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr const char* kEntryNames[] = {"MAPILogon",       "MAPILogoff",    "MAPISendMail",  "MAPISendDocuments",
                                       "MAPIFindNext",    "MAPIReadMail",  "MAPISaveMail",  "MAPIDeleteMail",
                                       "MAPIFreeBuffer",  "MAPIAddress",   "MAPIDetails",   "MAPIResolveName"};
constexpr size_t kEntryCount = sizeof kEntryNames / sizeof kEntryNames[0];
constexpr UINT kMailCommands[] = {kMailLogOff, kMailSend, kMailFindFirst, kMailFindNext, kMailRead, kMailDelete};
// LoadLibrary's results below this are failures.
constexpr HINSTANCE kFirstLibraryHandle = 32;

HINSTANCE library = 0;
std::array<FARPROC, kEntryCount> entries{};

}  // namespace

int LoadMapi() {
  if (library) return kMapiLoaded;
  OFSTRUCT found{};
  // OF_EXIST only tests for the file and closes it again, so no handle is left to close here.
  if (OpenFile("MAPI.DLL", &found, OF_EXIST | OF_SEARCH) == HFILE_ERROR) return kMapiNotPresent;
  HINSTANCE loaded = LoadLibrary("MAPI.DLL");
  if (loaded < kFirstLibraryHandle) return kMapiNotPresent;
  for (size_t i = 0; i < kEntryCount; ++i) {
    entries[i] = GetProcAddress(loaded, kEntryNames[i]);
    if (!entries[i]) {
      // Entries found before the missing one point into the library about to be freed, so the
      // whole table is cleared.
      entries.fill(nullptr);
      FreeLibrary(loaded);
      return kMapiIncomplete;
    }
  }
  library = loaded;
  return kMapiLoaded;
}

void UnloadMapi() {
  if (!library) return;
  FreeLibrary(library);
  library = 0;
  entries.fill(nullptr);
}

LHANDLE MailSession = 0;

bool MapiLoaded() { return library != 0; }

void GreyMailCommands(HMENU menu, int loadResult) {
  if (!menu) return;
  if (loadResult != kMapiLoaded) EnableMenuItem(menu, kMailLogOn, MF_GRAYED);
  for (UINT command : kMailCommands) EnableMenuItem(menu, command, MF_GRAYED);
}

FARPROC MapiEntry(const char* name) {
  for (size_t i = 0; i < kEntryCount; ++i)
    if (std::strcmp(kEntryNames[i], name) == 0) return entries[i];
  return nullptr;
}
