// FPACK: a package file of named, typed objects, on disk or in memory. It keeps
// the header and the whole catalogue in memory and writes every change through
// at once: bodies go to the file as they are stored, header and catalogue are
// rewritten after each change. Owners build one as a local object for one load
// or save.
//
// Nothing here throws. Failures answer false, -1 or null, set lastError and,
// with a reporter attached, pass it a Russian text that begins with the
// failing operation in brackets.
//
// Last-error codes:
//   0 no error                         4 the value type differs from the stored one
//   1 no such object in the pocket     5 the name is longer than 63 bytes
//   2 the value type has no conversion 6 a size, read or write failure; a damaged file
//   3 the object is read-only          7 the seek to the body failed
//
// Files come from users' disks, so Open checks everything it takes from one
// (offsets, counts, sizes, names) and refuses a damaged file; after a refused
// Open the package stores nothing until the next good Open or CreateNew.
//
// Deleting without compaction changes only the catalogue in memory; that
// change, and any other made to a descriptor in memory, reaches the file with
// the next catalogue write and at the latest when the package is closed:
// destroyed, opened or created anew, or switched to its other file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/data/PackFormat.h"
#include "QolnLib/data/Packer.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

// Receives the package's error texts; the two numbers are always 0.
class TFPErrorReporter {
public:
  virtual ~TFPErrorReporter() = default;
  virtual void Report(const AnsiString& text, int a, int b) = 0;
};

class FPACK : public FOBJECT {
public:
  using HEADER = FPACKHEADER;

  static constexpr const char* kDefaultSignature = "QOLN";
  static constexpr const char* kPocketsInfoName = "__pocketsInfo";
  // Current pocket values that are no pocket of their own.
  static constexpr int32_t kNoPocket = -1;
  static constexpr int32_t kAllPockets = -2;
  // The pocket list holds no more: a longer one could not be read back.
  static constexpr int32_t kMaxPockets = 512;

  // Ends every catalogue write with a flush to disk; on in disk mode.
  uint8_t flushAfterCatalog = 0;
  // The pocket that lookups and additions use: 0 the main pocket.
  int32_t currentPocket = 0;
  TPacker* packer = nullptr;  // not owned; the embedded compressor unless set
  TFPErrorReporter* errorReporter = nullptr;  // not owned
  dFile diskFile;
  mFile memoryFile;
  xFile* activeFile = nullptr;  // diskFile or memoryFile
  // Each item's number is a pocket number, its name the pocket's name.
  FOBJLIST<FOBJECT> pockets;
  TCompressor compressor;
  HEADER header;
  // The descriptors in file order; its size is the catalogue capacity.
  std::vector<ONEOBJECTDESCRIPTOR> catalog;
  // Filled by owners for the memory-image and index-record operations.
  std::unique_ptr<char[]> sequenceText;
  std::unique_ptr<char[]> indexStructureText;
  uint8_t lastError = 0;
  // Catalogue index of the object last read, updated, added or deleted.
  int32_t lastAccessed = -1;
  // Set by changes while trackModifications is on.
  uint8_t modified = 0;
  uint8_t trackModifications = 0;
  // A working name for owners building object names.
  AnsiString scratchName;

  // Disk mode works on diskFile, memory mode on memoryFile.
  explicit FPACK(bool inMemory = false);
  ~FPACK() override;
  FPACK(const FPACK&) = delete;
  FPACK& operator=(const FPACK&) = delete;

  bool IsInMemory() const { return activeFile == &memoryFile; }
  // Switches to the other file, closing the one used so far.
  void UseMemoryFile(bool inMemory);

  // ---- the file ----

  // Binds the package to path (unless doNotAssign: the active file as it is)
  // and reads header and catalogue. A missing or empty file becomes a new
  // package with the signature, "QOLN" when none is given; a given signature
  // must equal the stored one. More than maxObjects objects fail.
  bool Open(const AnsiString& path, const char* signature = nullptr, int maxObjects = 10000,
            bool doNotAssign = false);
  // Writes an empty package of 338 bytes at path; the number is not used.
  bool CreateNew(const AnsiString& path, const char* signature = kDefaultSignature, int unused = 0);
  bool SetName(const AnsiString& path);
  // count descriptors at offset into the catalogue; false when the file does
  // not hold them all.
  bool ReadCatalog(xFile* file, int64_t offset, int count);
  // Writes the first count descriptors at offset, where the file then ends.
  bool WriteCatalog(xFile* file, int64_t offset, int count);
  bool UpdateHeader(xFile* file);
  // Resizes the catalogue to count descriptors, new ones fresh.
  void ReallocObjectsDescr(int count);
  // Writes what is pending, then drops the catalogue and the owners' texts.
  void Free();
  // Writes the catalogue when a change made in memory only is waiting; true
  // when nothing waits or it was written.
  bool CommitCatalog();
  // Marks a change made to a descriptor in memory (through GetObjectRecBy...)
  // so that it is written with the catalogue at the latest on closing.
  void MarkCatalogChanged() { catalogDirty_ = true; }
  bool IsCatalogPending() const { return catalogDirty_; }

