// Feeds arbitrary bytes to the ZIP catalogue reader through every kind of sink, and to the start test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kx52/catalogue/zip_reader.h"

// One input drives both entry points: a full listing for three sink kinds, then the search for the
// archive's start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ByteSource source = MemorySource(bytes);
  size_t delivered = 0;
  for (SinkKind kind : {SinkKind::ArchivePane, SinkKind::DialogList, SinkKind::OutputFile}) {
    CatalogueSink sink;
    sink.kind = kind;
    // The three text callbacks share one lambda that only adds up lengths, so no row is kept.
    sink.addRow = [&](std::string_view row) { delivered += row.size(); };
    sink.insertFirstRow = sink.addRow;
    sink.writeLine = sink.addRow;
    sink.setTotals = [&](const CatalogueTotals& t) { delivered += static_cast<size_t>(t.memberCount); };
    ReadZipCatalogueFrom(source, "fuzz.zip", sink, kind == SinkKind::DialogList ? "*.txt" : "*.*");
  }
  bool spanned = false;
  delivered += static_cast<size_t>(FindZipStartIn(source, spanned) + 1);
  // Using the sum here keeps the callbacks' work observable to the optimizer.
  return delivered == SIZE_MAX ? 1 : 0;
}
