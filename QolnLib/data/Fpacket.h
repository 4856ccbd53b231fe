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
#include "QolnLib/core/zvar.h"
#include "QolnLib/data/PackFormat.h"
#include "QolnLib/data/Packer.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/vTypes.h"
#include "platform/rtl/AnsiString.h"

class TRangeHolder;

// Receives the package's error texts; the two numbers are always 0.
class TFPErrorReporter {
public:
  virtual ~TFPErrorReporter() = default;
  virtual void Report(const AnsiString& text, int a, int b) = 0;
};

// Receives the catalogue entries that FPACK::FillCatalog passes on.
class TFPCataloger {
public:
  virtual ~TFPCataloger() = default;
  virtual void Add(ONEOBJECTDESCRIPTOR* descriptor) = 0;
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

  // ---- typed values (FpacketValues.cpp) ----

  // The object's value as text by its value type. A caller's format is used
  // when it takes the type's values (one number, or the three of a date or a
  // time); any other falls back to the default. An untyped body of 1, 2, 4 or
  // 8 bytes is typed INT8, INT16, INT32 or DOUBLE on the way. swap reverses
  // the bytes of a number first. Last error 1 for a missing object, 2 for a
  // type without a text form, 6 when the body cannot be read.
  zvar GetStringValue(const AnsiString& name, const char* format = nullptr, bool swap = false);
  // The value as a number (UINT64 read unsigned); 0 with last error 1, 2 or 6
  // as GetStringValue.
  long double GetFloatValue(const AnsiString& name);
  // Parses text into a body of the existing object's value type (STRING for a
  // new object; type is not consulted) and stores it unpacked. A null text
  // marks the object deleted. A STRING with fixedSize keeps the object's size;
  // a STRING text beginning "__Fill=" fills that size with the byte after "=".
  bool UpdateVarByTextValue(const AnsiString& name, const char* text, ZVAR::vTYPES type = ZVAR::STRING,
                            bool fixedSize = false, bool swap = false);

  // ---- packets, numbered objects, index records (FpacketPackets.cpp) ----

  // The whole package file copied to destination; its size, or 0 when it
  // does not fit in capacity bytes or cannot be read.
  int64_t GetBody(void* destination, int64_t capacity);
  // The checksum of the body area; 0 for a package without bodies.
  int64_t GetBodyCRC();
  // Stores source's whole file as the object name, of value type -2.
  bool AddPacket(FPACK* source, const char* name, const char* packerName);
  // Unpacks the packet name into destination's file and opens it there;
  // false, leaving destination untouched, when there is no such packet.
  bool GetPacket(FPACK* destination, const char* name);
  // The smallest and the largest number n among live objects named prefix + n
  // in the current pocket; -1 when there is none.
  int GetFirstNumerated(const AnsiString& prefix);
  int GetLastNumerated(const AnsiString& prefix);
  // "name8,type1,addr4" to pairs of (code, width) bytes ended by a zero; at
  // most capacity bytes, the zero included. The bytes before the zero.
  static int ConvertTextIndexStructureToBinary(uint8_t* destination, int capacity, const char* text);
  // The pairs back to text, cut to fit capacity bytes with its zero.
  static void ConvertBinaryIndexStructureToText(const uint8_t* binary, char* destination, int capacity);
  // One index record laid out by the package's index structure text; written
  // gets its length. False, with written the bytes that fit, when the record
  // does not fit in capacity bytes.
  bool WriteIndexRecordObject(uint8_t* destination, int64_t capacity, const AnsiString& name, int type,
                              int64_t address, int64_t size, uint8_t attribute, int& written);
  // Reads one record laid out by the binary structure; position ends at its
  // length. Always 0.
  static int ExtractObjectDescription(const uint8_t* record, const uint8_t* binary, TMEM& nameBuffer, int& type,
                                      uint32_t& address, uint32_t& size, uint8_t& attribute, int& position);
  void SetSequenceText(std::string_view text);
  void SetIndexStructureText(std::string_view text);

  // ---- memory images (FpacketAreas.cpp) ----

  // Walks the sequence text from base. Mode 0 adds each object's and fill's
  // range to holder and gives the merged ranges memory, mode 1 copies the
  // bytes into holder's memory, mode 2 writes them into image (imageSize
  // bytes). With index, one record per object goes there (indexSize bytes).
  // False when something was left out: a write past a size, a span without
  // memory, a full holder.
  bool GenerateAreas(TRangeHolder* holder, uint8_t* image, int64_t imageSize, uint8_t* index, int64_t indexSize,
                     int mode, uint64_t base);
  // One item "name" or "name:(offset,length)" at text; consumed counts it and
  // the separator after it. Without an offset the length is the object's size.
  bool ParseSequenceObject(const char* text, AnsiString& itemName, int64_t& offset, int64_t& length, int& consumed);

  // ---- listing and copying (FpacketCopy.cpp) ----

  // Passes every entry of the current pocket of that type (-1 any) whose name
  // matches mask by IsMaskEqual, deleted ones included; whether any was passed.
  bool FillCatalog(TFPCataloger* cataloger, const char* mask, int type = -1);
  // Appends the names of the live objects of exactly the current pocket that
  // match mask ("*", "?"; an empty mask matches empty names).
  void CreateListOfObjects(const AnsiString& mask, FOBJLIST<zvar>& list);
  // Stores the object in destination under its name, in destination's current
  // pocket or, with keepPocket, in a pocket of the same name and number. The
  // copy is stored as destination stores it; attribute, address, declared
  // size and read-only are carried over.
  bool CopyObjectTo(FPACK& destination, const AnsiString& name, bool keepPocket);
  // The comma-separated names in order (every live object of the current
  // pocket for an empty text), skipping missing and deleted ones and the
  // pocket list; false at the first copy that fails.
  bool CopyObjectsTo(FPACK& destination, const zvar& names);
  // Every live object of other copied here in its own pocket; false when any
  // copy failed (the others are still made).
  bool operator&=(FPACK& other);
  // The whole package written to the file at path, which is replaced.
  bool SaveToDisk(const AnsiString& path);
  // A copy of the package's file at path, which is replaced.
  bool CreateCopy(const AnsiString& path);
  // CreateCopy, after which the package works on the copy.
  bool SaveAs(const AnsiString& path);

private:
  // An owner's name as the catalogue holds it: up to its first zero byte.
  static std::string_view CNameOf(const AnsiString& name) {
    const std::string_view v = name.view();
    return v.substr(0, v.find('\0'));
  }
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
  // The live body of catalogue entry index into buffer with a zero after it;
  // last error 6 when it cannot be read.
  bool LoadValueBody(int index, TMEM& buffer);
  int FindNumerated(const AnsiString& prefix, bool last);
  bool CopyFileTo(const AnsiString& path, bool ownFile, const char* assignText, const char* ownText,
                  const char* copyText);

  std::vector<uint8_t> catalogBytes_;
  bool catalogDirty_ = false;
  // Set by a refused Open: nothing is stored until the package is bound again.
  bool damaged_ = false;
  // Stored pocket numbers are taken as they are while the list is read back.
  bool loadingPockets_ = false;
};
