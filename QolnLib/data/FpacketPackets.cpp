// FPACK: whole packages stored as objects of other packages (packets),
// objects numbered by a common prefix, and the index records that describe
// objects in a layout of the owner's choosing.
#include <algorithm>
#include <climits>
#include <memory>
#include <cstring>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/ByteOrder.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/Wildcard.h"

using namespace PackLayout;

namespace {

// The value type of a packet: a whole package file.
constexpr int kPacketType = -2;

// The keys of an index structure and their codes in the binary form.
constexpr std::string_view kIndexKeys[] = {"name", "type", "addr", "size", "attr"};
enum IndexCode : uint8_t { kIndexName = 1, kIndexType, kIndexAddr, kIndexSize, kIndexAttr };
constexpr size_t kKeyLength = 4;

// The code of an element, by its first four characters; 0 for another key.
uint8_t IndexCodeOf(std::string_view element) {
  if (element.size() < kKeyLength) return 0;
  for (size_t i = 0; i < std::size(kIndexKeys); ++i)
    if (element.substr(0, kKeyLength) == kIndexKeys[i]) return uint8_t(i + 1);
  return 0;
}

// A decimal number at the text's start as atol reads one: blanks, a sign,
// digits; 0 without digits.
int LeadingInt(std::string_view text) { return StrToLong(AnsiString(text)); }

// Calls visit(code, width) for each element of an index structure text that
// has a known key, in order; visit answers false to stop.
template <class Visit>
void ForEachIndexElement(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view element = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (const uint8_t code = IndexCodeOf(element))
      if (!visit(code, LeadingInt(element.substr(kKeyLength)))) return;
  }
}

// The first width bytes of value, little-endian; zeros past its eight.
void PutIndexNumber(uint8_t* at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = i < 8 ? uint8_t(value >> (8 * i)) : 0;
}

std::unique_ptr<char[]> CopyText(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

}  // namespace

// ---- the whole file ----

int64_t FPACK::GetBody(void* destination, int64_t capacity) {
  if (!activeFile || !destination) return 0;
  // The copy holds the catalogue as the package holds it now.
  if (!CommitCatalog()) return 0;
  const int64_t size = activeFile->GetSize();
  if (size <= 0 || size > capacity || size > UINT32_MAX) return 0;
  if (activeFile->Seek(0, 0) != 0 || activeFile->Read(destination, unsigned(size), 1) != 1) return 0;
  return size;
}

int64_t FPACK::GetBodyCRC() {
  if (!activeFile || header.catalogOffset <= kHeaderSize) return 0;
  // The checksum looks at the first 65535 bytes only.
  const int64_t n = std::min<int64_t>(header.catalogOffset - kHeaderSize, 65535);
  std::string bytes(size_t(n), '\0');
  if (activeFile->Seek(kHeaderSize, 0) != 0 || activeFile->Read(bytes.data(), unsigned(n), 1) != 1) return 0;
  return GenerateCheckSum(bytes.data(), n);
}

// ---- packets ----

bool FPACK::AddPacket(FPACK* source, const char* objectName, const char* packerName) {
  if (!source || !source->activeFile || !objectName) return false;
  if (!source->CommitCatalog()) return false;
  const int64_t size = source->activeFile->GetSize();
  if (size <= 0) return false;
  TMEM buffer;
  // A file that cannot be read whole is not stored at all.
  if (!buffer.Set(size) || source->GetBody(buffer.data, size) != size) return false;
  if (!UpdateObject(objectName, buffer.data, size, kPacketType, packerName)) {
    Report(FpackText::kAddPacket);
    return false;
  }
  return true;
}

bool FPACK::GetPacket(FPACK* destination, const char* objectName) {
  if (!destination || !destination->activeFile || !objectName) return false;
  scratchName = objectName;
  const int index = FindForReading(scratchName);
  if (index < 0) return false;
  TMEM buffer;
  if (!LoadBody(index, buffer) || buffer.size == 0) return false;

  // What the destination still owes its old file goes there before the file
  // is replaced.
  destination->CommitCatalog();
  xFile* file = destination->activeFile;
  if (file->ChSize(0) != 0 && !(file->isMemory && file->Create(file->fileName, -1) == 0)) return false;
  if (file->Seek(0, 0) != 0 || file->Write(buffer.data, unsigned(buffer.size), 1) != 1) return false;
  return destination->Open(destination->name, nullptr, 10000, true);
}