  // ---- objects ----

  int Count() const;
  // Stores a new object in the current pocket; a packer name of at most 11
  // bytes packs the body with that method (stored as given when it fails).
  bool AddObject(const AnsiString& name, const void* body, int64_t size, int type, const char* packerName);
  // Replaces the object's body (adds it when absent). An unpacked body whose
  // slot is big enough is rewritten in place; any other is stored anew at the
  // end, keeping its pocket, attribute, address and declared size. Type -1
  // keeps the stored type.
  bool UpdateObject(const AnsiString& name, const void* body, int64_t size, int type, const char* packerName);
  // Reads the unpacked body into destination, which holds length bytes: at
  // least the body's size. checkSumOk, when given, says whether the body
  // matches its stored checksum.
  bool GetObjectA(const AnsiString& name, void* destination, int64_t length, bool* checkSumOk = nullptr);
  // The body into buffer, sized to it.
  bool GetObjBody(const AnsiString& name, TMEM* buffer);
  // The body written to file at its position; true when read and written.
  bool GetObjBody(const AnsiString& name, xFile* file);
  // Lookups see the current pocket only (none for -1, every one for -2) and
  // find deleted objects until compaction.
  int GetNumObjectByName(const AnsiString& name);
  ONEOBJECTDESCRIPTOR* GetObjectRecByName(const AnsiString& name);
  // index -2: the object accessed last. Null outside the catalogue.
  ONEOBJECTDESCRIPTOR* GetObjectRecByNum(int index);
  // CRC16 of at most the first 65535 bytes, as a signed 16-bit number.
  static int64_t GenerateCheckSum(const void* data, int64_t length);
  bool RenameObject(const AnsiString& oldName, const AnsiString& newName);
  // Marks the object deleted in memory; compaction drops it.
  bool DeleteObject(const AnsiString& name);
  // Deletes the current pocket's objects whose names match mask ("*", "?"; an
  // empty mask matches empty names). With doNotCompact: whether any matched;
  // otherwise the compaction's result.
  bool DeleteObjects(const char* mask, bool doNotCompact);
  // Drops deleted objects with their bodies and closes the gaps.
  bool RemoveDeleted();

  // ---- pockets ----

  // Selects a pocket by name, or by number for an empty name; with create a
  // missing one is made (numbered from the name's CRC16 for number -1, moved
  // on to the next free number when that is 0, -1, -2 or in use) and with
  // save the list is stored. Names holding CR or LF are refused.
  bool SetPocket(const char* name, int number = -1, bool create = false, bool save = false);
  bool SavePocketsInfo();
  bool LoadPocketsInfo();
  AnsiString GetPocketsString();

private:
  int FindObject(std::string_view name) const;
  // The object's index, with last error 0, or -1 with last error 1.
  int FindForReading(const AnsiString& name);
  bool PocketMatches(int32_t pocket) const;
  bool AddInPocket(const AnsiString& name, const void* body, int64_t size, int type, const char* packerName,
                   int32_t pocket);
  bool UpdateInPlace(int index, const void* body, int64_t size);
  bool ReAdd(int index, const AnsiString& name, const void* body, int64_t size, int type, const char* packerName);
  // The unpacked body of catalogue entry index into destination, which holds
  // at least its unpacked size (may be null for an empty body).
  bool ReadBody(int index, void* destination, bool* checkSumOk);
  bool LoadBody(int index, TMEM& buffer);
  bool DeleteAt(int index);
  bool ValidateCatalog(int64_t fileSize) const;
  void Report(const char* text) const;
  int32_t FreePocketNumber(int32_t number) const;

  std::vector<uint8_t> catalogBytes_;
  bool catalogDirty_ = false;
  // Set by a refused Open: nothing is stored until the package is bound again.
  bool damaged_ = false;
  // Stored pocket numbers are taken as they are while the list is read back.
  bool loadingPockets_ = false;
};
