/*
 * Serves the version data of the running program as one flat byte block. A caller asks
 * GetFileVersionInfoSizeA for the size, has GetFileVersionInfoA copy the block into its own
 * buffer, then lets VerQueryValueA look values up inside that copy. The first two encode the
 * current resource afresh under the lock, so a SetProgramVersionResource between them can change
 * the size, while VerQueryValueA reads just the caller's block and takes no lock. Encode and
 * VerQueryValueA share one layout and must change together.
 */
#include "platform/win32/VersionInfo.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#ifndef ORVANTA_FILE_VERSION
#define ORVANTA_FILE_VERSION "0.0.0.0"
#endif

namespace {

constexpr char kMagic[4] = {'V', 'S', 'V', 'I'};
constexpr uint16_t kEnglishUs = 0x0409;
constexpr uint16_t kUtf8CodePage = 0xFDE9;

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Made on first use. Callers hold Lock() while they use the reference.
std::optional<VersionResource>& Current() {
  static std::optional<VersionResource> resource = BuiltVersionResource();
  return resource;
}

std::string RealPath(const char* path) {
  char buffer[PATH_MAX];
  return path && realpath(path, buffer) ? std::string(buffer) : std::string();
}

bool IsProgramFile(const char* fileName) {
  const std::string self = RealPath("/proc/self/exe");
  // Both paths are resolved, so a relative path or a link to the program matches too. The empty
  // check is needed because RealPath gives an empty string on failure, and two failures would
  // compare equal.
  return !self.empty() && RealPath(fileName) == self;
}

void Put16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

void PutText(std::string& out, const std::string& text) {
  Put16(out, uint16_t(text.size()));
  out += text;
  out += '\0';
}

// Magic, total size, the translations, then each string's name and value.
std::string Encode(const VersionResource& r) {
  std::string out(kMagic, sizeof kMagic);
  out.append(4, '\0');
  Put16(out, uint16_t(r.translations.size()));
  for (const auto& [language, codePage] : r.translations) {
    Put16(out, language);
    Put16(out, codePage);
  }
  Put16(out, uint16_t(r.strings.size()));
  for (const auto& [name, value] : r.strings) {
    PutText(out, name);
    PutText(out, value);
  }
  const uint32_t size = uint32_t(out.size());
  std::memcpy(out.data() + 4, &size, 4);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

VersionResource BuiltVersionResource() {
  char block[16];
  std::snprintf(block, sizeof block, "%04X%04X", kEnglishUs, kUtf8CodePage);
  VersionResource r;
  r.translations.push_back({kEnglishUs, kUtf8CodePage});
  r.strings.push_back({std::string(block) + "\\FileVersion", ORVANTA_FILE_VERSION});
  return r;
}

std::optional<VersionResource> SetProgramVersionResource(std::optional<VersionResource> resource) {
  std::lock_guard<std::mutex> guard(Lock());
  std::optional<VersionResource> old = std::move(Current());
  Current() = std::move(resource);
  return old;
}

DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle) {
  if (handle) *handle = 0;
  if (!IsProgramFile(fileName)) return 0;
  std::lock_guard<std::mutex> guard(Lock());
  return Current() ? DWORD(Encode(*Current()).size()) : 0;
}

BOOL GetFileVersionInfoA(const char* fileName, DWORD, DWORD size, void* data) {
  if (!data || !IsProgramFile(fileName)) return FALSE;
  std::lock_guard<std::mutex> guard(Lock());
  if (!Current()) return FALSE;
  const std::string block = Encode(*Current());
  // A buffer that is too small gets nothing, not a cut-off block.
  if (size < block.size()) return FALSE;
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  const auto* p = static_cast<const unsigned char*>(block);
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return FALSE;
  uint32_t size = 0;
  std::memcpy(&size, p + 4, 4);
  const unsigned char* end = p + size;
  const unsigned char* at = p + 8;
  const std::string_view path(subBlock);

  const uint16_t pairs = Get16(at);
  at += 2;
  if (SameText(path, "\\VarFileInfo\\Translation")) {
    if (pairs == 0) return FALSE;
    *buffer = const_cast<unsigned char*>(at);
    *length = UINT(pairs) * 4;
    return TRUE;
  }
  at += size_t(pairs) * 4;
  constexpr std::string_view prefix = "\\StringFileInfo\\";
  if (path.size() <= prefix.size() || !SameText(path.substr(0, prefix.size()), prefix)) return FALSE;
  const std::string_view wanted = path.substr(prefix.size());
  const uint16_t count = Get16(at);
  at += 2;
  for (uint16_t i = 0; i < count && at < end; ++i) {
    const uint16_t nameLength = Get16(at);
    const std::string_view name(reinterpret_cast<const char*>(at + 2), nameLength);
    // Steps over the length, the text and its terminating zero, which the stored length leaves
    // out.
    at += 2 + nameLength + 1;
    const uint16_t valueLength = Get16(at);
    const unsigned char* value = at + 2;
    at = value + valueLength + 1;
    // The result points into the caller's block, so it is valid only as long as that block is.
    if (SameText(name, wanted)) {
      *buffer = const_cast<unsigned char*>(value);
      *length = UINT(valueLength) + 1;
      return TRUE;
    }
  }
  return FALSE;
}