// ---- numbered objects ----

int FPACK::FindNumerated(const AnsiString& prefix, bool last) {
  const std::string head(CNameOf(prefix));
  const std::string mask = head + "*";
  int found = -1;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if (d.IsDeleted() || !PocketMatches(d.pocket)) continue;
    const std::string objectName(d.Name());
    if (!IsMaskEqual(objectName.c_str(), mask.c_str())) continue;
    const int number = LeadingInt(std::string_view(objectName).substr(head.size()));
    if (last ? number > found : (found == -1 || number < found)) found = number;
  }
  return found;
}

int FPACK::GetFirstNumerated(const AnsiString& prefix) { return FindNumerated(prefix, false); }

int FPACK::GetLastNumerated(const AnsiString& prefix) { return FindNumerated(prefix, true); }

// ---- index structures and records ----

void FPACK::SetSequenceText(std::string_view text) { sequenceText = CopyText(text); }

void FPACK::SetIndexStructureText(std::string_view text) { indexStructureText = CopyText(text); }

int FPACK::ConvertTextIndexStructureToBinary(uint8_t* destination, int capacity, const char* text) {
  if (!text || !destination || capacity < 1) return 0;
  int at = 0;
  ForEachIndexElement(text, [&](uint8_t code, int width) {
    // Room for the pair and the closing zero.
    if (at + 3 > capacity) return false;
    destination[at++] = code;
    destination[at++] = uint8_t(width);
    return true;
  });
  destination[at] = 0;
  return at;
}

void FPACK::ConvertBinaryIndexStructureToText(const uint8_t* binary, char* destination, int capacity) {
  if (!destination || capacity < 1) return;
  std::string text;
  for (const uint8_t* pair = binary; pair && pair[0] != 0; pair += 2) {
    if (pair != binary) text += ',';
    if (pair[0] <= std::size(kIndexKeys)) text += kIndexKeys[pair[0] - 1];
    text += std::to_string(int(int8_t(pair[1])));
  }
  const size_t n = std::min(text.size(), size_t(capacity) - 1);
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
}

bool FPACK::WriteIndexRecordObject(uint8_t* destination, int64_t capacity, const AnsiString& objectName, int type,
                                   int64_t address, int64_t size, uint8_t attribute, int& written) {
  written = 0;
  if (!indexStructureText) return true;
  if (!destination) capacity = 0;
  const std::string_view shownName = CNameOf(objectName);
  bool fits = true;
  ForEachIndexElement(indexStructureText.get(), [&](uint8_t code, int width) {
    if (width <= 0) return true;
    if (written + int64_t(width) > capacity) return fits = false;
    uint8_t* at = destination + written;
    switch (code) {
      case kIndexName:
        std::memset(at, 0, size_t(width));
        std::memcpy(at, shownName.data(), std::min(shownName.size(), size_t(width)));
        break;
      case kIndexType: PutIndexNumber(at, uint64_t(int64_t(type)), width); break;
      case kIndexAddr: PutIndexNumber(at, uint64_t(address), width); break;
      case kIndexSize: PutIndexNumber(at, uint64_t(size), width); break;
      default: PutIndexNumber(at, attribute, width); break;
    }
    written += width;
    return true;
  });
  return fits;
}

int FPACK::ExtractObjectDescription(const uint8_t* record, const uint8_t* binary, TMEM& nameBuffer, int& type,
                                    uint32_t& address, uint32_t& size, uint8_t& attribute, int& position) {
  position = 0;
  for (const uint8_t* pair = binary; record && pair && pair[0] != 0; pair += 2) {
    const int width = pair[1];
    const char* at = reinterpret_cast<const char*>(record) + position;
    switch (pair[0]) {
      case kIndexName:
        nameBuffer.Set(width + 1, 0);
        std::memcpy(nameBuffer.data, at, size_t(width));
        break;
      case kIndexType: type = int(GetSizedINT(at, width, true)); break;
      case kIndexAddr: address = uint32_t(GetSizedUINT(at, width, true)); break;
      case kIndexSize: size = uint32_t(GetSizedUINT(at, width, true)); break;
      case kIndexAttr: attribute = uint8_t(GetSizedUINT(at, width, true)); break;
      default: break;
    }
    position += width;
  }
  return 0;
}
