// What GDI asks of the host's font, picture and PDF libraries (fontconfig, FreeType, libpng,
// cairo). They are behind a module of their own (libkxdraw.so, beside the platform library),
// loaded the first time a font, a PNG or a printed document is wanted, so that programs which
// never draw start without them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"

namespace kx {

// A face at one size, as the host library measures it (whole pixels).
struct FaceMetrics {
  std::string family;
  int emPixels = 0;
  int ascent = 0;
  int descent = 0;
  int maxAdvance = 0;
  bool fixedWidth = false;
  bool bold = false;
  bool italic = false;
};

class HostFace {
 public:
  virtual ~HostFace() = default;
  virtual const FaceMetrics& metrics() const = 0;
  virtual bool has(uint32_t codepoint) const = 0;
  // The glyph of a character, '?' in place of one the face lacks; empty when none can be drawn.
  virtual Glyph glyph(uint32_t codepoint) = 0;
};

// A PDF being written. Coordinates are in the units given at creation, from the page's top left.
class PdfDocument {
 public:
  virtual ~PdfDocument() = default;
  virtual bool ok() const = 0;
  virtual void text(double x, double baseline, const std::string& utf8, const std::string& family,
                    bool italic, bool bold, double size, COLORREF colour) = 0;
  virtual void endPage() = 0;
  // Writes the rest of the file; true when all of it was written.
  virtual bool finish() = 0;
};

class HostDrawing {
 public:
  virtual ~HostDrawing() = default;
  // The font file and face index the host gives for a family; false when it has none, or, with
  // `exact`, only a face of another family.
  virtual bool findFont(const std::string& family, bool bold, bool italic, bool exact,
                        std::string& file, int& index) = 0;
  // The face the host gives for a character, as near to `family` and the style as it has: names
  // are shown as they are on disk, whatever script they are in. False when no installed face has it.
  virtual bool findFontCovering(const std::string& family, bool bold, bool italic, uint32_t codepoint,
                                std::string& file, int& index) = 0;
  // Every family installed, each once.
  virtual std::vector<std::string> fontFamilies() = 0;
  // The face `index` of `file` at `emPixels` an em, or, when cellPixels > 0, at the size whose
  // ascent and descent fill that many pixels; null when the file cannot be read.
  virtual std::unique_ptr<HostFace> openFace(const std::string& file, int index, int emPixels,
                                             int cellPixels) = 0;
  // `area` lies inside the surface and is not empty.
  virtual bool encodePng(const Surface& s, RECT area, std::vector<unsigned char>& out) = 0;
  // A PDF at `path`, pages `width` by `height` points, drawn in units of `scale` points with the
  // origin `margin` units in from the top left; check ok().
  virtual std::unique_ptr<PdfDocument> createPdf(const std::string& path, double width, double height,
                                                 double scale, double margin, const std::string& title) = 0;
};

// The module's drawing, loaded on first use; null when it cannot be loaded (said once on stderr).
HostDrawing* hostDrawing();

}  // namespace kx
