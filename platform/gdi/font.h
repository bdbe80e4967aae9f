// Logical fonts matched to host faces, and the glyphs drawn from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"

namespace kx {

struct DeviceContext;
class HostFace;

// A rendered glyph: one byte of coverage a pixel (0 or 255 in the one-bit mode).
struct Glyph {
  int width = 0;
  int height = 0;
  int left = 0;     // from the pen position to the first column
  int top = 0;      // from the baseline up to the first row
  int advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;
};

class FontFace {
 public:
  FontFace(std::string file, int index, int emPixels, int cellPixels, bool fixedPitch);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool ok() const { return face_ != nullptr; }
  const std::string& file() const { return file_; }
  const std::string& family() const { return family_; }
  // The face's own glyph, or, for a character it lacks, one from the face that the host gives
  // for it at the same size; '?' only when no installed face has it.
  const Glyph& glyph(uint32_t codepoint);

  int ascent = 0;
  int descent = 0;
  int height = 0;
  int internalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  bool fixedPitch = false;

 private:
  std::string file_;
  std::string family_;
  std::unique_ptr<HostFace> face_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<std::string, std::unique_ptr<FontFace>> fallbacks_;  // by file and index

  // The face, at this one's size, that draws a character this one lacks; null when none does.
  FontFace* fallbackFor(uint32_t codepoint);
};

// How a face name is read: the fixed table first, then the host's font configuration. Same answer on every run.
std::shared_ptr<FontFace> matchFont(const LOGFONT& lf);
const LOGFONT& stockFontLogFont(int stockIndex);
// The font a context draws with (its selected font or the system font).
FontFace& contextFace(const DeviceContext& dc);
const LOGFONT& contextLogFont(const DeviceContext& dc);

// Decodes one UTF-8 character at text[i], advancing i; bytes that are not UTF-8 are taken as
// Windows-1252 so that no input makes the drawing fail.
uint32_t nextCodepoint(std::string_view text, size_t& i);

}  // namespace kx
