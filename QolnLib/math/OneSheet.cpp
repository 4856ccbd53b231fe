/*
 * Moves a script between memory and its file, scrambling or restoring it on the way unless the
 * file name marks it as plain. LoadSheet restores the bytes and passes them to Set, which keeps
 * its own copy. SaveSheet scrambles a copy, so the source in memory stays readable.
 */
#include "QolnLib/math/OneSheet.h"

#include <cstring>
#include <string>

#include "QolnLib/services/Dfile.h"
#include "platform/rtl/TextCase.h"

namespace {

// The stored form's amounts, one per position, repeating.
constexpr unsigned char kScramble[] = {0x5D, 0x17, 0xA3, 0x3C, 0x81, 0x6E, 0x29};

}  // namespace

void EnCryptSrc(char* bytes, int& length, int direction) {
  if (!bytes || length <= 0) return;
  const int sign = direction < 0 ? -1 : 1;
  for (int i = 0; i < length; ++i) {
    // Arithmetic wraps within a byte, so each move can be undone: 0xF0 moved by 0x5D becomes 0x4D,
    // and moving back gives 0xF0.
    const int amount = kScramble[size_t(i) % sizeof kScramble] * sign;
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) + amount);
  }
}

bool IsPlainSheetName(const AnsiString& fileName) {
  // The match may lie anywhere in the name, so "a.math_src.bak" counts as plain too.
  return FindFolded(fileName.view(), ".math_src") != std::string::npos;
}

void OneSheet::Clear() { source.reset(); }

int OneSheet::Set(const char* text) {
  if (!text) {
    source.reset();
    return 1;
  }
  const size_t n = std::strlen(text);
  auto copy = std::make_unique<char[]>(n + 1);
  std::memcpy(copy.get(), text, n + 1);
  // The old source is freed only here, after the copy, so text may point into it.
  source = std::move(copy);
  return 1;
}

int OneSheet::Set(const AnsiString& newName, const char* text) {
  name = newName;
  return Set(text);
}

int OneSheet::LoadSheet(const AnsiString& fileName) {
  name = fileName;
  source.reset();
  TMEM bytes;
  if (!bytes.LoadFrom(fileName, true)) {
    name = AnsiString();
    return 0;
  }
  // The last byte counted in size is left out, so the terminator Set looks for is not shifted.
  int length = bytes.size - 1;
  if (!IsPlainSheetName(fileName)) EnCryptSrc(bytes.data, length, -1);
  // A zero byte in the file ends the script, as it ends any text.
  return Set(bytes.data);
}

int OneSheet::SaveSheet(const AnsiString& fileName) {
  if (!source) return 0;
  std::string bytes(source.get());
  int length = int(bytes.size());
  if (!IsPlainSheetName(fileName)) EnCryptSrc(bytes.data(), length, 1);
  dFile file;
  if (file.Create(fileName, -1) != 0) return 0;
  const bool written = !bytes.empty() && file.Write(bytes.data(), unsigned(bytes.size()), 1) == 1;
  // A full write is not enough: a failed flush or close also makes the save fail.
  const bool closed = file.Flush() == 0 && file.Close() == 0;
  return written && closed ? 1 : 0;
}
