// Raw memory routines, text hashes and a few tiny generic helpers.
// They trust their callers: no argument is checked.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

void VCopyMemFromTo(const void* from, void* to, unsigned int n);
void VCopyLongs(const void* from, void* to, unsigned int n);  // n in 32-bit words
void VTinyCopy(const void* from, void* to, unsigned int n);   // n 0..38
void VFillChar(void* p, uint32_t n, unsigned char c);
void VTinyFill(void* p, unsigned int n, uint32_t pattern);     // n 0..32
void VTinyFillMMX(void* p, unsigned int n, uint32_t pattern);  // n 0..32
void VFillLong(uint32_t value, void* p, unsigned int n);       // n in words
void VFillZLong(void* p, unsigned int n);                      // n in words
void VZeroMem(void* p, unsigned int n);
void VZeroMemMMX(void* p, unsigned int n);
void VFFMem(void* p, unsigned int n);
bool VCompareMem(const void* a, const void* b, unsigned int n);
bool VCompLongs(const void* a, const void* b, unsigned int n);  // n in words

// 16-bit rotate-xor hash of n bytes (n >= 1; n == 0 gives 0).
unsigned int GetHashCode(const void* p, unsigned int n);
// 16-bit times-33 hash of a zero-terminated text, characters taken as signed bytes.
int GetStrHashCode(const char* s);

// LIFO scratch arena: VStackFree releases only the most recent block.
void* VStackAlloc(int size);
void VStackFree(void* p);

int32_t _muldiv(int32_t a, int32_t b, int32_t c);
uint64_t GetCPUTick();
void omemcpy8(void* to, const void* from, int n);  // n a positive multiple of 64
float vPow(float x, float y);

// Whether v lies between a and b, in either order. In the header: a log
// filter asks it for every line.
inline bool IsBetween(const int& v, const int& a, const int& b) {
  return b >= a ? (a <= v && v <= b) : (b <= v && v <= a);
}
inline bool IsBetween(const double& v, const double& a, const double& b) {
  return b >= a ? (a <= v && v <= b) : (b <= v && v <= a);
}
bool InRange(const int& v, const int& low, const int& high);
bool InRange(const signed char& v, const signed char& low, const signed char& high);
bool InRange(const char& v, const char& low, const char& high);
void ToggleBool(bool& flag);
AnsiString L(const char* text);
