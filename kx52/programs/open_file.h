// Opening a file by what it is: archives in archive windows, programs started, documents with their
// associated program. The Open command and the activation of a pane row share this.
#pragma once

#include <string>
#include <string_view>

#include "platform/windef.h"

enum class FileKind {
  ZipArchive,    // *.ZIP
  ArjArchive,    // *.ARJ
  ArjVolume,     // an extension of A and a digit: .A01, .A02, ...
  OtherArchive,  // a read-only format: *.TAR, *.TAR.GZ, *.7Z, *.RAR, *.CPIO, *.ISO, ...
  ZipProgram,    // *.EXE holding a ZIP (a self-extracting program)
  Program,       // any other *.EXE
  OtherProgram,  // *.COM, *.BAT, *.PIF
  Document,      // anything else
};

// The kind of a file by its name; an EXE is opened to look for a ZIP.
FileKind KindOfFile(std::string_view path);

// Opens an archive of kind KIND_ZIP or KIND_ARJ in a new archive window with the masks "*.*".
// The window, or 0 when none was made.
HWND OpenArchiveInNewWindow(std::string_view path, int kind);

// False, after telling the user, when the named archive does not exist: a name given to open an
// archive does not make an empty window (new archives are named through New Archive).
bool ArchiveFileExists(HWND owner, std::string_view path);

// What the Open command does with the chosen file: a name without an extension gets ".EXE"; ZIP
// programs and archives open in new windows (a missing archive is reported), other programs are started, anything else is opened
// with its associated program.
void OpenChosenFile(HWND owner, std::string path);
