// The CRC-32 of gzip members and zip entries. Logs are checked as they are
// decompressed, a quarter of a gigabyte a million lines: where the processor
// multiplies without carries, the check folds 64 or 128 bytes a step
// instead of zlib's byte tables.
#pragma once

#include <cstddef>
#include <cstdint>

// The check value `crc` (0 to start) carried over n more bytes, as zlib's
// crc32_z gives it, the quickest way this processor offers.
uint32_t Crc32(uint32_t crc, const void* data, size_t n);

// The ways, slowest first: zlib's tables; folding 16-byte lanes; folding
// 32-byte lanes (VPCLMULQDQ on 256-bit registers).
enum class Crc32Way { kTables, kFold16, kFold32 };
// The quickest way here; every way before it works too.
Crc32Way Crc32Best();
// Crc32 the given way, which must not be beyond Crc32Best().
uint32_t Crc32By(Crc32Way way, uint32_t crc, const void* data, size_t n);
