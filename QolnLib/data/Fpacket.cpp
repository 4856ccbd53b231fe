// FPACK: binding to a file, header and catalogue.
#include "QolnLib/data/Fpacket.h"

#include <algorithm>
#include <cstring>

#include "QolnLib/data/FpacketTexts.h"

using namespace PackLayout;

namespace {

// A field filled to its last byte has no zero, and reading it as a C string would run on into the
// next field.
bool FieldTerminated(const char* field, size_t width) { return std::find(field, field + width, '\0') != field + width; }

// A descriptor whose body lies inside the body area and whose sizes agree.
bool DescriptorFits(const ONEOBJECTDESCRIPTOR& d, int64_t catalogOffset) {
  if (!FieldTerminated(d.name, sizeof d.name) || !FieldTerminated(d.packerName, sizeof d.packerName)) return false;
  if (d.storedSize < 0 || d.unpackedSize < 0) return false;
  // Added in 64 bits, so a large offset and size from the file cannot wrap round and pass the
  // check.
  if (d.bodyOffset < kHeaderSize || int64_t(d.bodyOffset) + d.storedSize > catalogOffset) return false;
  if (d.IsDeleted()) return true;  // never read again
  // An unpacked body may be shorter than its slot, because a smaller update is rewritten in place;
  // the slot must only be large enough.
  if (d.packerName[0] == 0) return d.storedSize >= d.unpackedSize;
  // Limits the claimed size to what the stored bytes could unpack to, before anyone makes room for
  // it.
  return d.unpackedSize <= TPacker::MaxUnpackedSize(d.storedSize);
}

}  // namespace

FPACK::FPACK(bool inMemory) {
  packer = &compressor;
  activeFile = inMemory ? static_cast<xFile*>(&memoryFile) : &diskFile;
  flushAfterCatalog = inMemory ? 0 : 1;
}

FPACK::~FPACK() { Free(); }

void FPACK::UseMemoryFile(bool inMemory) {
  if (inMemory == IsInMemory()) return;
  // Must come before the old file is closed and activeFile changes, or the waiting catalogue
  // changes would miss their file.
  CommitCatalog();
  activeFile->Close();
  activeFile = inMemory ? static_cast<xFile*>(&memoryFile) : &diskFile;
  flushAfterCatalog = inMemory ? 0 : 1;
}

void FPACK::Report(const char* text) const {
  if (errorReporter) errorReporter->Report(AnsiString(text), 0, 0);
}

// Keeps the count within the descriptors actually held: a header count of 5 with 3 descriptors
// gives 3, a negative one 0.
int FPACK::Count() const { return std::clamp<int>(header.objectCount, 0, int(catalog.size())); }

bool FPACK::SetName(const AnsiString& path) {
  name = path;
  return true;
}

// ---- header and catalogue ----

bool FPACK::UpdateHeader(xFile* file) {
  if (!file || file->Seek(0, 0) != 0) return false;
  uint8_t bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  return file->Write(bytes, kHeaderSize, 1) == 1;
}

bool FPACK::ReadCatalog(xFile* file, int64_t offset, int count) {
  if (!file || count < 0 || offset < 0) return false;
  // The file must hold every descriptor before room is made for them.
  const int64_t size = file->GetSize();
  // Dividing the remaining bytes, instead of multiplying the count, avoids overflow and bounds the
  // allocation below by the file's real size.
  if (size < offset || (size - offset) / kDescriptorSize < count) return false;
  if (file->Seek(offset, 0) != 0) return false;
  ReallocObjectsDescr(count);
  if (count == 0) return true;
  std::vector<uint8_t> bytes(size_t(count) * kDescriptorSize);
  if (file->Read(bytes.data(), unsigned(bytes.size()), 1) != 1) return false;
  for (int i = 0; i < count; ++i) DecodeDescriptor(bytes.data() + size_t(i) * kDescriptorSize, catalog[size_t(i)]);
  return true;
}

bool FPACK::WriteCatalog(xFile* file, int64_t offset, int count) {
  if (!file || count < 0 || size_t(count) > catalog.size() || offset < kHeaderSize) return false;
  if (file->Seek(offset, 0) != 0) return false;
  if (count > 0) {
    // One buffer serves every write: the catalogue is written after each change.
    std::vector<uint8_t>& bytes = catalogBytes_;
    bytes.resize(size_t(count) * kDescriptorSize);
    for (int i = 0; i < count; ++i) EncodeDescriptor(catalog[size_t(i)], bytes.data() + size_t(i) * kDescriptorSize);
    if (file->Write(bytes.data(), unsigned(bytes.size()), 1) != 1) return false;
  }
  // Nothing of an older, longer catalogue may stay behind the new one. The
  // file is cut after the write, so a write that fails leaves the old
  // catalogue's bytes where they were.
  const int64_t end = offset + int64_t(count) * kDescriptorSize;
  if (file->GetSize() > end && file->ChSize(end) != 0) return false;
  // A buffered write may only fail when it is flushed.
  if (flushAfterCatalog && file->Flush() != 0) return false;
  // Only a full write to the active file settles what was pending; a write to another file or of
  // fewer descriptors leaves the mark set.
  if (file == activeFile && count == Count()) catalogDirty_ = false;
  return true;
}

