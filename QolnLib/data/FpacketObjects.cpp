// FPACK: adding, finding, reading, updating, renaming, deleting and compacting
// objects.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/Wildcard.h"

using namespace PackLayout;

namespace {

constexpr int64_t kCheckSumSpan = 65535;

// n zero bytes; false rather than an exception when memory runs out, since no
// package operation throws.
bool MakeRoom(std::vector<uint8_t>& bytes, int64_t n) {
  try {
    bytes.assign(size_t(n), 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// An unpacked body rewritten in place used to be checked over its whole slot,
// the body followed by zeros up to the stored size; files written so still
// hold such sums.
bool MatchesSlotCheckSum(const void* body, const ONEOBJECTDESCRIPTOR& d) {
  if (d.packerName[0] != 0 || d.storedSize <= d.unpackedSize) return false;
  std::vector<uint8_t> slot(size_t(std::min<int64_t>(d.storedSize, kCheckSumSpan)), 0);
  std::memcpy(slot.data(), body, std::min(slot.size(), size_t(d.unpackedSize)));
  return FPACK::GenerateCheckSum(slot.data(), int64_t(slot.size())) == d.checkSum;
}

}  // namespace

int64_t FPACK::GenerateCheckSum(const void* data, int64_t length) {
  if (length < 0) length = 0;
  const uint16_t crc = CRC16(static_cast<const unsigned char*>(data), size_t(std::min(length, kCheckSumSpan)));
  return int16_t(crc);
}

// ---- lookup ----

bool FPACK::PocketMatches(int32_t pocket) const {
  if (currentPocket == kNoPocket) return false;
  return currentPocket == kAllPockets || pocket == currentPocket;
}

int FPACK::FindObject(std::string_view objectName) const {
  if (currentPocket == kNoPocket || objectName.size() > size_t(kMaxObjectName)) return -1;
  const size_t length = objectName.size();
  const int n = Count();
  // A linear scan on every lookup: the name is compared where it stands, its
  // terminator first.
  for (int i = 0; i < n; ++i) {
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if (d.name[length] == 0 && PocketMatches(d.pocket) && std::memcmp(d.name, objectName.data(), length) == 0)
      return i;
  }
  return -1;
}

int FPACK::GetNumObjectByName(const AnsiString& objectName) { return FindObject(CNameOf(objectName)); }

int FPACK::FindForReading(const AnsiString& objectName) {
  lastError = 0;
  const int index = FindObject(CNameOf(objectName));
  if (index < 0) lastError = 1;
  return index;
}

ONEOBJECTDESCRIPTOR* FPACK::GetObjectRecByName(const AnsiString& objectName) {
  const int i = FindObject(CNameOf(objectName));
  return i < 0 ? nullptr : &catalog[size_t(i)];
}

ONEOBJECTDESCRIPTOR* FPACK::GetObjectRecByNum(int index) {
  if (index == -2) index = lastAccessed;
  if (index < 0 || index >= Count()) return nullptr;
  return &catalog[size_t(index)];
}

// ---- adding ----

bool FPACK::AddObject(const AnsiString& objectName, const void* body, int64_t size, int type,
                      const char* packerName) {
  if (!activeFile) return false;
  lastError = 0;
  // Objects stored under "no pocket" or "all pockets" could never be found again.
  if (currentPocket == kNoPocket || currentPocket == kAllPockets) {
    lastError = 1;
    return false;
  }
  return AddInPocket(objectName, body, size, type, packerName, currentPocket);
}

bool FPACK::AddInPocket(const AnsiString& objectName, const void* body, int64_t size, int type,
                        const char* packerName, int32_t pocket) {
  if (!activeFile) return false;
  lastError = 0;
  ONEOBJECTDESCRIPTOR d;
  if (!d.SetName(objectName.view())) {
    lastError = 5;
    Report(FpackText::kNameTooLong);
    return false;
  }
  if (damaged_ || size < 0 || size > INT32_MAX || (size > 0 && !body)) {
    lastError = 6;
    return false;
  }
  d.pocket = int16_t(pocket);
  d.bodyOffset = header.catalogOffset;
  d.unpackedSize = d.storedSize = int32_t(size);
  d.SetPackerName(packerName ? packerName : "");
  d.checkSum = int32_t(GenerateCheckSum(body, size));
  d.valueType = int16_t(type);

  const void* stored = body;
  std::vector<uint8_t> packed;
  // No room to pack in stores the body as it is, as a refusing packer does.
  if (d.packerName[0] != 0 && packer && MakeRoom(packed, TPacker::WorkSize(size))) {
    int32_t out = int32_t(std::min<int64_t>(int64_t(packed.size()), INT32_MAX));
    const std::string method(d.PackerName());
    if (packer->Process(true, body, method.c_str(), &out, int32_t(size), packed.data())) {
      d.storedSize = out;
      stored = packed.data();
    } else {
      d.SetPackerName("");
    }
  } else {
    d.SetPackerName("");
  }
  if (int64_t(d.bodyOffset) + d.storedSize > INT32_MAX) {
    lastError = 6;
    return false;
  }

  // The body goes where the catalogue starts; seeking to its end makes a
  // buffered disk file show a failed write now, while header and catalogue
  // can still be left as they were.
  bool written = activeFile->Seek(d.bodyOffset, 0) == 0;
  if (written && d.storedSize > 0) {
    written = activeFile->Write(stored, unsigned(d.storedSize), 1) == 1 &&
              activeFile->Seek(int64_t(d.bodyOffset) + d.storedSize, 0) == 0;
  }
  if (!written) {
    lastError = 6;
    Report(FpackText::kAddBody);
    // The body may have overwritten the start of the catalogue.
    WriteCatalog(activeFile, header.catalogOffset, Count());
    return false;
  }

  const int index = Count();
  ReallocObjectsDescr(index + 1);
  catalog[size_t(index)] = d;
  lastAccessed = index;
  header.catalogOffset += d.storedSize;
  header.objectCount = index + 1;
  bool ok = true;
  if (!UpdateHeader(activeFile)) ok = false;
  if (!WriteCatalog(activeFile, header.catalogOffset, header.objectCount)) ok = false;
  if (!ok) lastError = 6;
  if (trackModifications) modified = 1;
  return ok;
}

// ---- updating ----

bool FPACK::UpdateObject(const AnsiString& objectName, const void* body, int64_t size, int type,
                         const char* packerName) {
  lastError = 0;
  const int index = FindObject(CNameOf(objectName));
  if (index < 0) return AddObject(objectName, body, size, type, packerName);
  const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  if (d.readOnly) {
    lastError = 3;
    Report(FpackText::kUpdateReadOnly);
    return false;
  }
  if (type == -1) {
    type = d.valueType;
  } else if (type != d.valueType) {
    lastError = 4;
    Report(FpackText::kUpdateType);
    return false;
  }
  lastAccessed = index;
  if (damaged_ || size < 0 || size > INT32_MAX || (size > 0 && !body)) {
    lastError = 6;
    return false;
  }
  if (d.packerName[0] == 0 && d.storedSize >= size) return UpdateInPlace(index, body, size);
  return ReAdd(index, objectName, body, size, type, packerName);
}

bool FPACK::UpdateInPlace(int index, const void* body, int64_t size) {
  ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  std::vector<uint8_t> slot;
  bool written = MakeRoom(slot, d.storedSize);
  if (written && size > 0) std::memcpy(slot.data(), body, size_t(size));
  written = written && activeFile->Seek(d.bodyOffset, 0) == 0;
  if (written && !slot.empty())
    written = activeFile->Write(slot.data(), unsigned(slot.size()), 1) == 1 &&
              activeFile->Seek(int64_t(d.bodyOffset) + d.storedSize, 0) == 0;
  if (!written) {
    lastError = 6;
    return false;
  }
  // The sum covers the body alone, so that reading it back checks the same bytes.
  const int32_t sum = int32_t(GenerateCheckSum(body, size));
  if (trackModifications && sum != d.checkSum) modified = 1;
  d.checkSum = sum;
  d.unpackedSize = int32_t(size);
  const bool ok = WriteCatalog(activeFile, header.catalogOffset, Count());
  if (!ok) lastError = 6;
  return ok;
}

// The new body is stored before the old one is given up, so a failure on the
// way leaves the old object as it was.
bool FPACK::ReAdd(int index, const AnsiString& objectName, const void* body, int64_t size, int type,
                  const char* packerName) {
  const ONEOBJECTDESCRIPTOR old = catalog[size_t(index)];
  if (!AddInPocket(objectName, body, size, type, packerName, old.pocket)) return false;
  ONEOBJECTDESCRIPTOR& added = catalog[size_t(Count() - 1)];
  added.attribute = old.attribute;
  added.address = old.address;
  added.declaredSize = old.declaredSize;
  catalog[size_t(index)].MarkDeleted();
  catalogDirty_ = true;
  const bool ok = RemoveDeleted();
  lastAccessed = Count() - 1;
  return ok;
}

// ---- reading ----

bool FPACK::ReadBody(int index, void* destination, bool* checkSumOk) {
  const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  if (d.IsDeleted()) return false;
  if (!destination && d.unpackedSize > 0) return false;
  if (activeFile->Seek(d.bodyOffset, 0) != 0) {
    lastError = 7;
    return false;
  }
  if (d.packerName[0] != 0) {
    std::vector<uint8_t> stored;
    if (!MakeRoom(stored, d.storedSize)) return false;
    if (d.storedSize > 0 && activeFile->Read(stored.data(), unsigned(d.storedSize), 1) != 1) return false;
    if (!packer) {
      Report(FpackText::kNoPacker);
      return false;
    }
    int32_t out = d.unpackedSize;
    const std::string method(d.PackerName());
    if (!packer->Process(false, stored.data(), method.c_str(), &out, d.storedSize, destination)) return false;
    // A stream that unpacks short of its recorded size leaves the rest unfilled.
    if (out != d.unpackedSize) return false;
  } else if (d.unpackedSize > 0 && activeFile->Read(destination, unsigned(d.unpackedSize), 1) != 1) {
    return false;
  }
  if (checkSumOk) {
    const void* body = destination ? destination : "";
    *checkSumOk = GenerateCheckSum(body, d.unpackedSize) == d.checkSum || MatchesSlotCheckSum(body, d);
  }
  return true;
}

bool FPACK::GetObjectA(const AnsiString& objectName, void* destination, int64_t length, bool* checkSumOk) {
  if (!activeFile || !destination) return false;
  const int index = FindForReading(objectName);
  if (index < 0) return false;
  lastAccessed = index;
  // The caller's buffer must hold the whole body: no length stands for "as
  // big as needed" here.
  if (length <= 0 || length < catalog[size_t(index)].unpackedSize) {
    lastError = 6;
    return false;
  }
  return ReadBody(index, destination, checkSumOk);
}

bool FPACK::LoadBody(int index, TMEM& buffer) {
  const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  if (d.IsDeleted()) return false;
  lastAccessed = index;
  if (d.unpackedSize == 0) {
    buffer.Set(0);
  } else if (!buffer.Set(d.unpackedSize, 0)) {
    lastError = 6;
    return false;
  }
  return ReadBody(index, buffer.data, nullptr);
}

bool FPACK::GetObjBody(const AnsiString& objectName, TMEM* buffer) {
  if (!activeFile || !buffer) return false;
  const int index = FindForReading(objectName);
  if (index < 0) return false;
  return LoadBody(index, *buffer);
}

bool FPACK::GetObjBody(const AnsiString& objectName, xFile* file) {
  if (!activeFile || !file) return false;
  const int index = FindForReading(objectName);
  if (index < 0) return false;
  TMEM body;
  if (!LoadBody(index, body)) return false;
  return body.size == 0 || file->Write(body.data, unsigned(body.size), 1) == 1;
}

// ---- renaming and deleting ----

bool FPACK::RenameObject(const AnsiString& oldName, const AnsiString& newName) {
  const int index = FindObject(CNameOf(oldName));
  if (index < 0) {
    Report(FpackText::kRenameMissing);
    return false;
  }
  if (FindObject(CNameOf(newName)) >= 0) {
    Report(FpackText::kRenameExists);
    return false;
  }
  ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  const ONEOBJECTDESCRIPTOR before = d;
  if (damaged_ || !d.SetName(newName.view())) return false;
  if (!WriteCatalog(activeFile, header.catalogOffset, Count())) {
    d = before;
    return false;
  }
  if (trackModifications) modified = 1;
  return true;
}

bool FPACK::DeleteAt(int index) {
  ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  if (d.readOnly) {
    Report(FpackText::kDeleteReadOnly);
    return false;
  }
  d.MarkDeleted();
  lastAccessed = index;
  if (trackModifications) modified = 1;
  catalogDirty_ = true;
  return true;
}

bool FPACK::DeleteObject(const AnsiString& objectName) {
  const int index = FindObject(CNameOf(objectName));
  return index >= 0 && DeleteAt(index);
}

// Each matching entry is deleted where it stands, so that every one of
// several objects sharing a name goes.
bool FPACK::DeleteObjects(const char* mask, bool doNotCompact) {
  const std::string_view pattern = mask ? std::string_view(mask) : std::string_view();
  bool matched = false;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if (!PocketMatches(d.pocket)) continue;
    const bool fits = pattern.empty() ? d.Name().empty() : MatchWildcard(pattern, d.Name());
    if (!fits) continue;
    matched = true;
    DeleteAt(i);
  }
  return doNotCompact ? matched : RemoveDeleted();
}

bool FPACK::RemoveDeleted() {
  if (!activeFile) return false;
  const int n = Count();
  const int live = int(std::count_if(catalog.begin(), catalog.begin() + n,
                                     [](const ONEOBJECTDESCRIPTOR& d) { return !d.IsDeleted(); }));
  if (live == n) return true;
  if (damaged_) return false;

  // Every live body is copied out before any is overwritten: bodies need not
  // lie in catalogue order.
  std::vector<ONEOBJECTDESCRIPTOR> kept;
  kept.reserve(size_t(live));
  mFile bodies;
  int64_t offset = kHeaderSize;
  std::vector<uint8_t> buffer;
  for (int i = 0; i < n; ++i) {
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if (d.IsDeleted()) continue;
    if (d.storedSize > 0) {
      if (!MakeRoom(buffer, d.storedSize) || activeFile->Seek(d.bodyOffset, 0) != 0 ||
          activeFile->Read(buffer.data(), unsigned(d.storedSize), 1) != 1 ||
          bodies.Write(buffer.data(), unsigned(d.storedSize), 1) != 1) {
        lastError = 6;
        return false;
      }
    }
    kept.push_back(d);
    kept.back().bodyOffset = int32_t(offset);
    offset += d.storedSize;
  }

  bool ok = activeFile->Seek(kHeaderSize, 0) == 0;
  bodies.Rewind();
  if (ok && offset > kHeaderSize) ok = bodies.CopyTo(*activeFile, uint64_t(offset - kHeaderSize)) == 0;
  catalog = std::move(kept);
  header.objectCount = live;
  header.catalogOffset = int32_t(offset);
  ok = UpdateHeader(activeFile) && ok;
  ok = WriteCatalog(activeFile, header.catalogOffset, live) && ok;
  if (!ok) lastError = 6;
  if (trackModifications) modified = 1;
  return ok;
}
