// DOS services: drives, DOS paths over host paths, directories, files and attributes.
//
// Drive letters name host directories through the drive table: section [Drives] of PLATFORM.INI in
// the settings directory, one "letter=host directory" a line (C=/); section [Drive Types] may give a
// letter's class (removable, fixed, remote, cdrom, ramdisk), which otherwise comes from the mount
// holding its directory. Without [Drives] the table is C: for the root of the file system plus, from
// D: on, the removable media, CD-ROMs, network shares and RAM file systems that are mounted (from
// /proc/self/mounts, or the file KX_MOUNTS names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windef.h"

// ---- Paths --------------------------------------------------------------------------------------
// Turns a DOS path (drive letter, '\' or '/', '.' and '..') into the host path it names, looking up
// each existing component without regard to case. A component that does not exist keeps the case it
// was given, so a new file is created under the name as typed. A path without a drive is on the
// current drive, a relative one from that drive's current directory. Returns false for a path that
// leaves its drive's root, names a drive that is not mapped or has a component over 255 bytes.
bool DosPathToHost(std::string_view dosPath, std::string& hostPath);

// The DOS spelling of a host path, for what the program shows: the drive whose root holds it (the
// deepest one), then the rest with backslashes, each name in its own case. Empty when no drive holds it.
std::string HostPathToDos(std::string_view hostPath);

// ---- Drives -------------------------------------------------------------------------------------
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

struct KxDrive {
  char letter;        // 'A' to 'Z'
  std::string root;   // host directory
  UINT type;          // DRIVE_REMOVABLE ... DRIVE_RAMDISK
  std::string remote; // the share of a network drive, as the mount table names it
};

// The drives in letter order. All callers share one table; see KxDriveTableGeneration.
std::vector<KxDrive> KxDrives();
// A number that changes whenever the drive table does (a drive added, removed or reclassified), so a
// window can tell that the drive rows it shows are out of date.
unsigned KxDriveTableGeneration();
// The class of drive number `drive` (0 = A): its type as above, CD-ROM and RAM drives included, so
// no probe of the hardware is needed; DRIVE_UNKNOWN for a letter without a drive, DRIVE_NO_ROOT_DIR for
// one whose directory is missing. A network share is asked under a time limit (a second at most), so
// one that does not answer never hangs the caller: it stays DRIVE_REMOTE, and WNetGetConnection and
// KxDiskSpace report it as down.
UINT GetDriveType(int drive);
// The volume label of a drive (1 = A), "" when it has none. A RAM file system without a label of its
// own is labelled "RAMDISK".
std::string KxVolumeLabel(unsigned drive);
// Free and total bytes of a drive (1 = A); false when it cannot be asked.
bool KxDiskSpace(unsigned drive, uint64_t& freeBytes, uint64_t& totalBytes);
// Bytes that new files can take in the directory a DOS path names: asked of the file system that
// holds that directory (a drive's root may lie on another), or of its nearest existing parent when
// it is yet to be made. A read-only file system has none. False when the path names no drive.
bool KxDirectoryFreeSpace(std::string_view dosDirectory, uint64_t& freeBytes);

struct _diskfree_t {
  unsigned total_clusters;
  unsigned avail_clusters;
  unsigned sectors_per_cluster;
  unsigned bytes_per_sector;
};
// Free space of drive (0 = current, 1 = A) as 512-byte sectors in clusters. The cluster counts are
// held down so that clusters x sectors x bytes still fits 32 bits: a disk with more free space than that
// reports the most a 32-bit product can show, never a wrapped small number. 0 or a DOS error code.
unsigned _dos_getdiskfree(unsigned drive, _diskfree_t* space);

// The network share behind a drive ("X:"). WN_SUCCESS, WN_NOT_CONNECTED for a drive that is not a
// network drive, WN_NET_ERROR when the share does not answer, WN_MORE_DATA when the buffer is short.
#define WN_SUCCESS 0x0000
#define WN_NOT_SUPPORTED 0x0001
#define WN_NET_ERROR 0x0002
#define WN_MORE_DATA 0x0003
#define WN_BAD_POINTER 0x0004
#define WN_BAD_VALUE 0x0005
#define WN_NOT_CONNECTED 0x0030
#define WN_BAD_LOCALNAME 0x0033
UINT WNetGetConnection(LPCSTR localName, LPSTR remoteName, UINT* size);

// ---- Current drive and directory ----------------------------------------------------------------
// Drives are numbered from 1 = A. Each drive keeps its own current directory.
int _getdrive();
// 0, or -1 when the drive is not mapped or its directory cannot be entered (a network share that
// does not answer within the time limit of GetDriveType cannot).
int _chdrive(int drive);
// "C:\WORK" for drive 0 (the current one) or 1 = A ...; null when the drive is not mapped or the
// buffer is too small.
char* _getdcwd(int drive, char* buffer, int size);
char* _getcwd(char* buffer, int size);
// Changes the current directory of the path's drive (the current drive when it names none); the
// current drive stays. 0 or -1.
int _chdir(const char* path);

