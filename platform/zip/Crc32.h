// The CRC-32 of gzip members and zip entries. Logs are checked as they are
// decompressed, a quarter of a gigabyte a million lines: where the processor
// multiplies without carries, the check folds 64 bytes a step instead of
// zlib's byte tables.
#pragma once

#include <cstddef>
#include <cstdint>

// The check value `crc` (0 to start) carried over n more bytes, as zlib's
// crc32_z gives it.
uint32_t Crc32(uint32_t crc, const void* data, size_t n);

// True when this processor runs Crc32Folded.
bool Crc32CanFold();
// Crc32 by folding with carry-less multiplication; only where Crc32CanFold.
uint32_t Crc32Folded(uint32_t crc, const void* data, size_t n);
