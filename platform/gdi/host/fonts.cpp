// Fonts through fontconfig (which file a family is) and FreeType (faces, metrics, glyphs). Glyphs
// are hinted and drawn in one-bit mode, which keeps the hard edges of an early-nineties screen
// while the hinting keeps small sizes readable.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "platform/gdi/host/drawing.h"

namespace kx {
namespace {

// Finds font files with fontconfig and renders their glyphs with FreeType. A family name and style
// go through bestMatch and fileOf to become a path and index; openFace turns these into a
// FreeTypeFace, which fixes its pixel size and metrics once and then renders glyphs on request.
// The faces share one FreeType library handle, made at first use and null if that failed.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Compares without regard to ASCII case. Both ends are passed, so lengths must agree too: "Arial"
// doesn't match "Arial Black".
bool sameName(const char* a, const std::string& b) {
  return std::equal(b.begin(), b.end(), a, a + std::char_traits<char>::length(a), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

class FreeTypeFace final : public HostFace {
 public:
  FreeTypeFace(FT_Face face, int emPixels, int cellPixels) : face_(face) {
    m_.family = face->family_name ? face->family_name : "";
    if (cellPixels > 0 && FT_IS_SCALABLE(face)) {
      // A cell height covers ascender to descender, so the em is scaled by their span in font
      // units: cell 16, 2048 units an em and a span of 2384 give 13.7, so 14. The descender is
      // negative, hence the subtraction.
      double span = double(face->ascender - face->descender);
      emPixels = std::max(1, int(std::lround(cellPixels * face->units_per_EM / span)));
    }
    // The clamped value is stored because FontFace passes it on to its fallbacks and works out the
    // internal leading from it.
    m_.emPixels = std::clamp(emPixels, 1, 400);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(m_.emPixels));
    const FT_Size_Metrics& sm = face->size->metrics;
    // FreeType gives these in 64ths of a pixel; adding 63 rounds up so that no row is cut off: 705
    // becomes 12, not 11.
    m_.ascent = int((sm.ascender + 63) / 64);
    m_.descent = int((-sm.descender + 63) / 64);
    m_.maxAdvance = int((sm.max_advance + 63) / 64);
    m_.fixedWidth = FT_IS_FIXED_WIDTH(face);
    m_.bold = face->style_flags & FT_STYLE_FLAG_BOLD;
    m_.italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
  }
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  const FaceMetrics& metrics() const override { return m_; }
  bool has(uint32_t codepoint) const override { return FT_Get_Char_Index(face_, codepoint) != 0; }

  Glyph glyph(uint32_t codepoint) override {
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(face_, codepoint);
    // Index 0 is the font's missing-glyph box, so a printable character shows '?' instead. Control
    // codes keep index 0.
    if (index == 0 && codepoint >= 0x20) index = FT_Get_Char_Index(face_, '?');
    // The mono target hints for one-bit output and has to go with the mono render mode. If either
    // call fails, the glyph is empty with no advance.
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0)
      return g;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.left = face_->glyph->bitmap_left;
    g.top = face_->glyph->bitmap_top;
    // Rounds to the nearest pixel: 420 / 64 is 6.56, which gives 7.
    g.advance = int((face_->glyph->advance.x + 32) / 64);
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
      // The bitmap sits in the face's glyph slot, which the next load overwrites, so its pixels
      // are copied out. Bits run from the high end: x = 10 is byte 1, mask 0x20.
      const unsigned char* src = bm.buffer + y * bm.pitch;
      for (int x = 0; x < g.width; ++x)
        if (src[x / 8] & (0x80 >> (x % 8))) g.coverage[size_t(y) * g.width + x] = 255;
    }
    return g;
  }

 private:
  FT_Face face_;
  FaceMetrics m_;
};

// fontconfig's best face for a family and style, covering `charset` when one is given.
FcPattern* bestMatch(const std::string& family, bool bold, bool italic, FcCharSet* charset) {
  // The caller must destroy the returned pattern. The two substitution steps have to come before
  // the match, as they add the configured aliases and default values that it compares.
  FcPattern* pat = FcPatternCreate();
  if (!pat) return nullptr;
  if (charset) FcPatternAddCharSet(pat, FC_CHARSET, charset);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  return match;
}

bool fileOf(FcPattern* match, std::string& file, int& index) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch) return false;
  index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // `path` belongs to the pattern, so it is copied before the caller destroys the match.
  file = reinterpret_cast<const char*>(path);
  return true;
}

}  // namespace

bool ModuleDrawing::findFont(const std::string& family, bool bold, bool italic, bool exact,
                             std::string& file, int& index) {
  bool found = false;
  if (FcPattern* match = bestMatch(family, bold, italic, nullptr)) {
    FcChar8* got = nullptr;
    // fontconfig answers with its nearest font even for a family that isn't installed, so only the
    // returned name shows whether the request was met.
    bool same = FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
                sameName(reinterpret_cast<const char*>(got), family);
    if (!exact || same) found = fileOf(match, file, index);
    FcPatternDestroy(match);
  }
  return found;
}

bool ModuleDrawing::findFontCovering(const std::string& family, bool bold, bool italic,
                                     uint32_t codepoint, std::string& file, int& index) {
  bool found = false;
  FcCharSet* wanted = FcCharSetCreate();
  if (!wanted) return false;
  FcCharSetAddChar(wanted, codepoint);
  if (FcPattern* match = bestMatch(family, bold, italic, wanted)) {
    FcCharSet* has = nullptr;
    // The best match still lacks the character when no face has it.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, codepoint))
      found = fileOf(match, file, index);
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(wanted);
  return found;
}

std::vector<std::string> ModuleDrawing::fontFamilies() {
  // The set sorts the names and drops repeats, as a family's regular and bold files both report
  // it.
  std::set<std::string> names;
  if (FcPattern* pattern = FcPatternCreate()) {
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
          names.insert(reinterpret_cast<const char*>(family));
      }
      FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
  }
  return {names.begin(), names.end()};
}

std::unique_ptr<HostFace> ModuleDrawing::openFace(const std::string& file, int index, int emPixels,
                                                  int cellPixels) {
  FT_Face face = nullptr;
  // On success the face passes to FreeTypeFace, whose destructor releases it.
  if (!library() || FT_New_Face(library(), file.c_str(), index, &face) != 0) return nullptr;
  return std::make_unique<FreeTypeFace>(face, emPixels, cellPixels);
}

}  // namespace kx
