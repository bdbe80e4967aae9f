// Walks the headers of arbitrary bytes as an ARJ archive.
#include <cstring>
#include <vector>

#include "kx52/catalogue/arj_format.h"

namespace {

struct Data {
  const uint8_t* bytes;
  size_t size;
};

size_t ReadData(void* context, DWORD offset, BYTE* buffer, size_t count) {
  const Data& data = *static_cast<const Data*>(context);
  if (offset >= data.size) return 0;
  const size_t n = count < data.size - offset ? count : data.size - offset;
  std::memcpy(buffer, data.bytes + offset, n);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Data data{bytes, size};
  const ArjInput input{ReadData, &data, DWORD(size)};
  std::vector<BYTE> block(5000);
  DWORD at = 0;
  ArjHeader header;
  while (ReadArjHeader(input, at, block.data(), block.size(), header) == ArjRead::Header) {
    if (header.nextOffset <= at || header.nextOffset > size) __builtin_trap();
    ArjHeaderTime(header);
    at = header.nextOffset;
  }
  return 0;
}
