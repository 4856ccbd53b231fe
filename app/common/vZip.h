// vZip: the archive operations on a zip file through the zip component.
//
// Reading the protected parser configuration:
//   vZip zip;
//   zip.Open(path, false, GetParserConfigPassword());
//   AnsiString text = zip.ReadText("config.txt");   // empty when unreadable
// Building an archive: Open(path, true, ""), then one WriteArray per entry.
//
// Every write goes to the file at once. Reads report a missing archive or
// entry, a refused name or a wrong password with an empty result (and false);
// writes answer false when the archive could not be written.
#pragma once

#include <cstdint>
#include <memory>

#include "app/common/vCustomArchive.h"
#include "platform/zip/ZipMaster.h"

class vZip : public vCustomArchive {
public:
  // The password that makes Open switch per-entry passwords on.
  static constexpr const char* kEntryPasswordsMarker = "*";

  bool perEntryPasswords = false;
  std::unique_ptr<TZipMaster> component;

  vZip();
  ~vZip() override;
  vZip(const vZip&) = delete;
  vZip& operator=(const vZip&) = delete;

  bool Open(const AnsiString& fileName, bool recreate, const AnsiString& password) override;
  int32_t DeleteEntry(const AnsiString& name) override;

  AnsiString ReadText(const AnsiString& name) override;
  // 0 when the entry is missing or shorter than the value.
  int32_t ReadInt(const AnsiString& name) override;
  double ReadDouble(const AnsiString& name) override;
  // The component's stream holding the entry's bytes; emptied when the entry
  // could not be extracted.
  TMemoryStream* ReadStream(const AnsiString& name) override;
  bool ReadArray(const AnsiString& name, vSimpleArray<char>& bytes) override;
  // Copies min(size, entry length) bytes.
  bool ReadBuffer(const AnsiString& name, void* buffer, int32_t size) override;

  bool WriteText(const AnsiString& name, const AnsiString& text) override;
  bool WriteInt(const AnsiString& name, int32_t value) override;
  bool WriteDouble(const AnsiString& name, double value) override;
  bool WriteArray(const AnsiString& name, const vSimpleArray<char>& bytes) override;
  // The stream's whole content, from the caller's memory.
  bool WriteStream(const AnsiString& name, TMemoryStream& stream) override;
  bool WriteBuffer(const AnsiString& name, const void* buffer, int32_t size) override;

  // The password of one entry in per-entry mode: ten decimal digits that
  // depend on the entry name alone.
  static AnsiString GetEntryPassword(const AnsiString& entryName);

private:
  void UseEntryPassword(const AnsiString& name);
  // Extracts into the component's stream; false when nothing was extracted.
  bool Extract(const AnsiString& name);
  bool Add(const AnsiString& name, const void* data, size_t size);
};

// The current local time as a DOS date and time; 0 outside 1980 to 2099.
uint32_t DosNow();
