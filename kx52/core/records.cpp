/*
 * Holds the shared records and the small functions that change them. FindFreeSlot only finds a
 * slot, so its caller must set inUse to claim it; ReleaseSlot gives it back. The splitter
 * functions keep a position and a share of the width together: SetSplit drops the share and
 * FollowSplit takes it anew. ArchiveInfo objects are built and destroyed in place inside global
 * memory, so NewArchiveInfo and FreeArchiveInfo belong together.
 */
#include "kx52/core/records.h"

#include <cctype>
#include <new>

#include "kx52/core/letter_case.h"
#include "kx52/core/paths.h"
#include "platform/kernel.h"

std::array<WindowSlot, kMaxWindows> WindowTable;
PathSettings Paths;
uint8_t ConfirmFlags;
std::array<WORD, 1024> SelectionBuffer;
std::string CommandLineBuffer;
std::string OpenArchiveName;
std::string SavedDirectory;
WORD managerMode;
HWND activeChild;
HWND frameWindow;
HWND mdiClient;
WORD dialogCancelled;

// The width test comes last, so a narrow window wins over the minimum: 0 becomes 280, and in a
// client area 200 wide it ends at 100.
int LaidOutSplit(int splitX, int clientWidth) {
  if (splitX == 0) splitX = kSplitDefault;
  if (splitX < kSplitMinimum) splitX = kSplitNarrow;
  if (splitX > clientWidth) splitX = clientWidth / 2;
  return splitX;
}

constexpr int kShareUnits = 10000;

void SetSplit(WindowSlot& slot, int splitX) {
  slot.splitX = static_cast<WORD>(splitX);
  slot.splitShare = 0;
}

int FollowSplit(WindowSlot& slot, int clientWidth) {
  // No share can be taken at zero width, which would divide by zero.
  if (clientWidth <= 0) return slot.splitX;
  if (slot.splitShare == 0) {
    int split = LaidOutSplit(slot.splitX, clientWidth);
    // 280 of 800 is stored as 3500; at a width of 1000 this gives 350. The lower bound of 1 keeps
    // 0 free to mean not taken.
    slot.splitShare = static_cast<WORD>(std::clamp(split * kShareUnits / clientWidth, 1, kShareUnits));
    return split;
  }
  int share = std::max(1, (slot.splitShare * clientWidth + kShareUnits / 2) / kShareUnits);
  return LaidOutSplit(share, clientWidth);
}

int FindFreeSlot() {
  for (int i = 0; i < kMaxWindows; ++i)
    if (WindowTable[i].inUse == 0) return i;
  return -1;
}

void ReleaseSlot(int index) {
  if (index < 0 || index >= kMaxWindows) return;
  WindowSlot& slot = WindowTable[index];
  slot.inUse = 0;
  slot.archivePath.clear();
  slot.archiveFile.clear();
  slot.directory.clear();
  for (std::string& directory : slot.driveDirectories) directory.clear();
}

void SetSlotArchivePath(WindowSlot& slot, std::string_view path) {
  slot.archiveFile = ExactDosPath(path);
  slot.archivePath = LowerCase(path);
}

namespace {

int DriveIndex(char letter) {
  int up = std::toupper(static_cast<unsigned char>(letter));
  return up >= 'A' && up <= 'Z' ? up - 'A' : -1;
}

}  // namespace

void RememberDriveDirectory(WindowSlot& slot, std::string_view directory) {
  if (directory.size() < 2 || directory[1] != ':') return;
  int drive = DriveIndex(directory[0]);
  if (drive < 0) return;
  slot.driveDirectories[drive] = directory;
}

std::string_view DriveDirectory(const WindowSlot& slot, char driveLetter) {
  int drive = DriveIndex(driveLetter);
  if (drive < 0) return {};
  return FieldText(slot.driveDirectories[drive]);
}

HGLOBAL NewArchiveInfo() {
  // Fixed: the strings inside point into the block.
  HGLOBAL block = GlobalAlloc(GPTR, sizeof(ArchiveInfo));
  if (void* memory = block ? GlobalLock(block) : nullptr) {
    new (memory) ArchiveInfo();
    GlobalUnlock(block);
  }
  return block;
}

void FreeArchiveInfo(HGLOBAL block) {
  if (!block) return;
  if (auto* info = static_cast<ArchiveInfo*>(GlobalLock(block))) {
    // Freeing the block alone would leak the memory the strings own.
    info->~ArchiveInfo();
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

void ResetSharedRecords() {
  WindowTable = {};
  Paths = {};
  ConfirmFlags = 0;
  SelectionBuffer = {};
  CommandLineBuffer.clear();
  OpenArchiveName.clear();
  SavedDirectory.clear();
  managerMode = 0;
  activeChild = 0;
  frameWindow = 0;
  mdiClient = 0;
  dialogCancelled = 0;
}