void FPACK::ReallocObjectsDescr(int count) {
  if (count <= 0) {
    catalog.clear();
    // Clearing alone would keep the vector's memory.
    catalog.shrink_to_fit();
    return;
  }
  catalog.resize(size_t(count));
}

bool FPACK::CommitCatalog() {
  if (!catalogDirty_) return true;
  // After a refused Open the catalogue in memory does not describe the file, so writing it would
  // destroy what is still there.
  if (damaged_ || !activeFile) return false;
  return WriteCatalog(activeFile, header.catalogOffset, Count());
}

void FPACK::Free() {
  // Comes first, while the descriptors and their count still exist. The result is not looked at:
  // whatever could not be written is dropped with the catalogue. The file itself stays open.
  CommitCatalog();
  catalogDirty_ = false;
  ReallocObjectsDescr(0);
  catalogBytes_ = std::vector<uint8_t>();
  header.objectCount = 0;
  sequenceText.reset();
  indexStructureText.reset();
}

// ---- open and create ----

bool FPACK::CreateNew(const AnsiString& path, const char* signature, int /*unused*/) {
  if (!activeFile) return false;
  // Settles the package bound so far, before its header and catalogue are reset.
  CommitCatalog();
  catalogDirty_ = false;
  pockets.DeleteAll();
  header.Clear();
  header.SetSignature(signature ? signature : "");
  ReallocObjectsDescr(0);
  SetName(path);
  bool ok = activeFile->Assign(path) == 0;
  if (!ok) Report(FpackText::kCreateAssign);
  if (ok && !(ok = UpdateHeader(activeFile))) Report(FpackText::kCreateHeader);
  // Writing no descriptors right behind the header also cuts the file there, so nothing of a
  // former, longer file remains.
  if (ok && !(ok = WriteCatalog(activeFile, kHeaderSize, 0))) Report(FpackText::kCreateCatalog);
  if (trackModifications) modified = 0;
  currentPocket = 0;
  // A failed creation blocks later catalogue writes just as a refused Open does.
  damaged_ = !ok;
  if (!ok) lastError = 6;
  return ok;
}

bool FPACK::ValidateCatalog(int64_t fileSize) const {
  if (header.catalogOffset < kHeaderSize || header.catalogOffset > fileSize) return false;
  // Whole descriptors that fit behind the offset are compared with the count, before ReadCatalog
  // makes room for them.
  if ((fileSize - header.catalogOffset) / kDescriptorSize < header.objectCount) return false;
  return true;
}

bool FPACK::Open(const AnsiString& path, const char* signature, int maxObjects, bool doNotAssign) {
  if (!activeFile) return false;
  // What the package bound so far still owes its file.
  CommitCatalog();
  catalogDirty_ = false;
  pockets.DeleteAll();
  currentPocket = 0;
  if (!doNotAssign) activeFile->Assign(path);
  int64_t size = activeFile->GetSize();
  if (size == 0 || size == -1) {
    // A new package is not returned at once: it goes through the same reading and checks below as
    // an existing one.
    if (!CreateNew(path, signature ? signature : kDefaultSignature)) return false;
    size = activeFile->GetSize();
  }

  bool ok = activeFile->Seek(0, 0) == 0;
  uint8_t bytes[kHeaderSize];
  ok = ok && activeFile->Read(bytes, kHeaderSize, 1) == 1;
  // Read into a local, because Free below still works on the member header and sets its object
  // count to 0.
  HEADER read;
  if (ok) DecodeHeader(bytes, read);
  if (ok && signature && read.Signature() != std::string_view(signature)) ok = false;
  if (ok && (read.objectCount < 0 || read.objectCount > maxObjects)) {
    ok = false;
    Report(FpackText::kOpenCount);
  }
  Free();
  header = read;
  // The order matters: the offset and count are checked first, then the descriptors are read, and
  // only then is each one checked against the catalogue's offset.
  ok = ok && ValidateCatalog(size) && ReadCatalog(activeFile, header.catalogOffset, header.objectCount);
  if (ok) {
    // One bad descriptor refuses the whole package; deleted entries need only sound names, sizes
    // and offsets.
    for (const ONEOBJECTDESCRIPTOR& d : catalog)
      if (!DescriptorFits(d, header.catalogOffset)) ok = false;
  }
  if (!ok) {
    Report(FpackText::kOpenCatalog);
    ReallocObjectsDescr(0);
    lastError = 6;
    damaged_ = true;
    return false;
  }
  damaged_ = false;
  if (trackModifications) modified = 0;
  if (!LoadPocketsInfo()) {
    // Writing the list back would lose the pockets it could not take.
    Report(FpackText::kOpenPockets);
    lastError = 6;
    // Unlike the refusal above, the catalogue stays loaded here, but the mark keeps CommitCatalog
    // from writing.
    damaged_ = true;
    ok = false;
  }
  currentPocket = 0;
  return ok;
}
