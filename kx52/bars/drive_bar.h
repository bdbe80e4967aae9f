// The drive bar: one picture button per drive, the active window's drive marked; a click moves
// the active window's directory pane to that drive. Also the classification of drives.
#pragma once

#include <string>

#include "platform/windef.h"

struct WindowSlot;

constexpr char kDriveButtonClass[] = "kxbutton";
// Button k (0 for the first drive found) has control id 100 + k; the command of drive letter L is
// L + 35 (A gives 100, Z gives 125).
constexpr int kFirstDriveButtonId = 100;
constexpr int kDriveCommandOffset = 35;
constexpr WPARAM CMD_FIRST_DRIVE = 100;
constexpr WPARAM CMD_LAST_DRIVE = 126;
constexpr WPARAM CMD_NEXT_DRIVE = 403;
// Where a button is first made and how far apart the buttons stand.
constexpr int kDriveButtonPitch = 45;
constexpr int kDriveButtonWidth = 40;
constexpr int kDriveButtonHeight = 42;

// Picture kinds of a drive button (its word 4).
enum DrivePicture : int {
  kPictureFloppy = 0,
  kPictureHardDisk = 1,
  kPictureNetwork = 2,
  kPictureCdRom = 3,
  kPictureRamDrive = 4,
  kPictureNetworkDown = 5,
};

// The class of drive number 0 (A) to 25: the system's drive type with CD-ROM (5) and RAM drives
// (6), asked with the critical-error boxes off; -1 above 25.
int DriveClass(int drive);
// The picture a drive's button shows: a network drive whose share does not answer (within the
// platform's time limit) is shown as unavailable; a RAM drive only when its label says so.
DrivePicture DrivePictureKind(char letter);
// The resource name of a picture kind.
const char* DrivePictureName(int kind);

LRESULT CALLBACK DRIVEBARWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KXBUTTONWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool RegisterDriveButtonClass(HINSTANCE instance);

// The button of a drive letter (any case) on the drive bar; 0 when the bar has none for it.
HWND DriveButtonOf(HWND drivebar, char letter);
// The drive letter of a drive button, upper case; 0 for any other window.
char DriveButtonLetter(HWND window);
// The directory a drop on a drive button goes to: the one the source window remembers for that
// drive, else the drive's current directory; empty when the drive is not mapped.
std::string DriveDropDirectory(const WindowSlot& source, char letter);
