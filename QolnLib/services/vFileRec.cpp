/*
 * Fills, copies and resets folder-entry records; FillFileRec sets the name through the virtual
 * SetName, so the lowered name follows it.
 */
#include "QolnLib/services/vFileRec.h"

#include "QolnLib/core/zvar.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/SysUtils.h"

void vFileRecord::Clear() {
  size = 0;
  attributes = 0;
  modificationTime = TDateTime();
  localWriteTime = TDateTime();
}

void vFileRecord::SetName(const zvar& text) { name = text.AsAnsiString(); }

vFileRec::vFileRec(const vFileRec& other) : vFileRecord(other), lowerName(other.lowerName) {
  // The base copy has just brought both times along, so they are reset here.
  modificationTime = TDateTime();
  localWriteTime = TDateTime();
}

void vFileRec::SetName(const zvar& text) {
  vFileRecord::SetName(text);
  // Derived from name, so this must come after the base call that sets it.
  lowerName = LowerCase(name);
}

void FillFileRec(vFileRec& record, const TSearchRec& entry) {
  record.SetDosStamp(entry.Time);
  record.SetName(zvar(entry.Name.view()));
  record.size = uint32_t(uint64_t(entry.Size));
  record.modificationTime = FileDateToDateTime(entry.Time);
  record.localWriteTime = entry.TimeStamp;
}
