#include "app/analysis/GzipStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/analysis/vCommonTxtSource.h"
#include "platform/rtl/FileSystem.h"
#include "platform/zip/Crc32.h"

namespace {

// Compressed bytes read at once; a million lines are about 18 MB of them.
constexpr unsigned kInputBytes = 65536;
// What a forward seek decompresses into and drops.
constexpr int kSkipBytes = 65536;

constexpr int kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10, kFlagsReserved = 0xE0;

}  // namespace

GzipStream::~GzipStream() {
  if (inflating_) inflateEnd(&z_);
  if (fd_ >= 0) close(fd_);
}

bool GzipStream::Open(const char* path) {
  fd_ = OpenRegularFile(AnsiString(path));
  if (fd_ < 0) return false;
  in_ = std::make_unique_for_overwrite<unsigned char[]>(kInputBytes);
  // Raw deflate: the gzip wrapper is read here.
  if (inflateInit2(&z_, -15) != Z_OK) {
    Fail(Z_MEM_ERROR, "out of memory");
    return true;
  }
  inflating_ = true;
  z_.next_in = in_.get();
  z_.avail_in = 0;
  return true;
}

void GzipStream::Fail(int error, const char* why) {
  error_ = error;
  why_ = why;
}

// Tops up the input after what is left of it; false when nothing more came.
bool GzipStream::Fill() {
  if (eof_ || fd_ < 0) return false;
  if (z_.avail_in > 0 && z_.next_in != in_.get()) std::memmove(in_.get(), z_.next_in, z_.avail_in);
  z_.next_in = in_.get();
  const unsigned had = z_.avail_in;
  while (z_.avail_in < kInputBytes) {
    const ssize_t got = read(fd_, in_.get() + z_.avail_in, kInputBytes - z_.avail_in);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail(Z_ERRNO, std::strerror(errno));
      return false;
    }
    if (got == 0) {
      eof_ = true;
      break;
    }
    z_.avail_in += unsigned(got);
    fileRead_ += got;
    CountLogFileBytes(got);
  }
  return z_.avail_in > had;
}

int GzipStream::NextByte() {
  if (z_.avail_in == 0 && !Fill()) return -1;
  --z_.avail_in;
  return *z_.next_in++;
}

// At a member's start or past one's end: another member, the content of a
// file that has no gzip header, or the end.
void GzipStream::Look() {
  if (z_.avail_in < 2) Fill();
  if (error_ != Z_OK) return;
  if (z_.avail_in == 0) {
    step_ = Step::End;
  } else if (z_.avail_in >= 2 && z_.next_in[0] == 0x1F && z_.next_in[1] == 0x8B) {
    step_ = Step::Header;
  } else if (metMember_) {
    step_ = Step::End;
  } else {
    step_ = Step::Copy;
  }
}

// The member's header up to its deflate data, checked as zlib checks it.
bool GzipStream::ReadHeader() {
  unsigned char fixed[10];
  for (unsigned char& b : fixed) {
    const int c = NextByte();
    if (c < 0) return false;
    b = static_cast<unsigned char>(c);
  }
  if (fixed[2] != Z_DEFLATED) {
    Fail(Z_DATA_ERROR, "unknown compression method");
    return false;
  }
  const int flags = fixed[3];
  if (flags & kFlagsReserved) {
    Fail(Z_DATA_ERROR, "unknown header flags set");
    return false;
  }
  const bool checked = flags & kFlagHeaderCrc;
  uint32_t crc = checked ? Crc32(0, fixed, sizeof fixed) : 0;
  auto next = [&]() {
    const int c = NextByte();
    if (c >= 0 && checked) {
      const unsigned char b = static_cast<unsigned char>(c);
      crc = Crc32(crc, &b, 1);
    }
    return c;
  };
  if (flags & kFlagExtra) {
    const int lo = next(), hi = lo < 0 ? -1 : next();
    if (hi < 0) return false;
    for (int n = lo | hi << 8; n > 0; --n)
      if (next() < 0) return false;
  }
  for (const int field : {kFlagName, kFlagComment}) {
    if (!(flags & field)) continue;
    for (int c; (c = next()) != 0;)
      if (c < 0) return false;
  }
  if (checked) {
    const int lo = NextByte(), hi = lo < 0 ? -1 : NextByte();
    if (hi < 0) return false;
    if (uint32_t(lo | hi << 8) != (crc & 0xFFFF)) {
      Fail(Z_DATA_ERROR, "header crc mismatch");
      return false;
    }
  }
  inflateReset(&z_);
  crc_ = 0;
  size_ = 0;
  metMember_ = true;
  return true;
}

