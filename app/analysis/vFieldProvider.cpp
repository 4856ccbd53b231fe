#include "app/analysis/vFieldProvider.h"

#include <cstring>
#include <memory>

#include "app/analysis/LineEnd.h"

namespace {

void PrepareLineBuffer(vArray<char>& buffer) {
  buffer.SetSize(kLineBufferBytes);
  std::memset(buffer.data, 0, kLineBufferBytes);
}

}  // namespace

vFieldProvider::vFieldProvider(vAModule* ownerModule) : owner(ownerModule) {
  PrepareLineBuffer(line);
  PrepareLineBuffer(lineLower);
  for (vOptStr* field : {&uri, &uriLower, &userName, &host, &protocol, &referrer, &referrerLower, &userAgent, &cookie,
                         &statusText, &scratch})
    PrepareTextField(*field);
}

vFieldProvider::vFieldProvider(vAModule* ownerModule, RecordOnly) : owner(ownerModule) {
  // Left unfilled: a line writes its own bytes and zero, and pages that no
  // line reaches are never touched.
  line.SetSize(kLineBufferBytes);
  line.data[0] = 0;
}

vFieldProvider::~vFieldProvider() = default;

void vFieldProvider::GiveLayoutTo(vFieldProvider& record) const {
  if (record.layout.count == layout.count &&
      (layout.count == 0 || std::memcmp(record.layout.data, layout.data, size_t(layout.count) * sizeof(vFields)) == 0))
    return;
  record.layout.SetSize(layout.count);
  if (layout.count > 0) std::memcpy(record.layout.data, layout.data, size_t(layout.count) * sizeof(vFields));
}

int32_t vFieldProvider::LineLength() const {
  return line.data ? int32_t(strnlen(line.data, size_t(line.count))) : 0;
}

void vFieldProvider::MakeLineLower() {
  if (lineLower.count < kLineBufferBytes) PrepareLineBuffer(lineLower);
  const int32_t n = LineLength();
  LowerAsciiBytes(lineLower.data, line.data, n);
  lineLower.data[n] = 0;
  lineLowerPending = false;
}

std::string_view vFieldProvider::LineLowerView() {
  if (lineLowerPending) MakeLineLower();
  if (!lineLower.data || lineLower.count <= 0) return {};
  return std::string_view(lineLower.data, strnlen(lineLower.data, size_t(lineLower.count)));
}

std::string_view vFieldProvider::UriLowerView() {
  if (uriLowerPending) LowerCopy(uriLower, uri);
  uriLowerPending = false;
  return uriLower.View();
}

std::string_view vFieldProvider::ReferrerLowerView() {
  if (referrerLowerPending) LowerCopy(referrerLower, referrer);
  referrerLowerPending = false;
  return referrerLower.View();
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
  for (;;) {
    int n = reader->Read(block.get(), kReadBlockBytes);
    if (n < 0) n = 0;
    const char* p = block.get();
    const char* const end = p + n;
    while (p < end) {
      const char* q = GatherLinePart(p, end, out, length, kMaxLineChars);
      if (q == end) break;
      if (stopFlag && *stopFlag) return true;
      DeliverLine(length, catcher);
      length = 0;
      p = q + 1;
    }
    if (n < kReadBlockBytes) break;
  }
  // A log still being written (or copied while it was) ends without a line end;
  // its last line is a record all the same.
  if (length > 0 && !(stopFlag && *stopFlag)) DeliverLine(length, catcher);
  return true;
}

bool vFieldProvider::ReadFileTimeSpan(vCommonTxtSource* reader, double* first, double* last) {
  if (!reader) return false;
  char head[kTimeSpanHeadBytes + 1] = {};
  reader->Seek(0);
  int headCount = reader->Read(head, kTimeSpanHeadBytes);
  if (headCount < 0) headCount = 0;
  head[headCount] = 0;
  if (!first) return IsOwnFormat(head, kTimeSpanHeadBytes);
  *first = GetLineTime(head);
  if (*first == 0) return false;

  // The tail: the last (at most) 2048 bytes of the content, zero-terminated.
  char tail[kTimeSpanHeadBytes + 1] = {};
  int tailLength = 0;
  const int64_t size = reader->GetSize();
  if (size == kUnknownLogSize) {
    // The size of compressed content is not known: read on to its end and keep
    // a window of its last bytes, unless an earlier run did so.
    tailLength = reader->RememberedTail(tail, kTimeSpanHeadBytes);
    if (tailLength < 0) {
      std::memcpy(tail, head, size_t(headCount));
      tailLength = headCount;
      auto chunk = std::make_unique_for_overwrite<char[]>(kGzTailChunkBytes);
      for (;;) {
        int got = reader->Read(chunk.get(), kGzTailChunkBytes);
        if (got < 0) got = 0;
        if (got >= kTimeSpanHeadBytes) {
          std::memcpy(tail, chunk.get() + got - kTimeSpanHeadBytes, kTimeSpanHeadBytes);
          tailLength = kTimeSpanHeadBytes;
        } else if (got > 0) {
          const int keep = tailLength + got > kTimeSpanHeadBytes ? kTimeSpanHeadBytes - got : tailLength;
          std::memmove(tail, tail + tailLength - keep, size_t(keep));
          std::memcpy(tail + keep, chunk.get(), size_t(got));
          tailLength = keep + got;
        }
        if (got < kGzTailChunkBytes) break;
      }
      reader->RememberTail(tail, tailLength, kTimeSpanHeadBytes);
    }
  } else {
    const int64_t known = size < 0 ? 0 : size;
    const int want = known < kTimeSpanHeadBytes ? int(known) : kTimeSpanHeadBytes;
    reader->Seek(known - want);
    const int got = want > 0 ? reader->Read(tail, want) : 0;
    tailLength = want;
    if (got >= 0 && got < want) std::memset(tail + got, 0, size_t(want - got));
  }
  tail[tailLength] = 0;

  // The last line starts after the last line end that has at least 21 bytes
  // after it, so that a short final fragment or a trailing line end is passed over.
  const int bufferLength = tailLength + 1;
  int start = 0;
  for (int i = bufferLength - 2; i >= 0; --i) {
    if ((tail[i] == '\r' || tail[i] == '\n') && i < bufferLength - 22) {
      start = i + 1;
      break;
    }
  }
  if (last) *last = GetLineTime(tail + start);
  return true;
}
