// The ZIP catalogue reader: finds the end record, follows it to the central directory and hands
// every member to a sink as rows. Self-extracting programs (a stub of any size before the archive),
// ZIP64 archives and members written with data descriptors are read; nothing is decompressed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "kx52/catalogue/rows.h"
#include "platform/windef.h"

// Random access to an archive's bytes. `read` fills exactly `length` bytes from `offset` or fails;
// the reader checks every offset against `size` before it asks.
struct ByteSource {
  int64_t size = 0;
  std::function<bool(int64_t offset, void* buffer, size_t length)> read;
};

ByteSource MemorySource(std::string_view bytes);
// An open file descriptor; its size is taken when the source is made.
ByteSource FileSource(int fd);
// An open file of the platform (offsets below 2 GiB).
ByteSource PlatformFileSource(HFILE file);

enum class ZipLayoutStatus { Found, NotZip, Spanned, Damaged };

// Where the parts of an archive lie, as file offsets.
struct ZipLayout {
  int64_t prefix = 0;  // bytes before the archive proper (a self-extracting stub)
  int64_t centralOffset = 0;
  int64_t centralSize = 0;
  int64_t entries = 0;  // as the end record gives it (16 bits unless ZIP64)
  bool zip64 = false;
  int64_t commentOffset = 0;  // the archive comment
  int commentLength = 0;      // as stored, up to 65535
};

// Finds the end record (searching back over a comment of up to 65535 bytes), the ZIP64 record when
// there is one, and checks that the central directory lies where they say.
ZipLayoutStatus LocateZipCatalogue(const ByteSource& source, ZipLayout& layout);

// The offset of the first local header when the source holds a ZIP archive whose central
// directory leads to one; -1 otherwise. `spanned` is set for a volume of a spanned or split archive.
int64_t FindZipStartIn(const ByteSource& source, bool& spanned);

// FindZipStartIn on an open file: 1, with the file positioned on the first local header, or 0.
int FindZipStart(HFILE file, bool& spanned);
// The start test on a DOS path: true when the file (a ZIP or a self-extracting program) holds a ZIP.
bool FileHoldsZip(std::string_view dosPath);

// Reads the catalogue of an archive into a sink; only members the mask accepts reach it.
// `archivePath` names the archive in messages.
// Returns 1 on success, -1 on a failure reported through the sink.
int ReadZipCatalogueFrom(const ByteSource& source, std::string_view archivePath, const CatalogueSink& sink,
                         std::string_view mask);

// Opens a DOS path and reads its catalogue. Returns 0 for an empty path, -1 without a message when
// the file does not exist, otherwise as ReadZipCatalogueFrom.
int ReadZipCatalogueFile(std::string_view archivePath, const CatalogueSink& sink, std::string_view mask);
