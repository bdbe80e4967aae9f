// Paths beside the program and changes of the current drive and directory.
#pragma once

#include <string>
#include <string_view>

// The full DOS path of a file in the program's directory. When the result would be longer than 260
// characters it ends in "?" instead of the name, so that it names no file.
std::string ProgramFilePath(std::string_view fileName);

// Upper-cases the path in place, selects its drive (when it names one) and changes to its directory;
// a bare drive ("C:") means its root. 0 on success, -1 when the drive cannot be selected or the
// directory cannot be entered.
int ChangeToDirectory(char* path);

// `path` made whole against the directory `base` (a DOS path with its drive): a path with a drive
// stays as it is, one starting with a separator gets base's drive, any other is joined to base.
std::string AbsoluteDosPath(std::string_view path, std::string_view base);

// The program's current drive and directory ("C:\\WORK", a root as "C:\\"); empty when unreadable.
std::string CurrentDirectory();
