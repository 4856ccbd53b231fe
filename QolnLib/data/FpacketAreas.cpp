// FPACK: memory images. The owner's sequence text lays objects, fills and
// gaps out one after another from a base address; GenerateAreas registers
// the ranges they cover, fills memory held for those ranges, or writes the
// bytes into a flat image, with an index record per object on request.
#include <algorithm>
#include <cstring>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/data/TRangeHolder.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/Vformat.h"

namespace {

constexpr std::string_view kSkipItem = "$$skip";
constexpr std::string_view kFillItem = "$$fill";
// Lengths from the text are taken within the 32-bit address space.
constexpr int64_t kMaxSpan = 0xFFFFFFFF;

int64_t Span(int64_t n) { return std::clamp<int64_t>(n, 0, kMaxSpan); }

bool IsVirtual(int valueType) {
  return valueType >= INT8_MIN && valueType <= INT8_MAX && ZVAR::IsVirtualType(ZVAR::vTYPES(valueType));
}

// Whether n bytes at position lie inside an image of size bytes.
bool InImage(const uint8_t* image, int64_t size, int64_t position, int64_t n) {
  return image && position >= 0 && n <= size && position <= size - n;
}

}  // namespace

bool FPACK::ParseSequenceObject(const char* text, AnsiString& itemName, int64_t& offset, int64_t& length,
                                int& consumed) {
  const std::string_view t = text ? std::string_view(text) : std::string_view();
  size_t i = std::min(t.find_first_of(",:"), t.size());
  itemName = AnsiString(t.substr(0, i));
  if (i == t.size() || t[i] == ',') {
    offset = 0;
    const int index = GetNumObjectByName(itemName);
    length = index >= 0 ? catalog[size_t(index)].unpackedSize : 0;
  } else {
    // ":(" then the offset up to ",", the length up to ")".
    const auto number = [&](size_t from, size_t& end) {
      end = std::min(t.find_first_of(",)", from), t.size());
      return atoI(AnsiString(t.substr(from, end - from)));
    };
    i = std::min(i + 2, t.size());
    offset = number(i, i);
    if (i < t.size() && t[i] == ',') ++i;
    length = number(i, i);
    if (i < t.size() && t[i] == ')') ++i;
  }
  // The item and the separator after it.
  consumed = int(i) + 1;
  return true;
}

bool FPACK::GenerateAreas(TRangeHolder* holder, uint8_t* image, int64_t imageSize, uint8_t* index, int64_t indexSize,
                          int mode, uint64_t base) {
  if (!sequenceText) return true;
  if (mode < 0 || mode > 2 || (mode != 2 && !holder)) return false;
  const std::string sequence(sequenceText.get());
  bool ok = true;
  int64_t position = 0;
  int64_t indexAt = 0;
  // Puts n bytes at the running position: a copy of bytes, or the fill value
  // when bytes is null. Mode 0 registers their range, mode 1 writes them into
  // the holder's memory (a fill without memory is passed over, an object
  // without it reported), mode 2 into the image.
  const auto place = [&](const char* bytes, uint8_t fill, int64_t n, const char* rangeName) {
    const uint64_t address = base + uint64_t(position);
    if (mode == 0) return holder->AddDiap(address, uint64_t(n), rangeName);
    char* to = nullptr;
    if (mode == 2) {
      if (!InImage(image, imageSize, position, n)) return false;
      to = reinterpret_cast<char*>(image) + position;
    } else if (!(to = holder->GetMemoryOf(uint32_t(address), uint32_t(n)))) {
      if (!bytes) return true;
      StopMessage(AnsiString(FpackText::kAreaNoAddress) + AnsiString(std::to_string(address)) + ",len=" +
                      AnsiString(std::to_string(n)),
                  AnsiString("Stop"));
      return false;
    }
    if (bytes)
      std::memcpy(to, bytes, size_t(n));
    else
      std::memset(to, fill, size_t(n));
    return true;
  };

  size_t at = 0;
  while (at < sequence.size()) {
    AnsiString item;
    int64_t offset = 0;
    int64_t length = 0;
    int consumed = 0;
    ParseSequenceObject(sequence.c_str() + at, item, offset, length, consumed);
    at += size_t(consumed);
    const std::string_view itemName = item.view();

    if (itemName == kSkipItem) {
      position += Span(offset) + Span(length);
      continue;
    }
    if (itemName == kFillItem) {
      const int64_t n = Span(length);
      if (!place(nullptr, uint8_t(offset), n, nullptr)) ok = false;
      position += n;
      continue;
    }

    const int found = GetNumObjectByName(item);
    if (found < 0 || catalog[size_t(found)].IsDeleted()) continue;
    const ONEOBJECTDESCRIPTOR d = catalog[size_t(found)];
    const int64_t size = d.unpackedSize;
    if (offset < 0 || offset > size) offset = 0;
    if (length <= 0 || length > size - offset) length = size - offset;
    const bool isVirtual = IsVirtual(d.valueType);
    if (isVirtual) length = 0;
    if (length > 0) {
      TMEM body;
      if (!LoadBody(found, body)) {
        ok = false;
        continue;
      }
      if (!place(body.data + offset, 0, length, std::string(d.Name()).c_str())) ok = false;
    }
    if (index) {
      int written = 0;
      const bool fits = WriteIndexRecordObject(index + indexAt, indexSize - indexAt, AnsiString(d.Name()), d.valueType,
                                               isVirtual ? d.address : int64_t(base + uint64_t(position)),
                                               isVirtual ? d.declaredSize : length, d.attribute, written);
      if (!fits) ok = false;
      indexAt += written;
    }
    position += length;
  }
  if (mode == 0) {
    holder->DoOptimization();
    if (!holder->AllocateMemory()) ok = false;
  }
  return ok;
}
