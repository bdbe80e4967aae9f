// Deflate and inflate: libdeflate for whole buffers, zlib where data come in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kxzip {

uint32_t Crc32(uint32_t crc, const void* data, size_t size);
// The CRC of A followed by B, from the CRCs of both and B's length.
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t sizeB);

// Compression levels 1 (fastest) to 12 (smallest); 6 is the usual.
constexpr int kLevelFastest = 1;
constexpr int kLevelFast = 3;
constexpr int kLevelNormal = 6;
constexpr int kLevelMaximum = 12;

// About the memory one thread's compressor for `level` holds (the levels from 10 up search for the
// best parse, and their tables are more than ten times larger).
size_t CompressorMemory(int level);

// Raw deflate of a whole buffer, ending with a final block. Returns false when the result would
// not be smaller than the input, empty input included (the caller stores it then).
bool DeflateWhole(std::string_view data, int level, std::string& out);

// Raw deflate of one piece of a longer stream: `dictionary` is the data just before it (up to
// 32 KiB), `last` ends the stream. Pieces compressed independently concatenate into one stream.
void DeflatePiece(std::string_view dictionary, std::string_view data, int level, bool last,
                  std::string& out);

// Inflates a whole raw deflate stream whose uncompressed size is known exactly. False when the
// data are damaged or do not give exactly `size` bytes.
bool InflateWhole(std::string_view in, void* out, size_t size);

// Inflates a raw deflate stream fed in pieces.
class StreamInflater {
 public:
  StreamInflater();
  ~StreamInflater();
  StreamInflater(const StreamInflater&) = delete;
  StreamInflater& operator=(const StreamInflater&) = delete;

  // Feeds compressed bytes; `sink` receives what they give. Returns false on damaged data.
  bool Feed(const void* in, size_t size, const std::function<void(const uint8_t*, size_t)>& sink);
  bool finished() const { return finished_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool finished_ = false;
};

}  // namespace kxzip
