#include "app/analysis/vFieldProvider.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "QolnLib/speed/LineEnd.h"
#include "app/analysis/vAModule.h"

namespace {

void PrepareLineBuffer(vArray<char>& buffer) {
  buffer.SetSize(kLineBufferBytes);
  std::memset(buffer.data, 0, kLineBufferBytes);
}

}  // namespace

vFieldProvider::vFieldProvider(vAModule* ownerModule) : owner(ownerModule) {
  addressKeys = OwnAddressKeys();
  PrepareLineBuffer(line);
  RareParts& rare = Rare();
  PrepareLineBuffer(rare.lineLower);
  for (vOptStr* field : {&uri, &rare.uriLower, &userName, &host, &protocol, &referrer, &rare.referrerLower, &userAgent,
                         &rare.cookie, &statusText, &scratch})
    PrepareTextField(*field);
}

const RunOptions& vFieldProvider::Options() const {
  // A module's format reads as its module's options say.
  if (runOptions) return *runOptions;
  return RunOptionsOf(owner);
}

vFieldProvider::vFieldProvider(vAModule* ownerModule, RecordOnly) : owner(ownerModule) {
  // Until ReadLogLinesAhead gives it its format's table, a record shares
  // one that no format uses.
  static vAddressKeys unshared;
  addressKeys = &unshared;
  // Small: records in flight are many and most lines short; whoever fills
  // the line grows it for a long one, up to kLineBufferBytes.
  line.SetSize(kRecordLineBytes);
  line.data[0] = 0;
}

vFieldProvider::~vFieldProvider() = default;

vFieldProvider::RareParts& vFieldProvider::MakeRare() {
  rare_ = std::make_unique<RareParts>();
  return *rare_;
}

const vFieldProvider::RareParts& vFieldProvider::RareOrEmpty() const {
  static const RareParts none;
  return rare_ ? *rare_ : none;
}

vAddressKeys* vFieldProvider::OwnAddressKeys() {
  if (!ownAddressKeys_) ownAddressKeys_ = std::make_unique<vAddressKeys>();
  return ownAddressKeys_.get();
}

