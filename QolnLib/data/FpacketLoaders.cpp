#include "QolnLib/data/FpacketLoaders.h"

#include <cstring>
#include <string>
#include <string_view>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/PackBodyLayout.h"
#include "QolnLib/data/Packer.h"
#include "QolnLib/services/ConvertFromDfm.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

using namespace PackLayout;

namespace {

constexpr std::string_view kBeginGenerated = "// Begin GC source code";
constexpr std::string_view kEndGenerated = "// End GC source code";

// The packer of packed-file records, whose head holds a 10-byte name.
TCompressor RecordPacker() {
  TCompressor packer;
  packer.nameWidth = kPackedFileNameWidth;
  return packer;
}

// Blanks a source file's text before the end of the begin marker and from
// the end marker on, keeping the code between them.
void KeepGeneratedCode(TMEM& text) {
  const std::string_view v(text.data, std::strlen(text.data));
  const size_t begin = v.find(kBeginGenerated);
  size_t from = 0;
  if (begin != std::string_view::npos) {
    from = begin + kBeginGenerated.size();
    std::memset(text.data, ' ', from);
  }
  const size_t end = v.find(kEndGenerated, from);
  if (end != std::string_view::npos) std::memset(text.data + end, ' ', v.size() - end);
}

// The bytes to pack: a cleaned text with its terminating zero for the source
// kinds, the file as it is otherwise. Empty when the file cannot be read.
TMEM LoadSource(const AnsiString& path) {
  const AnsiString ext = ExtractFileExt(path);
  TMEM source;
  if (SameText(ext, ".h") || SameText(ext, ".cpp")) {
    TMEM raw;
    if (!raw.LoadFrom(path, true)) return TMEM();
    if (SameText(ext, ".cpp")) KeepGeneratedCode(raw);
    PrepareTextForParsing(AnsiString(raw.data), &source, nullptr, true);
  } else if (SameText(ext, ".dfm")) {
    source.Assign(ConvertFromDfm(LoadStringFrom(path), false));
  } else if (!source.LoadFrom(path, false)) {
    return TMEM();
  }
  return source;
}

}  // namespace

bool LoadAndCompress(const AnsiString& path, TMEM& result, const AnsiString& packerName) {
  if (!FileExists(path)) return false;
  const TMEM source = LoadSource(path);
  if (source.size <= 0) return false;

  // The head goes in front of the packed data, in the same work buffer.
  TMEM work;
  if (!work.Set(TPacker::WorkSize(source.size), 0)) return false;
  int32_t packed = work.size - kPackedFileHeadSize;
  const std::string method(packerName.view().substr(0, packerName.view().find('\0')));
  TCompressor packer = RecordPacker();
  if (!packer.Process(true, source.data, method.c_str(), &packed, source.size, work.data + kPackedFileHeadSize))
    return false;
  PackedFileHead head;
  head.originalLength = source.size;
  head.packedLength = packed;
  head.SetPackerName(std::string_view(method).substr(0, size_t(packer.nameWidth)));
  EncodePackedFileHead(head, reinterpret_cast<uint8_t*>(work.data));

  if (!result.Set(int64_t(kPackedFileHeadSize) + packed)) return false;
  std::memcpy(result.data, work.data, size_t(result.size));
  return true;
}

bool DecompressFrom(FPACK* package, const AnsiString& objectName, TMEM& result) {
  if (!package) return false;
  TMEM body;
  if (!package->GetObjBody(objectName, &body) || body.size < kPackedFileHeadSize) return false;
  const PackedFileHead head = DecodePackedFileHead(reinterpret_cast<const uint8_t*>(body.data));
  if (!head.FitsBody(body.size) || head.originalLength <= 0 ||
      head.originalLength > TPacker::MaxUnpackedSize(head.packedLength))
    return false;
  if (!result.Set(int64_t(head.originalLength) + 1, 0)) return false;
  TCompressor packer = RecordPacker();
  int32_t unpacked = head.originalLength;
  const std::string method(head.PackerName());
  if (!packer.Process(false, body.data + kPackedFileHeadSize, method.c_str(), &unpacked, head.packedLength,
                      result.data) ||
      unpacked != head.originalLength) {
    result.Set(0);
    return false;
  }
  return true;
}

bool LoadOnePacketObject(const AnsiString& specification, TMEM& result) {
  SStrings parts(CountBreakPieces(specification, '|', true, true));
  BreakList(specification, parts, '|', true, true);
  const auto part = [&](int i) { return i < parts.count ? parts[i] : AnsiString(); };
  const AnsiString file = part(0);
  const AnsiString pocket = part(1);
  const AnsiString objectName = part(2);
  if (!FileExists(file)) return false;
  FPACK package;
  if (!package.Open(file, nullptr, 10000)) return false;
  // A pocket the package does not hold is a failure: its name is no way to
  // the main pocket's object of the same name.
  if (!pocket.IsEmpty() && !package.SetPocket(pocket.c_str(), -1, false, false)) return false;
  return package.GetObjBody(objectName, &result);
}
