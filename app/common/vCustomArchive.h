// vCustomArchive: the operations on the named entries of one archive file.
// The base does nothing and answers with empty values; vZip carries the
// operations out on a zip file.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/FileSystem.h"

class vCustomArchive : public vObject {
public:
  ~vCustomArchive() override = default;

  // Deletes an existing file of that name first when recreate is set.
  virtual bool Open(const AnsiString& fileName, bool recreate, const AnsiString& /*password*/) {
    if (recreate && FileExists(fileName)) DeleteFile(fileName);
    return true;
  }
  // The number of entries deleted.
  virtual int32_t DeleteEntry(const AnsiString& /*name*/) { return 0; }

  virtual AnsiString ReadText(const AnsiString& /*name*/) { return AnsiString(); }
  virtual int32_t ReadInt(const AnsiString& /*name*/) { return 0; }
  virtual double ReadDouble(const AnsiString& /*name*/) { return 0; }
  // A stream the archive owns, valid until the next operation; null here.
  virtual TMemoryStream* ReadStream(const AnsiString& /*name*/) { return nullptr; }
  virtual bool ReadArray(const AnsiString& /*name*/, vSimpleArray<char>& /*bytes*/) { return true; }
  virtual bool ReadBuffer(const AnsiString& /*name*/, void* /*buffer*/, int32_t /*size*/) { return true; }

  virtual bool WriteText(const AnsiString& /*name*/, const AnsiString& /*text*/) { return true; }
  virtual bool WriteInt(const AnsiString& /*name*/, int32_t /*value*/) { return true; }
  virtual bool WriteDouble(const AnsiString& /*name*/, double /*value*/) { return true; }
  virtual bool WriteArray(const AnsiString& /*name*/, const vSimpleArray<char>& /*bytes*/) { return true; }
  virtual bool WriteStream(const AnsiString& /*name*/, TMemoryStream& /*stream*/) { return true; }
  virtual bool WriteBuffer(const AnsiString& /*name*/, const void* /*buffer*/, int32_t /*size*/) { return true; }
};
