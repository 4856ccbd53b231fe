/*
 * Reads the FileVersion string from the running program's own version resource and cuts it to the
 * number of parts asked for. Each lookup needs the result of the one before, and a failing one
 * gives an empty string.
 */
#include "QolnLib/controls/VclutilVersion.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "platform/vcl/Application.h"
#include "platform/win32/VersionInfo.h"

AnsiString GetProgramVersion(int parts) {
  const AnsiString exe = Application->ExeName();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
  if (size == 0) return AnsiString();
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(exe.c_str(), handle, size, block.data())) return AnsiString();

  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return AnsiString();
  uint16_t pair[2];
  // The first language and code page pair names the string block: 0x0409 and 0x04B0 give
  // "040904B0".
  std::memcpy(pair, value, sizeof pair);
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\FileVersion", unsigned(pair[0]), unsigned(pair[1]));
  if (!VerQueryValueA(block.data(), path, &value, &length) || length == 0) return AnsiString();

  FOBJLIST<zvar> pieces;
  zvar(static_cast<const char*>(value)).SplitByCharQuoted(pieces, '.', false);
  AnsiString version;
  for (int i = 0; i < pieces.count && i < parts; ++i) {
    if (i) version += ".";
    version += pieces.GetItem(i)->AsAnsiString();
  }
  return version;
}
