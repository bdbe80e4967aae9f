// Reads arbitrary bytes as an ARJ archive into an archive pane and into a listing.
#include <string_view>

#include "kx52/catalogue/arj_reader.h"

namespace {

// A list row is never empty, and no line break inside a member's name splits it.
void CheckRow(std::string_view row) {
  if (row.empty()) __builtin_trap();
  if (!IsCommentRow(row) && RowName(row).find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const ByteSource source = MemorySource({reinterpret_cast<const char*>(bytes), size});
  for (SinkKind kind : {SinkKind::ArchivePane, SinkKind::OutputFile}) {
    CatalogueSink sink;
    sink.kind = kind;
    int rows = 0;
    int64_t members = -1;
    sink.addRow = [&](std::string_view row) { CheckRow(row), ++rows; };
    sink.writeLine = [&](std::string_view line) {
      if (line.empty()) __builtin_trap();
      ++rows;
    };
    sink.setTotals = [&](const CatalogueTotals& totals) {
      if (totals.unpackedBytes < 0 || totals.packedBytes < 0) __builtin_trap();
      members = totals.memberCount;
    };
    const int count = ReadArjCatalogueFrom(source, sink, "*.*");
    if (count < -1 || count > rows) __builtin_trap();
    if (kind == SinkKind::ArchivePane && count >= 0 && members != count) __builtin_trap();
  }
  return 0;
}
