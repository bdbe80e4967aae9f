// Fixtures in the LZH format, which no tool on the system writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

// A stored (-lh0-) LZH archive with level-0 headers.
inline void WriteLzh(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& members) {
  // CRC-16 taken bit by bit, lowest bit first, starting from zero.
  auto crc16 = [](const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char ch : data) {
      crc ^= ch;
      for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
  };
  // The low n bytes of v, lowest first: le(0x1234, 2) gives 34 12.
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
  };
  std::string out;
  for (const auto& [name, data] : members) {
    // Stored data has equal packed and original sizes. The header takes 22 bytes plus the name,
    // and its length must fit one byte, so a name can have at most 233 characters.
    std::string h = "-lh0-" + le(uint32_t(data.size()), 4) + le(uint32_t(data.size()), 4) + le(0x5a8c6000, 4) +
                    char(0x20) + char(0) + char(name.size()) + name + le(crc16(data), 2);
    unsigned sum = 0;
    for (unsigned char ch : h) sum += ch;
    // Length and sum leave out these two leading bytes.
    out += char(h.size()) + std::string(1, char(sum & 0xff)) + h + data;
  }
  out += char(0);
  std::ofstream(path, std::ios::binary) << out;
}

}  // namespace kxtest
