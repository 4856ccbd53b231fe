#include "app/analysis/vGzReader.h"

#include <cstdio>

#include "app/analysis/vRunMessages.h"
#include "platform/rtl/Paths.h"

namespace {

bool HasGzExtension(const char* name) { return ExtractFileExt(AnsiString(name)).LowerCase() == ".gz"; }

}  // namespace

vGzReader::~vGzReader() {
  if (handle) gzclose(handle);
}

bool vGzReader::IsValidFile(const char* name) {
  if (!name || !*name || !HasGzExtension(name)) return false;
  gzFile probe = gzopen(name, "rb");
  if (!probe) return false;
  char sample[kLogSampleBytes];
  const int got = gzread(probe, sample, sizeof sample);
  gzclose(probe);
  return got > 0 && IsLogSample(sample, got);
}

bool vGzReader::Open(const char* name) {
  if (handle) {
    gzclose(handle);
    handle = nullptr;
  }
  damaged = false;
  reported_ = false;
  if (!name) return true;
  handle = gzopen(name, "rb");
  openName_ = name;
  // Lines are read in 1 MB blocks; a larger input buffer saves system calls.
  if (handle) gzbuffer(handle, 131072);
  return handle != nullptr;
}

int vGzReader::Read(void* buffer, int n) {
  if (!handle || !buffer || n <= 0 || damaged) return 0;
  const int got = gzread(handle, buffer, unsigned(n));
  // zlib flags a cut-off stream while it still holds decompressed bytes: a
  // full read may have more behind it; a short or failed one is the end.
  if (got == n) return got;
  int errnum = Z_OK;
  const char* why = gzerror(handle, &errnum);
  if (got < 0 || (errnum != Z_OK && errnum != Z_STREAM_END)) {
    damaged = true;
    if (!reported_) {
      reported_ = true;
      AddRunMessage("Damaged or incomplete gzip file, read up to the damage: " + openName_ +
                    (why && *why ? AnsiString(" (") + why + ")" : AnsiString()));
    }
  }
  return got > 0 ? got : 0;
}

void vGzReader::Seek(int64_t position) {
  if (!handle) return;
  damaged = false;
  gzclearerr(handle);
  gzseek(handle, z_off_t(position), SEEK_SET);
}
