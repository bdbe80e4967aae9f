// PDF documents through cairo.
#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/gdi/host/drawing.h"

namespace kx {
namespace {

// Writes one PDF through a cairo surface and a context that draws on it. The constructor opens the
// path and sets the scale and margin for the text that follows; text() places strings on the
// current page, endPage() emits it, and finish() closes the document. No drawing may follow
// finish().
class CairoPdf final : public PdfDocument {
 public:
  CairoPdf(const std::string& path, double width, double height, double scale, double margin,
           const std::string& title)
      : surface_(cairo_pdf_surface_create(path.c_str(), width, height)), cr_(cairo_create(surface_)) {
    if (!ok()) return;
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    // Scaling comes first, so the margin is in the caller's units: at scale 0.5 and margin 40, x =
    // 10 lands at 25 on the page.
    cairo_scale(cr_, scale, scale);
    cairo_translate(cr_, margin, margin);
  }
  ~CairoPdf() override {
    cairo_destroy(cr_);
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  CairoPdf(const CairoPdf&) = delete;
  CairoPdf& operator=(const CairoPdf&) = delete;

  // A cairo context keeps its first error, and creating one on a failed surface yields a context
  // in error, not null, so this also covers a path that couldn't be opened.
  bool ok() const override { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

  void text(double x, double baseline, const std::string& utf8, const std::string& family, bool italic,
            bool bold, double size, COLORREF c) override {
    cairo_set_source_rgb(cr_, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_select_font_face(cr_, family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, utf8.c_str());
  }

  void endPage() override { cairo_show_page(cr_); }

  bool finish() override {
    cairo_surface_finish(surface_);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace

std::unique_ptr<PdfDocument> ModuleDrawing::createPdf(const std::string& path, double width, double height,
                                                      double scale, double margin, const std::string& title) {
  return std::make_unique<CairoPdf>(path, width, height, scale, margin, title);
}

}  // namespace kx
