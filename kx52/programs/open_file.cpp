/*
 * Sorts a path into a FileKind and acts on it. KindOfFile goes by the name and looks into the file
 * just for "*.EXE". OpenChosenFile completes the name, classifies it, makes sure a plain archive
 * exists, then opens an archive window, launches the program or calls on the associated one.
 */
#include "kx52/programs/open_file.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "kx52/catalogue/zip_reader.h"
#include "kx52/core/file_mask.h"
#include "kx52/core/messages.h"
#include "kx52/core/paths.h"
#include "kx52/core/records.h"
#include "kx52/core/texts.h"
#include "kx52/drivers/other_archive.h"
#include "kx52/programs/launch.h"
#include "kx52/programs/open_with_association.h"
#include "kx52/windows/archive_window.h"
#include "platform/user.h"

namespace {

// The extension comes with its dot, so index 1 is the letter: ".A01" and ".a1" pass, ".ARJ" fails
// at 'R'. Characters after the first digit are not looked at.
bool IsArjVolumeExtension(std::string_view extension) {
  return extension.size() >= 3 && std::toupper(static_cast<unsigned char>(extension[1])) == 'A' &&
         std::isdigit(static_cast<unsigned char>(extension[2]));
}

}  // namespace

FileKind KindOfFile(std::string_view path) {
  if (MatchFileMask(path, "*.ZIP")) return FileKind::ZipArchive;
  if (MatchFileMask(path, "*.ARJ")) return FileKind::ArjArchive;
  if (IsOtherArchiveName(path)) return FileKind::OtherArchive;
  if (MatchFileMask(path, "*.EXE")) return FileHoldsZip(path) ? FileKind::ZipProgram : FileKind::Program;
  if (MatchFileMask(path, "*.COM") || MatchFileMask(path, "*.BAT") || MatchFileMask(path, "*.PIF"))
    return FileKind::OtherProgram;
  FileNameParts parts = SplitFileName(path);
  if (!parts.name.empty() && IsArjVolumeExtension(parts.extension)) return FileKind::ArjVolume;
  return FileKind::Document;
}

HWND OpenArchiveInNewWindow(std::string_view path, int kind) {
  // OpenArchiveWindow empties the path buffer it is given when it succeeds, so it gets a writable
  // copy.
  std::string name(path);
  HWND window = OpenArchiveWindowWithDefaults(name.data(), kind, "*.*", "*.*");
  return window == kNoArchiveWindow ? HWND(0) : window;
}

bool ArchiveFileExists(HWND owner, std::string_view path) {
  if (IsExistingFile(path)) return true;
  // The size of the format counts its terminator, which leaves room for the whole path and the
  // closing null.
  std::vector<char> text(path.size() + sizeof kTextArchiveMissing);
  std::snprintf(text.data(), text.size(), kTextArchiveMissing, std::string(path).c_str());
  ShowMessage(owner, text.data(), kTextCaption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void OpenChosenFile(HWND owner, std::string path) {
  if (path.empty()) return;
  // This comes before the classification, so "TOOL" is judged as "TOOL.EXE" and may still turn out
  // to hold a ZIP.
  if (SplitFileName(path).extension.empty()) path += ".EXE";
  const FileKind kind = KindOfFile(path);
  if ((kind == FileKind::ZipArchive || kind == FileKind::ArjArchive || kind == FileKind::OtherArchive) &&
      !ArchiveFileExists(owner, path))
    return;
  switch (kind) {
    case FileKind::ZipArchive:
    case FileKind::ZipProgram: OpenArchiveInNewWindow(path, KIND_ZIP); break;
    case FileKind::ArjArchive: OpenArchiveInNewWindow(path, KIND_ARJ); break;
    case FileKind::OtherArchive: OpenArchiveInNewWindow(path, KIND_OTHER); break;
    case FileKind::Program:
    case FileKind::OtherProgram: LaunchProgram(owner, path); break;
    case FileKind::ArjVolume:
    case FileKind::Document: OpenWithAssociation(owner, SW_SHOWNORMAL, path); break;
  }
}
