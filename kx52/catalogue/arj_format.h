// ARJ archive headers: reading one header at a time from an archive file, every read checked
// against the file's size and the caller's work block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kx52/catalogue/zip_reader.h"  // ByteSource
#include "platform/windef.h"

constexpr WORD ARJ_HEADER_ID = 60000;  // bytes 60 EA
constexpr size_t ARJ_ID_SIZE = 4;      // header id and basic header size
constexpr size_t ARJ_FIXED_SIZE = 30;  // smallest first header size
constexpr size_t ARJ_CRC_SIZE = 4;

enum ArjFileType : BYTE {
  ARJ_BINARY = 0,
  ARJ_TEXT = 1,
  ARJ_MAIN = 2,  // the archive's main (comment) header
  ARJ_DIRECTORY = 3,
  ARJ_VOLUME_LABEL = 4,
};

constexpr BYTE ARJ_FLAG_GARBLED = 0x01;
constexpr BYTE ARJ_FLAG_VOLUME = 0x04;   // member continues in the next volume
constexpr BYTE ARJ_FLAG_EXTFILE = 0x08;  // member continued from the previous volume
constexpr BYTE ARJ_HOST_UNIX = 2;        // times are Unix timestamps, not DOS date and time

struct ArjHeader {
  BYTE firstSize = 0;
  BYTE hostOs = 0;
  BYTE flags = 0;
  BYTE method = 0;
  BYTE fileType = 0;
  DWORD stamp = 0;  // DOS time (low word) and date (high word), or Unix time
  DWORD compressedSize = 0;
  DWORD originalSize = 0;
  std::string name;     // as stored, up to its terminator
  std::string comment;  // as stored, up to its terminator or the end of the header
  int64_t nameOffset = 0;  // file offset of the name's first byte
  int64_t dataOffset = 0;  // file offset of the packed data
  int64_t nextOffset = 0;  // file offset of the next header
};

enum class ArjRead {
  Header,     // a header was read; nextOffset says where the next one starts
  End,        // the end marker (basic header size 0)
  BadId,      // no header id at the offset
  Damaged,    // a header that does not fit its block, lacks its name's terminator or is too small
  Truncated,  // the header or its data run past the end of the file
};

// Reads the header at offset into header, using block (blockSize bytes) for the basic header.
ArjRead ReadArjHeader(const ByteSource& source, int64_t offset, BYTE* block, size_t blockSize,
                      ArjHeader& header);

struct ArjTime {
  int month, day, year;  // four-digit year
  int hour, minute;
};

// The member's local date and time: DOS fields as stored, or a Unix timestamp turned into local time.
ArjTime ArjHeaderTime(const ArjHeader& header);
