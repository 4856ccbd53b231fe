/*
 * Owns one heap block with its length and moves whole files into and out of it. Copying, Assign
 * and LoadFrom size the block through Set, which frees the old one first, so a failed allocation
 * leaves the object empty instead of keeping earlier content.
 */
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "QolnLib/services/Dfile.h"
#include "platform/rtl/FileSystem.h"

TMEM::TMEM(int64_t n) {
  if (n >= 0) Set(n, -1);
}

TMEM::TMEM(const TMEM& src) : spareWord(src.spareWord) {
  if (src.data && Set(src.size)) std::memcpy(data, src.data, size_t(size));
}

TMEM& TMEM::operator=(const TMEM& src) {
  // Without this check Set would free the very block that is about to be copied.
  if (this == &src) return *this;
  spareWord = src.spareWord;
  if (src.data && Set(src.size)) std::memcpy(data, src.data, size_t(size));
  else Set(0);
  return *this;
}

TMEM::TMEM(TMEM&& src) noexcept
    : spareWord(src.spareWord), data(std::exchange(src.data, nullptr)), size(std::exchange(src.size, 0)) {}

TMEM& TMEM::operator=(TMEM&& src) noexcept {
  if (this == &src) return *this;
  delete[] data;
  spareWord = src.spareWord;
  data = std::exchange(src.data, nullptr);
  size = std::exchange(src.size, 0);
  return *this;
}

TMEM::~TMEM() {
  delete[] data;
  data = nullptr;
  size = 0;
}

// A fill of -1 leaves the new bytes uninitialised. A size of 0 or less succeeds with no block.
bool TMEM::Set(int64_t n, int fill) {
  delete[] data;
  data = nullptr;
  size = 0;
  if (n <= 0) return true;
  if (n > INT32_MAX) return false;
  data = new (std::nothrow) char[size_t(n)];
  if (!data) return false;
  size = int32_t(n);
  if (fill != -1) std::memset(data, fill, size_t(n));
  return true;
}

void TMEM::Assign(const AnsiString& text) {
  // size counts the terminating zero too: "abc" gives 4.
  if (Set(int64_t(text.Length()) + 1, 0)) std::memcpy(data, text.data(), size_t(text.Length()));
}

bool TMEM::LoadFrom(xFile* file, bool addZero) {
  if (!file) return false;
  const int64_t n = file->GetSize();
  if (n < 0 || !Set(addZero ? n + 1 : n, 0)) return false;
  // An empty file gives false, though with addZero the block then holds one zero byte.
  return n > 0 && uint64_t(n) <= UINT32_MAX && file->Read(data, unsigned(n), 1) == 1;
}

bool TMEM::LoadFrom(const AnsiString& name, bool addZero) {
  if (!FileExists(name)) return false;
  dFile file;
  if (file.Assign(name) != 0) return false;
  const bool loaded = LoadFrom(&file, addZero);
  file.Close();
  return loaded;
}

bool TMEM::SaveTo(xFile* file) {
  if (!file) return false;
  if (!data || size == 0) return true;
  return file->Write(data, unsigned(size), 1) == 1;
}

bool TMEM::SaveTo(const AnsiString& name) {
  dFile file;
  if (file.Create(name, -1) != 0) return false;
  const bool written = SaveTo(&file);
  // Flush and Close run in statements of their own, so a failed write cannot skip closing the
  // file.
  const bool flushed = file.Flush() == 0;
  const bool closed = file.Close() == 0;
  return written && flushed && closed;
}
