// vFileRecord / vFileRec: the record of one folder entry that the folder
// listings fill. The DOS date and time of the entry lives in the 32-bit slot
// of the vNamedObject base (sparePointer), as the lists that sort and compare
// records expect it there.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

class zvar;
struct TSearchRec;

class vFileRecord : public vNamedObject {
public:
  uint32_t size = 0;          // bytes
  uint16_t attributes = 0;    // the entry's attribute bits (0x10 a folder, 0x20 a file...)
  TDateTime modificationTime;  // from the DOS date and time
  TDateTime localWriteTime;    // last write, local time, to the millisecond

  vFileRecord() = default;
  vFileRecord(const vFileRecord&) = default;
  vFileRecord& operator=(const vFileRecord&) = default;
  ~vFileRecord() override = default;

  // Zeroes size, attributes and both times; the name and the stamp stay.
  void Clear() override;
  virtual void SetName(const zvar& text);

  int32_t DosStamp() const { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(sparePointer))); }
  void SetDosStamp(int32_t stamp) { sparePointer = reinterpret_cast<void*>(uintptr_t(uint32_t(stamp))); }
};

class vFileRec : public vFileRecord {
public:
  // The name with only the letters A to Z lowered.
  AnsiString lowerName;

  vFileRec() = default;
  // A copy carries the stamp, the name, the size, the attributes and the
  // lowered name; its two times start at zero.
  vFileRec(const vFileRec& other);
  vFileRec& operator=(const vFileRec&) = delete;
  ~vFileRec() override = default;

  void SetName(const zvar& text) override;
};

// A listing's entry as a record: stamp, name (with its lowered form), size and
// both times. The attribute field is left to the caller: listings differ on it.
void FillFileRec(vFileRec& record, const TSearchRec& entry);
