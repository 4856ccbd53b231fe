/*
 * ForceRegPath gives the null key whatever the path, so ForceRegistryValue shows its message and
 * returns 0 without storing the data.
 */
#include "QolnLib/services/Registry.h"

#include "QolnLib/services/MessageBoxes.h"

HKEY ForceRegPath(const zvar& path, HKEY root) {
  (void)path;
  (void)root;
  return 0;
}

int ForceRegistryValue(const AnsiString& path, const AnsiString& name, const AnsiString& data, uint32_t type) {
  (void)name;
  (void)data;
  (void)type;
  if (ForceRegPath(zvar(path), HKEY_LOCAL_MACHINE) == 0) {
    StopMessage("Inst error", "Stop");
    return 0;
  }
  return 1;
}