// ---- Directories and files ----------------------------------------------------------------------
// Each returns 0, or -1 with errno set.
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
// Renames or moves within one drive; a target that exists is refused (EEXIST), so no file is lost.
int _rename(const char* oldPath, const char* newPath);
// Removes a directory and everything in it; a file or a symbolic link is removed itself. Links met
// inside are removed as links, never entered, their targets untouched. A directory on another file
// system than the tree's top stops the removal there with EXDEV (what was removed before stays
// removed). A drive's root is refused (EACCES).
int KxRemoveTree(const char* path);
// Gives `to` the permission bits (rwx for user, group and others; set-id bits are never copied) and
// the access and modification times of `from`. A symbolic link on either side is refused (ELOOP).
int KxCopyFileFacts(const char* from, const char* to);

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// Attributes: read-only from the permission bits; hidden from a leading dot or the stored attribute;
// archive and system from an extended attribute where the file system keeps one (a file without one
// reads as archived). Setting never fails for want of extended attributes: what can be kept is kept;
// it refuses a symbolic link (5) rather than change the link's target.
// 0 or a DOS error code (2 file not found, 3 path not found, 5 access denied).
unsigned _dos_getfileattr(const char* path, unsigned* attributes);
unsigned _dos_setfileattr(const char* path, unsigned attributes);

// DOS dates and times (local time): date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
void KxUnixToDosTime(int64_t unixTime, WORD* date, WORD* time);
int64_t KxDosToUnixTime(WORD date, WORD time);
// Last-write date and time of an open file. 0 or a DOS error code (6 invalid handle).
unsigned _dos_getftime(HFILE file, unsigned* date, unsigned* time);
unsigned _dos_setftime(HFILE file, unsigned date, unsigned time);

// ---- Find first and next ------------------------------------------------------------------------
// Normal files are always found; hidden, system and directory entries only when the attribute mask
// asks for them; _A_VOLID alone finds the volume label. "*" and "?" match without regard to case and
// "*.*" matches every name. Names are the host's own, long and in their own case. A symbolic link is
// found with its target's attributes, size and time (a dangling one as a plain empty file) and says
// that it is a link: services that change or remove files act on such an entry as a link.
struct _find_t {
  unsigned search;  // the search in progress
  char attrib;
  unsigned wr_time;
  unsigned wr_date;
  long size;
  char name[256];
  bool link;             // the entry is a symbolic link
  unsigned long device;  // the file system holding the entry itself (a link's own, not its target's)
};
// 0, or a DOS error code: 2 no file found, 3 path not found, 18 no more files.
unsigned _dos_findfirst(const char* pattern, unsigned attributes, _find_t* found);
unsigned _dos_findnext(_find_t* found);
// Ends a search before its last entry (a search that ran to its end needs none).
void _dos_findclose(_find_t* found);
// The one entry `name` of DOS directory `directory` ("" for the current one), the name taken as it
// is: "*", "?" and ":" are characters of the name, never a pattern or a drive. The exact spelling is
// found first, else one that differs only in case. Leaves no search open. 0, 2 or 3 as find first.
unsigned KxFindName(const char* directory, const char* name, unsigned attributes, _find_t* found);

// Whether a name matches a DOS wildcard pattern, without regard to case.
bool KxWildcardMatch(std::string_view pattern, std::string_view name);

// ---- Directory listings ---------------------------------------------------------------------------

// The entries a list box shows for a directory listing (LB_DIR, DlgDirList) of `pattern` (a DOS path
// whose last component may hold wildcards): files by name, directories as "[NAME]" ("[..]" for the
// parent), drives as "[-c-]" with the letter in lower case, in that order within each kind as found.
// With DDL_EXCLUSIVE only the kinds asked for are listed. False when the directory cannot be read.
bool KxDirectoryListing(std::string_view pattern, UINT flags, std::vector<std::string>& entries);

// ---- Text -----------------------------------------------------------------------------------------
// Code page 437 to the program's text (UTF-8) and back; a character without a place in code page 437
// becomes '?'. UTF-8 can be up to three times longer than the OEM text, so the conversions take the
// size of the target: at most `size` bytes are written, zero included, never a character cut in half.
// The source and target may be the same buffer. Return the length written.
int OemToAnsi(LPCSTR oem, LPSTR ansi, int size);
int AnsiToOem(LPCSTR ansi, LPSTR oem, int size);
std::string KxOemToUtf8(std::string_view oem);
std::string KxUtf8ToOem(std::string_view utf8);
// Control characters (below 0x20, and DEL) in a name from outside would split a row, a line or a
// log entry, or drive a terminal; wherever such a name is shown, each one becomes '_'. Inline, so
// that programs without this library (the self-extractor) show names by the same rule.
inline bool KxIsControlChar(unsigned char c) { return c < 0x20 || c == 0x7F; }
inline std::string KxPrintable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (KxIsControlChar(static_cast<unsigned char>(c))) c = '_';
  return out;
}
