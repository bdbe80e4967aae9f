// The drawing module's side of HostDrawing: one library a file (fonts.cpp, png.cpp, pdf.cpp).
#pragma once

#include "platform/gdi/host_drawing.h"

namespace kx {

// Gathers font lookup, face opening, PNG encoding and PDF creation behind one interface. The class
// has no fields, so its methods share no state through it. What lasts between calls lives in the
// HostFace and PdfDocument objects, which pass to the caller through unique_ptr; a null face means
// the open failed.
class ModuleDrawing final : public HostDrawing {
 public:
  bool findFont(const std::string& family, bool bold, bool italic, bool exact, std::string& file,
                int& index) override;
  bool findFontCovering(const std::string& family, bool bold, bool italic, uint32_t codepoint,
                        std::string& file, int& index) override;
  std::vector<std::string> fontFamilies() override;
  std::unique_ptr<HostFace> openFace(const std::string& file, int index, int emPixels,
                                     int cellPixels) override;
  bool encodePng(const Surface& s, RECT area, std::vector<unsigned char>& out) override;
  std::unique_ptr<PdfDocument> createPdf(const std::string& path, double width, double height,
                                         double scale, double margin, const std::string& title) override;
};

}  // namespace kx
