// Integers of 1, 2, 4 or 8 bytes in either byte order, as the package files
// store them ("Intel" order is little-endian, the other big-endian).
#pragma once

#include <cstdint>

// Reads size bytes at p; 1-, 2- and 4-byte values are sign-extended (INT) or
// zero-extended (UINT). Another size gives 0 and reads nothing.
int64_t GetSizedINT(const char* p, int size, bool intelOrder);
uint64_t GetSizedUINT(const char* p, int size, bool intelOrder);
// Writes the low size bytes of value at p. Another size writes nothing.
void PutSizedINT(char* p, int64_t value, int size, bool intelOrder);
void PutSizedUINT(char* p, uint64_t value, int size, bool intelOrder);

// Big-endian: p[0] is the most significant byte.
uint32_t GetNotIntel32(const char* p);
int16_t GetNotIntel16(const char* p);
// Answer the number of bytes written: 4 and 2.
int PutNotIntel32(char* p, uint32_t value);
int PutNotIntel16(char* p, uint16_t value);

// Reverses the order of the n bytes at p in place.
void SwapNumberOrder(char* p, unsigned n);
