/*
 * Fetches a comment's bytes from the place its row records and turns them into display text. The
 * output is cleared first, so it stays empty on failure.
 */
#include "kx52/catalogue/archive_comment.h"

#include <cstdint>

#include "kx52/catalogue/rows.h"
#include "kx52/core/records.h"
#include "platform/dos.h"
#include "platform/kernel.h"

bool ReadArchiveComment(std::string_view archivePath, int kind, std::string_view row, std::string& text) {
  text.clear();
  int64_t offset = 0;
  int length = 0;
  // _llseek takes a signed 32-bit offset, so larger ones are refused before the cast.
  if (row.find(':') == std::string_view::npos || !RowCommentPosition(row, offset, length) || offset < 0 ||
      length < 0 || offset > INT32_MAX)
    return false;
  OFSTRUCT of{};
  HFILE file = OpenFile(std::string(archivePath).c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return false;
  std::string bytes(static_cast<size_t>(length), '\0');
  bool read = _llseek(file, static_cast<LONG>(offset), 0) == offset &&
              _lread(file, bytes.data(), static_cast<UINT>(length)) == static_cast<UINT>(length);
  _lclose(file);
  if (!read) return false;
  // The ARJ range starts at the member name: A.TXT, a zero byte and then hi leaves hi.
  if (kind == KIND_ARJ) {
    size_t zero = bytes.find('\0');
    bytes = zero == std::string::npos ? std::string() : bytes.substr(zero + 1);
  }
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string lines;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A line feed that already follows a carriage return is left alone.
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) lines += '\r';
    lines += bytes[i];
  }
  text = KxOemToUtf8(lines);
  return true;
}
