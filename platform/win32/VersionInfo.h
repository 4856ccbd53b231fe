// File-version information, as programs read their version resource. The
// running program carries one, made by the build: a single translation (US
// English, the UTF-8 code page) and its "FileVersion" string, the project's
// version. No other file carries one here.
//
// A version block is queried with the usual paths: "\VarFileInfo\Translation"
// gives the language and code page pairs (two 16-bit values each, the
// language first); "\StringFileInfo\<language><code page>\<name>", with the
// pair as eight hexadecimal digits, gives a string (its length counts the
// terminating zero). Paths are compared case-blind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Types.h"

struct VersionResource {
  std::vector<std::pair<uint16_t, uint16_t>> translations;  // language, code page
  // Names below "\StringFileInfo\": the pair's eight digits, "\" and the
  // string's name ("0409FDE9\FileVersion"), with the value.
  std::vector<std::pair<std::string, std::string>> strings;
};

// The resource the build gave the program.
VersionResource BuiltVersionResource();
// Replaces the running program's resource (nothing: the program has none) and
// returns the one it had; for tests.
std::optional<VersionResource> SetProgramVersionResource(std::optional<VersionResource> resource);

// The size of the file's version block; 0 when it has none. handle is set to 0.
DWORD GetFileVersionInfoSizeA(const char* fileName, DWORD* handle);
// Copies the block into data (size bytes, as GetFileVersionInfoSizeA gave).
BOOL GetFileVersionInfoA(const char* fileName, DWORD handle, DWORD size, void* data);
// Points buffer into block at the value subBlock names; FALSE when there is none.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length);
