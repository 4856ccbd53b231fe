/*
 * Computes the checksum one byte at a time, using a table built at compile time that holds the
 * outcome of eight bit steps for each low byte.
 */
#include "QolnLib/services/CRC16.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    table[i] = uint16_t(crc);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t CRC16(const unsigned char* data, size_t length) {
  uint16_t crc = 0xFFFF;
  // Null gives the same result as no bytes, whatever the length.
  if (!data) return crc;
  for (size_t i = 0; i < length; ++i) crc = uint16_t((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
  return crc;
}
