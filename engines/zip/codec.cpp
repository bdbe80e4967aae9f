/*
 * Wraps two deflate libraries behind one set of calls. Whole buffers go through libdeflate, whose
 * compressors and decompressor are kept per thread and reused; pieces and streams go through zlib,
 * with a state set up for each piece or each inflater. Everything here is raw deflate, without
 * zlib or gzip framing, so integrity rests on the separate CRC.
 */
#include "engines/zip/codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "engines/zip/error.h"

namespace kxzip {
namespace {

// One compressor per level and thread: allocating them costs more than small members do.
libdeflate_compressor* Compressor(int level) {
  // Indexed by level, so slot 0 stays unused; the destructor frees the compressors when their
  // thread ends.
  struct Cache {
    libdeflate_compressor* c[13] = {};
    ~Cache() {
      for (auto* p : c)
        if (p) libdeflate_free_compressor(p);
    }
  };
  thread_local Cache cache;
  level = std::clamp(level, 1, 12);
  if (!cache.c[level]) cache.c[level] = libdeflate_alloc_compressor(level);
  if (!cache.c[level]) throw ZipError("out of memory for the compressor");
  return cache.c[level];
}

libdeflate_decompressor* Decompressor() {
  struct Holder {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Holder() {
      if (d) libdeflate_free_decompressor(d);
    }
  };
  // Allocated on the thread's first call; if that fails, the null stays and later calls on this
  // thread throw too.
  thread_local Holder holder;
  if (!holder.d) throw ZipError("out of memory for the decompressor");
  return holder.d;
}

constexpr int kFirstSearchingLevel = 10;

int ZlibLevel(int level) { return std::clamp(level <= 6 ? level : level - 3, 1, 9); }

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  return libdeflate_crc32(crc, data, size);
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t sizeB) {
  return uint32_t(crc32_combine64(crcA, crcB, z_off64_t(sizeB)));
}

size_t CompressorMemory(int level) {
  return level >= kFirstSearchingLevel ? size_t(9) << 20 : size_t(1) << 20;
}

bool DeflateWhole(std::string_view data, int level, std::string& out) {
  libdeflate_compressor* c = Compressor(level);
  if (data.empty()) return false;
  // The room offered equals the input size, so a result that would be larger does not fit and the
  // compressor returns 0. On false, `out` holds nothing of use.
  out.resize(data.size());
  size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
  if (n == 0 || n >= data.size()) return false;
  out.resize(n);
  return true;
}

void DeflatePiece(std::string_view dictionary, std::string_view data, int level, bool last,
                  std::string& out) {
  z_stream z{};
  // Negative window bits select raw deflate with a 32 KiB window.
  if (deflateInit2(&z, ZlibLevel(level), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw ZipError("out of memory for the compressor");
  // Only the last 32 KiB can be referred back to: of 40000 bytes the first 7232 are dropped.
  if (dictionary.size() > 32768) dictionary = dictionary.substr(dictionary.size() - 32768);
  if (!dictionary.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         uInt(dictionary.size()));
  out.resize(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  // A sync flush ends on a byte boundary without a final block, so the next piece can be appended
  // directly; Z_FINISH writes the final block.
  int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  size_t produced = out.size() - z.avail_out;
  deflateEnd(&z);
  if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) throw ZipError("the compressor failed");
  out.resize(produced);
}

bool InflateWhole(std::string_view in, void* out, size_t size) {
  size_t actual = 0;
  libdeflate_result r = libdeflate_deflate_decompress(Decompressor(), in.data(), in.size(), out,
                                                      size, &actual);
  // Because `actual` is passed, libdeflate reports success even for short output, so the size is
  // compared here.
  return r == LIBDEFLATE_SUCCESS && actual == size;
}

struct StreamInflater::State {
  z_stream z{};
  std::vector<uint8_t> out = std::vector<uint8_t>(1 << 18);
};

StreamInflater::StreamInflater() : state_(std::make_unique<State>()) {
  if (inflateInit2(&state_->z, -15) != Z_OK) throw ZipError("out of memory for the decompressor");
}

StreamInflater::~StreamInflater() { inflateEnd(&state_->z); }

// The sink gets a pointer into a buffer that the next round overwrites, so it must use or copy the
// bytes at once. An output of 300000 bytes arrives as 262144 and then the rest, at the least.
// Input cut short is no error here: it shows only in finished() staying false.
bool StreamInflater::Feed(const void* in, size_t size,
                          const std::function<void(const uint8_t*, size_t)>& sink) {
  z_stream& z = state_->z;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(in));
  z.avail_in = uInt(size);
  // Output may still be pending when the input is used up, so go on while the buffer fills.
  do {
    z.next_out = state_->out.data();
    z.avail_out = uInt(state_->out.size());
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t produced = state_->out.size() - z.avail_out;
    if (produced) sink(state_->out.data(), produced);
    if (rc == Z_STREAM_END) {
      finished_ = true;
    } else if (rc == Z_BUF_ERROR && produced == 0) {
      // No progress was possible without more input, which the next call may bring.
      break;
    } else if (rc != Z_OK) {
      return false;
    }
  } while (!finished_ && (z.avail_in > 0 || z.avail_out == 0));
  return true;
}

}  // namespace kxzip
