#include "QolnLib/services/vFileRec.h"

#include "QolnLib/core/zvar.h"
#include "platform/rtl/SysUtils.h"

void vFileRecord::Clear() {
  size = 0;
  attributes = 0;
  modificationTime = TDateTime();
  localWriteTime = TDateTime();
}

void vFileRecord::SetName(const zvar& text) { name = text.AsAnsiString(); }

vFileRec::vFileRec(const vFileRec& other) : vFileRecord(other), lowerName(other.lowerName) {
  modificationTime = TDateTime();
  localWriteTime = TDateTime();
}

void vFileRec::SetName(const zvar& text) {
  vFileRecord::SetName(text);
  lowerName = LowerCase(name);
}
