// Registry key paths. There is no registry on this platform: the functions
// exist for their callers and give their failure results.
#pragma once

#include <cstdint>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

using HKEY = uint32_t;  // 0 is the null key
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr uint32_t REG_SZ = 1;

// The last key of the path below root, opened and created as needed; the null
// key for an empty path or any failure (always, here).
HKEY ForceRegPath(const zvar& path, HKEY root);

// Writes the value below HKEY_LOCAL_MACHINE\path. On failure "Inst error" is
// shown (caption "Stop") and the result is 0; 1 when the value was written.
int ForceRegistryValue(const AnsiString& path, const AnsiString& name, const AnsiString& data, uint32_t type);