// The member's CRC-32 and size, each once its four bytes are there.
bool GzipStream::CheckTrailer() {
  uint32_t words[2];
  for (int w = 0; w < 2; ++w) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = NextByte();
      if (c < 0) return false;
      v |= uint32_t(c) << (8 * i);
    }
    words[w] = v;
    if (w == 0 && v != crc_) {
      Fail(Z_DATA_ERROR, "incorrect data check");
      return false;
    }
  }
  if (words[1] != size_) {
    Fail(Z_DATA_ERROR, "incorrect length check");
    return false;
  }
  return true;
}

// Up to n bytes into out; stops early at the end or at an error.
int GzipStream::Produce(unsigned char* out, int n) {
  int made = 0;
  while (error_ == Z_OK && step_ != Step::End) {
    if (made == n) break;
    switch (step_) {
      case Step::Look:
        Look();
        break;
      case Step::Header:
        if (!ReadHeader() && error_ == Z_OK) Fail(Z_BUF_ERROR, "unexpected end of file");
        if (error_ == Z_OK) step_ = Step::Inflate;
        break;
      case Step::Copy: {
        const unsigned take = std::min(z_.avail_in, unsigned(n - made));
        if (take > 0) {
          std::memcpy(out + made, z_.next_in, take);
          z_.next_in += take;
          z_.avail_in -= take;
          made += int(take);
          break;
        }
        if (eof_) {
          step_ = Step::End;
          break;
        }
        // The rest straight from the file.
        const ssize_t got = read(fd_, out + made, size_t(n - made));
        if (got < 0 && errno == EINTR) break;
        if (got < 0) {
          Fail(Z_ERRNO, std::strerror(errno));
        } else if (got == 0) {
          eof_ = true;
        } else {
          made += int(got);
        }
        break;
      }
      case Step::Inflate: {
        // At the end of the input inflate may still hold a match or bits to
        // give out; the file is cut once it gives nothing more.
        if (z_.avail_in == 0 && !Fill() && error_ != Z_OK) break;
        unsigned char* const from = out + made;
        z_.next_out = from;
        z_.avail_out = unsigned(n - made);
        const int ret = inflate(&z_, Z_NO_FLUSH);
        const unsigned got = unsigned(z_.next_out - from);
        crc_ = Crc32(crc_, from, got);
        size_ += got;
        made += int(got);
        if (ret == Z_BUF_ERROR && got == 0 && z_.avail_in == 0) {
          Fail(Z_BUF_ERROR, "unexpected end of file");
        } else if (ret == Z_STREAM_END) {
          step_ = Step::Trailer;
        } else if (ret == Z_DATA_ERROR) {
          Fail(Z_DATA_ERROR, z_.msg ? z_.msg : "compressed data error");
        } else if (ret == Z_MEM_ERROR) {
          Fail(Z_MEM_ERROR, "out of memory");
        } else if (ret == Z_STREAM_ERROR || ret == Z_NEED_DICT) {
          Fail(Z_STREAM_ERROR, "internal error: inflate stream corrupt");
        }
        break;
      }
      case Step::Trailer:
        if (CheckTrailer()) {
          step_ = Step::Look;
        } else if (error_ == Z_OK) {
          Fail(Z_BUF_ERROR, "unexpected end of file");
        }
        break;
      case Step::End:
        break;
    }
  }
  return made;
}

int GzipStream::Read(void* buffer, int n) {
  if (fd_ < 0 || !buffer || n <= 0) return 0;
  if (error_ != Z_OK && error_ != Z_BUF_ERROR) return -1;
  if (skip_ > 0) {
    auto scratch = std::make_unique_for_overwrite<unsigned char[]>(kSkipBytes);
    while (skip_ > 0 && error_ == Z_OK && step_ != Step::End) {
      const int got = Produce(scratch.get(), int(std::min<int64_t>(skip_, kSkipBytes)));
      skip_ -= got;
      position_ += got;
    }
    skip_ = 0;
    if (error_ != Z_OK && error_ != Z_BUF_ERROR) return -1;
  }
  // What was made before damage is content too: the next read tells it.
  const int made = Produce(static_cast<unsigned char*>(buffer), n);
  if (made == 0 && error_ != Z_OK && error_ != Z_BUF_ERROR) return -1;
  position_ += made;
  return made;
}

void GzipStream::Rewind() {
  lseek(fd_, 0, SEEK_SET);
  fileRead_ = 0;
  z_.next_in = in_.get();
  z_.avail_in = 0;
  eof_ = false;
  metMember_ = false;
  step_ = Step::Look;
  position_ = 0;
}

void GzipStream::Seek(int64_t position) {
  if (fd_ < 0) return;
  const bool failed = error_ != Z_OK;
  error_ = Z_OK;
  why_.clear();
  if (position < 0) return;
  if (step_ == Step::Copy && !failed) {
    // A file without a header is its content: straight there.
    lseek(fd_, off_t(position), SEEK_SET);
    fileRead_ = position;
    z_.avail_in = 0;
    eof_ = false;
    position_ = position;
    skip_ = 0;
    return;
  }
  if (failed || position < position_) Rewind();
  skip_ = position - position_;
}