namespace {

// Whether two layouts of 8 to 16 codes are the same: the first and the last
// eight, overlapping, cover them all. Asked for every line, and a layout is
// mostly a dozen codes; the library's compare, a call, took a run of a
// million lines about 1 % more instructions.
[[gnu::always_inline]] inline bool SameCodesOf8To16(const vFields* a, const vFields* b, size_t n) {
  static_assert(sizeof(vFields) == 1);
  uint64_t a0, b0, a1, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + n - 8, 8);
  std::memcpy(&b1, b + n - 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// GiveLayoutTo for layouts not of 8 to 16 codes, or that differ: apart, so
// that the usual test, made for every line, needs no registers saved and
// restored.
[[gnu::noinline]] bool GiveOtherLayout(const vArray<vFields>& from, vArray<vFields>& to) {
  if (to.count == from.count && (from.count == 0 || std::memcmp(to.data, from.data, size_t(from.count)) == 0))
    return false;
  to.SetSize(from.count);
  if (from.count > 0) std::memcpy(to.data, from.data, size_t(from.count) * sizeof(vFields));
  return true;
}

}  // namespace

bool vFieldProvider::GiveLayoutTo(vFieldProvider& record) const {
  record.quotesEscaped = quotesEscaped;
  const int32_t n = layout.count;
  if (record.layout.count == n && n >= 8 && n <= 16 && SameCodesOf8To16(record.layout.data, layout.data, size_t(n)))
    return false;
  return GiveOtherLayout(layout, record.layout);
}

uint32_t WrittenFields(const vArray<vFields>& layout) {
  uint32_t written = 0;
  for (int32_t i = 0; i < layout.count; ++i) {
    const vFields code = layout.data[i];
    switch (code) {
      case kFieldSkip:
      case kFieldUriQuery:
        written |= kCarriedScratch;
        break;
      case kFieldBytesSent:
      case kFieldBytesReceived:
      case kFieldTimeTaken:
        written |= kCarriedScratch | 1u << code;
        break;
      default:
        if (code <= kFieldReferrer && code >= kFieldClientIp) written |= 1u << code;
        break;
    }
  }
  return written;
}

void vFieldProvider::TakeFieldsFrom(const vFieldProvider& from, uint32_t mask) {
  auto has = [mask](vFields code) { return (mask & 1u << code) != 0; };
  auto text = [](vOptStr& to, const vOptStr& source) {
    // Most fields that a layout leaves out are the same text line after line:
    // nothing to copy. A field never filled still gets its buffer.
    if (to.chars.data && to.length == source.length && to.hash == source.hash && to.View() == source.View()) return;
    const std::string_view v = source.View();
    const char* cursor = v.empty() ? "" : v.data();
    StoreField(to, cursor, v.size(), true);
    to.hash = source.hash;
  };
  if (has(kFieldClientIp)) std::memcpy(clientIp, from.clientIp, sizeof clientIp);
  if (has(kFieldUserName)) text(userName, from.userName);
  if (has(kFieldServerIp)) std::memcpy(serverIp, from.serverIp, sizeof serverIp);
  if (has(kFieldMethod)) method = from.method;
  if (has(kFieldUriStem)) {
    text(uri, from.uri);
    uriLowerPending = from.uriLowerPending;
    if (!uriLowerPending) text(Rare().uriLower, from.RareOrEmpty().uriLower);
  }
  if (mask & kCarriedScratch) text(scratch, from.scratch);
  if (has(kFieldStatus)) {
    text(statusText, from.statusText);
    status = from.status;
  }
  if (has(kFieldBytesSent)) bytesSent = from.bytesSent;
  if (has(kFieldBytesReceived)) bytesReceived = from.bytesReceived;
  if (has(kFieldTimeTaken)) timeTaken = from.timeTaken;
  if (has(kFieldVersion)) text(protocol, from.protocol);
  if (has(kFieldHost)) text(host, from.host);
  if (has(kFieldUserAgent)) text(userAgent, from.userAgent);
  if (has(kFieldCookie)) text(Rare().cookie, from.RareOrEmpty().cookie);
  if (has(kFieldReferrer)) {
    text(referrer, from.referrer);
    referrerLowerPending = from.referrerLowerPending;
    if (!referrerLowerPending) text(Rare().referrerLower, from.RareOrEmpty().referrerLower);
  }
}

int32_t vFieldProvider::LineLength() const {
  return line.data ? int32_t(strnlen(line.data, size_t(line.count))) : 0;
}

void vFieldProvider::MakeLineLower() {
  vArray<char>& lineLower = Rare().lineLower;
  if (lineLower.count < kLineBufferBytes) PrepareLineBuffer(lineLower);
  const int32_t n = LineLength();
  LowerAsciiBytes(lineLower.data, line.data, n);
  lineLower.data[n] = 0;
  lineLowerPending = false;
}

std::string_view vFieldProvider::LineLowerView() {
  if (lineLowerPending) MakeLineLower();
  const vArray<char>& lineLower = RareOrEmpty().lineLower;
  if (!lineLower.data || lineLower.count <= 0) return {};
  return std::string_view(lineLower.data, strnlen(lineLower.data, size_t(lineLower.count)));
}

std::string_view vFieldProvider::UriLowerView() {
  if (uriLowerPending) LowerCopy(Rare().uriLower, uri);
  uriLowerPending = false;
  return RareOrEmpty().uriLower.View();
}

std::string_view vFieldProvider::ReferrerLowerView() {
  if (referrerLowerPending) LowerCopy(Rare().referrerLower, referrer);
  referrerLowerPending = false;
  return RareOrEmpty().referrerLower.View();
}

void vFieldProvider::DeliverLine(int length, vRecordCatcher* catcher) {
  line.data[length] = 0;
  if (length > 0 && ParseLine(line.data) && catcher) catcher->CatchRecord(this);
}

bool vFieldProvider::ReadLogLines(vCommonTxtSource* reader, vRecordCatcher* catcher) {
  if (!reader) return true;
  if (catcher && catcher->TakesRecordCopies() && ParsesIntoOtherRecords()) return ReadLogLinesAhead(reader, catcher);
  if (line.count < kLineBufferBytes) PrepareLineBuffer(line);
  reader->Seek(0);
  auto block = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  char* const out = line.data;
  int length = 0;
  // Where the block read last starts in the content.
  int64_t blockAt = 0;
  lineStart = 0;
  for (;;) {
    int n = reader->Read(block.get(), kReadBlockBytes);
    if (n < 0) n = 0;
    const char* p = block.get();
    const char* const end = p + n;
    while (p < end) {
      const char* q = GatherLinePart(p, end, out, length, kMaxLineChars);
      if (q == end) break;
      if (StopAsked()) return true;
      DeliverLine(length, catcher);
      length = 0;
      p = q + 1;
      lineStart = blockAt + (p - block.get());
    }
    blockAt += n;
    if (n < kReadBlockBytes) break;
  }
  // A log still being written (or copied while it was) ends without a line end;
  // its last line is a record all the same.
  if (length > 0 && !StopAsked()) DeliverLine(length, catcher);
  return true;
}
