/*
 * Keeps three tables of bitmap handles, each running parallel to a table of resource names, so
 * that a picture is loaded once and then shared. The load functions fill empty places, the lookups
 * return handles that the tables still own, and the delete functions free them and set the places
 * back to 0. A place holding 0 therefore means not loaded, and loading may be repeated.
 */
#include "kx52/core/loaded_pictures.h"

#include <strings.h>

#include <array>
#include <iterator>

#include "kx52/core/messages.h"
#include "kx52/core/records.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr int kCannotLoadBitmap = 104;

constexpr const char* kDriveNames[] = {"harddrive", "floppy", "ramdrive", "cdrom", "netdrv", "netdisabled"};
constexpr const char* kListNames[] = {"ARJFILE",   "ZIPFILE", "WAVEFILE", "AVIFILE",    "TEXTFILE",   "FILE",
                                      "COMMENT",   "EXEFILE", "DIR",      "DOUBLEDOTS", "LBFD",       "LBHD",
                                      "LBCDROM",   "LBRAMDRIVE", "LBNETDRIVE", "LBNETDISABLED"};
constexpr size_t kDriveCount = std::size(kDriveNames);
constexpr size_t kListCount = std::size(kListNames);

std::array<HBITMAP, kToolbarBitmapSlots> toolbar{};
std::array<HBITMAP, kDriveCount> drives{};
std::array<HBITMAP, kListCount> lists{};

// Loads the named pictures not loaded yet; a missing one is reported and the rest still load.
bool LoadAll(const char* const* names, size_t count, HBITMAP* into) {
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    // Pictures already loaded are kept; loading them again would lose the old handle.
    if (into[i]) continue;
    into[i] = LoadBitmap(0, names[i]);
    if (!into[i]) {
      ReportStringError(frameWindow, kCannotLoadBitmap, names[i], MB_OK);
      all = false;
    }
  }
  return all;
}

template <size_t N>
void DeleteAll(std::array<HBITMAP, N>& handles) {
  for (HBITMAP& bitmap : handles)
    if (bitmap) {
      DeleteObject(bitmap);
      // Cleared so that a second delete does nothing and a later load fills the place again.
      bitmap = 0;
    }
}

template <size_t N>
HBITMAP Find(const char* const (&names)[N], std::array<HBITMAP, N>& handles, const std::string& name) {
  // An unknown name and a picture that fails to load both give 0; a failed one is tried again at
  // the next call.
  for (size_t i = 0; i < N; ++i)
    if (strcasecmp(names[i], name.c_str()) == 0) {
      // Without start-up (the lists alone) a picture is loaded when first drawn.
      if (!handles[i]) handles[i] = LoadBitmap(0, names[i]);
      return handles[i];
    }
  return 0;
}

}  // namespace

bool LoadDrivePictures() { return LoadAll(kDriveNames, kDriveCount, drives.data()); }

bool LoadListPictures() { return LoadAll(kListNames, kListCount, lists.data()); }

bool LoadToolbarPictures() { return LoadAll(kToolbarBitmapNames, kToolbarBitmapCount, toolbar.data()); }

void DeleteToolbarPictures() { DeleteAll(toolbar); }

void DeleteListAndDrivePictures() {
  DeleteAll(lists);
  DeleteAll(drives);
}

// Places past the loaded pictures are within range but hold 0.
HBITMAP ToolbarBitmap(int index) { return index >= 0 && index < kToolbarBitmapSlots ? toolbar[index] : 0; }

HBITMAP CachedBitmap(const std::string& name) {
  // List pictures are searched first; the drive table is tried only when they give no handle.
  if (HBITMAP bitmap = Find(kListNames, lists, name)) return bitmap;
  return Find(kDriveNames, drives, name);
}
