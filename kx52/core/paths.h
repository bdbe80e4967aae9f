// Paths beside the program and changes of the current drive and directory.
#pragma once

#include <string>
#include <string_view>

// The program's own DOS path, whole.
std::string ProgramPath();

// The full DOS path of a file in the program's directory, whole however long.
std::string ProgramFilePath(std::string_view fileName);

// Selects the path's drive (when it names one) and changes to its directory; a bare drive ("C:")
// means its root. 0 on success, -1 when the drive cannot be selected or the directory cannot be
// entered.
int ChangeToDirectory(const char* path);
inline int ChangeToDirectory(const std::string& path) { return ChangeToDirectory(path.c_str()); }

// The current directory of a drive (0: the current drive), whole at any length; empty when the
// drive has none.
std::string CurrentDosDirectory(char letter = 0);

// The DOS path of the file `path` names with each existing name spelt as on disk, so that it names
// that file and no other whose name differs only in case; `path` itself when it names none.
std::string ExactDosPath(std::string_view path);

// The share behind the network drive `letter` whole, with the platform's answer (WN_SUCCESS,
// WN_NOT_CONNECTED, WN_NET_ERROR, ...); `remote` is empty unless the answer is WN_SUCCESS.
unsigned DriveConnection(char letter, std::string& remote);

// True when the DOS path names a file (not a directory).
bool IsExistingFile(std::string_view dosPath);
// True when the DOS path names a directory.
bool IsExistingDirectory(std::string_view dosPath);

// The directory part of a name, up to its last backslash (cut off unless `keepSeparator`); a bare
// drive becomes its root; empty when the name has no directory part.
std::string DirectoryPart(std::string_view name, bool keepSeparator);
// Changes to the directory part of the name, when it has one.
void EnterDirectoryOf(std::string_view name, bool keepSeparator);

// `path` made whole against the directory `base` (a DOS path with its drive): a path with a drive
// stays as it is, one starting with a separator gets base's drive, any other is joined to base.
std::string AbsoluteDosPath(std::string_view path, std::string_view base);

