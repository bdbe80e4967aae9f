// The records every part of the program shares: the window table, the archive window words, the
// path settings, the confirmation flags and the global buffers. Plain data; the writers below are
// the only code that changes slots, everything else reads.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/windef.h"

// The longest path the system takes, in characters: a path edit accepts this many, and a longer
// text is refused with a message rather than cut.
constexpr int kPathChars = PATH_MAX - 1;

// Kind of a pane list or of an archive window.
enum ArchiveKind : int {
  KIND_DIRECTORY = 1,
  KIND_ZIP = 2,  // also self-extracting programs that carry a ZIP archive
  KIND_ARJ = 3,
  KIND_OTHER = 4,  // read-only formats (tar family, 7z, rar, cpio, ISO 9660), shown in the ZIP columns
};

constexpr int kMaxWindows = 32;
constexpr int kDriveLetters = 26;

// Control ids of the lists of slot i: archive pane 1000 + i, directory pane 1032 + i.
constexpr int kArchiveListId = 1000;
constexpr int kDirectoryListId = 1032;
constexpr int kSplitterId = 191;
constexpr int kArchiveHeaderId = 1;
constexpr int kDirectoryTitleId = 2;

// Layout of the splitter: 0 means not yet placed.
constexpr int kSplitDefault = 280;
constexpr int kSplitMinimum = 130;
constexpr int kSplitNarrow = 125;

// One archive window's record.
struct WindowSlot {
  WORD inUse;
  WORD selectAllOn;  // 1: the next Select All selects everything; 0: it deselects
  HWND childWindow;
  HWND focusList;  // the pane list that last had the focus
  HWND archiveList;
  HWND directoryList;
  HWND splitterBar;
  HWND archiveHeader;
  HWND directoryTitle;
  WNDPROC archiveListProc;
  // Paths are held whole, each name of `directory` and `archiveFile` spelt as on disk.
  std::string directory;    // directory pane; a drive root reads "C:"
  std::string archivePath;  // lower case, for showing and comparing; empty for an untitled window
  std::string archiveFile;  // the same archive as on disk: what every operation opens
  std::string directoryMask;  // one or more masks separated by ';'
  std::string archiveMask;
  DWORD directoryFileCount;  // rows of the directory pane: more than 16 bits count
  int64_t directoryBytes;  // sum of the file rows' sizes
  WORD splitX;
  // splitX as a share of the client width, in 1/10000, taken at the first layout after the split
  // was set (0 until then): the split follows the window's width at this share.
  WORD splitShare;
  WORD restoreX, restoreY, restoreWidth, restoreHeight;
  // Last directory shown on each drive, indexed by letter - 'A'; empty when none.
  std::array<std::string, kDriveLetters> driveDirectories;
  std::array<WORD, 6> directoryColumns;  // size, date, time
  std::array<WORD, 6> arjColumns;        // length, size, date, time
  std::array<WORD, 6> zipColumns;        // length, size, ratio, date, time
};

extern std::array<WindowSlot, kMaxWindows> WindowTable;

// Archive window words. Each is 64 bits wide so that totals of archives over 4 GiB fit; the
// archive window class reserves kArchiveWindowBytes of extra bytes.
enum ArchiveWindowWord : int {
  WW_KIND = 0,            // ArchiveKind of the archive shown
  WW_INFO = 8,            // handle of the window's ArchiveInfo block, 0 when none
  WW_ARCHIVE_BYTES = 16,  // archive file size at the last catalogue read
  WW_UNPACKED_BYTES = 24,
  WW_MEMBER_COUNT = 32,  // 0 after a failed read
  WW_PACKED_BYTES = 40,
  WW_SLOT = 48,       // index into WindowTable
  WW_ENCRYPTED = 56,  // 1 when the ZIP catalogue holds an encrypted member
};
constexpr int kArchiveWindowBytes = 64;

// The per-window block behind WW_INFO, made by NewArchiveInfo and freed by FreeArchiveInfo.
struct ArchiveInfo {
  std::string archiveName;  // as given when the window was made
  std::string headerText;   // column titles of the archive pane
  std::string headerSecond;
};

// A block holding an empty ArchiveInfo; 0 when there is no memory.
HGLOBAL NewArchiveInfo();
void FreeArchiveInfo(HGLOBAL block);

// Directories and programs, filled from the settings file at start-up; held whole.
struct PathSettings {
  std::string virusProgram;  // "None" when not set
  std::string arcProgram;
  std::string lzhProgram;
  std::string keyboardProgram;  // the DOS launcher beside the program
  std::string iniPath;
  std::string workDirectory;
  std::string tempDirectory;     // program directory + "\KX5TEMP"
  std::string programDirectory;  // no trailing backslash
  std::string targetDirectory;
  std::string sourceDirectory;
  std::string expressArchiveDirectory;
  std::string expressFileDirectory;
};

extern PathSettings Paths;

// Bits of ConfirmFlags.
enum ConfirmBit : uint8_t {
  CONFIRM_COPY = 1 << 0,
  CONFIRM_DELETE = 1 << 1,
  CONFIRM_DEL_DIR = 1 << 2,
  CONFIRM_MOVE = 1 << 3,
  CONFIRM_DRAG_N_DROP = 1 << 4,
  CONFIRM_TARGET_DIR = 1 << 5,
  SAVE_ARCHIVE_NAMES = 1 << 6,
};

extern uint8_t ConfirmFlags;

// At most this many selected rows are taken from a list at a time.
constexpr int kMaxSelection = 1022;

extern std::array<WORD, 1024> SelectionBuffer;
extern std::string CommandLineBuffer;
extern std::string OpenArchiveName;
extern std::string SavedDirectory;
extern WORD managerMode;  // 1 in Manager mode, 0 in Express mode
extern HWND activeChild;  // the active archive window, 0 when none
extern HWND frameWindow;
extern HWND mdiClient;
extern WORD dialogCancelled;  // 1 after a dialog ended by Cancel, 0 after OK

// Fields are held whole.
inline void SetField(std::string& field, std::string_view text) { field.assign(text); }
inline std::string_view FieldText(const std::string& field) { return field; }

// Where the splitter of a window goes at a layout: an unset position (0) becomes 280, one under 130
// becomes 125, and one wider than the client area half the client width.
int LaidOutSplit(int splitX, int clientWidth);

// Sets the split a window's next layout starts from (the user's or a saved one); its share of the
// width is taken again at that layout.
void SetSplit(WindowSlot& slot, int splitX);
// The split of a laid-out window of the given client width: the set split laid out as above at the
// first layout, then the same share of every new width (laid out again by the same rules).
int FollowSplit(WindowSlot& slot, int clientWidth);

// The first free slot's index, or -1 when all 32 are in use.
int FindFreeSlot();

// Frees a slot when its window is destroyed: clears inUse, the archive path, the directory and the
// per-drive directories.
void ReleaseSlot(int index);

// The archive of a slot: its path in lower case and, for operations, its spelling on disk (each
// existing name of `path` in its own case).
void SetSlotArchivePath(WindowSlot& slot, std::string_view path);

// The last directory a window showed on the drive of `directory`; ignored without a drive letter.
void RememberDriveDirectory(WindowSlot& slot, std::string_view directory);
std::string_view DriveDirectory(const WindowSlot& slot, char driveLetter);

// Every record above back to its start state (zero-filled, as allocated at start-up).
void ResetSharedRecords();
