// The bitmaps the frame loads once at start-up and deletes at its destruction: the toolbar's
// button pictures, the pane lists' row pictures and the drive bar's drive pictures.
#pragma once

#include <string>

#include "platform/windef.h"

// The toolbar table: 40 handles, of which the first 33 hold pictures, in this order.
constexpr int kToolbarBitmapSlots = 40;
constexpr int kToolbarBitmapCount = 33;
constexpr const char* kToolbarBitmapNames[kToolbarBitmapCount] = {
    "new1",     "new2",     "open1",    "open2",    "extract1", "extract2", "cmpress1", "cmpress2", "delete1",
    "delete2",  "slctall1", "slctall2", "mask1",    "mask2",    "print1",   "print2",   "mail1",    "mail2",
    "help1",    "help2",    "clear1",   "clear2",   "trshcan1", "trshcan2", "info1",    "info2",    "virus1",
    "virus2",   "lname_up", "lname_dn", "sname_up", "sname_dn", "mail3"};

// The drive pictures (entry) and the list pictures (the frame's creation); false when one is
// missing (it is reported with string 104 and its name; the others stay loaded).
bool LoadDrivePictures();
bool LoadListPictures();
bool LoadToolbarPictures();
// Deletes what the loads above made.
void DeleteToolbarPictures();
void DeleteListAndDrivePictures();

// A toolbar picture by its place in the table; 0 outside it or when not loaded.
HBITMAP ToolbarBitmap(int index);
// A list or drive picture by resource name (any case), loaded on first use when start-up has not
// loaded the pictures (as in tests of the lists alone); 0 for a name that is none of them.
HBITMAP CachedBitmap(const std::string& name);
