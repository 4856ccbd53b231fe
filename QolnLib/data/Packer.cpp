#include "QolnLib/data/Packer.h"

#include <cstring>

#include <zlib.h>

namespace {

enum class Method { None, Pak1, Best, Fast };

Method MethodOf(const char* name) {
  if (!name) return Method::None;
  if (std::strcmp(name, "zlib_pak1") == 0) return Method::Pak1;
  if (std::strcmp(name, "zlib_best") == 0) return Method::Best;
  if (std::strcmp(name, "zlib_fast") == 0) return Method::Fast;
  return Method::None;
}

// Success only when the stream reached its end: a destination that runs out
// first would otherwise store a cut stream as a good one.
bool Deflate(const void* source, int32_t length, int level, void* destination, int32_t& size) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  if (deflateInit(&s, level) != Z_OK) return false;
  s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  s.avail_in = uInt(length);
  s.next_out = static_cast<Bytef*>(destination);
  s.avail_out = uInt(size);
  int r = deflate(&s, Z_NO_FLUSH);
  if (r == Z_OK || r == Z_BUF_ERROR) r = deflate(&s, Z_FINISH);
  const bool ended = r == Z_STREAM_END;
  const bool closed = deflateEnd(&s) == Z_OK;
  size = int32_t(s.total_out);
  return ended && closed;
}

bool Inflate(const void* source, int32_t length, void* destination, int32_t& size) {
  z_stream s;
  std::memset(&s, 0, sizeof s);
  s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
  s.avail_in = uInt(length);
  if (inflateInit(&s) != Z_OK) return false;
  s.next_out = static_cast<Bytef*>(destination);
  s.avail_out = uInt(size);
  bool ended = false;
  for (;;) {
    const int r = inflate(&s, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      ended = true;
      break;
    }
    // A preset dictionary is never written by these methods: such a stream
    // ends here rather than being fed to inflate again.
    // zlib answers Z_BUF_ERROR once no progress is possible (input or output
    // space used up), so the loop always ends.
    if (r != Z_OK) break;
  }
  const bool closed = inflateEnd(&s) == Z_OK;
  size = int32_t(s.total_out);
  return ended && closed;
}

}  // namespace

bool TCompressor::Process(bool pack, const void* source, const char* method, int32_t* size, int32_t sourceLength,
                          void* destination) {
  const Method m = MethodOf(method);
  if (m == Method::None || !size || *size < 0 || sourceLength < 0) return false;
  if ((sourceLength > 0 && !source) || (*size > 0 && !destination)) return false;
  // zlib wants a valid pointer even for no bytes.
  static const Bytef kNothing = 0;
  Bytef none = 0;
  if (!source) source = &kNothing;
  if (!destination) destination = &none;

  if (m == Method::Pak1) {
    uLongf out = uLongf(*size);
    const int r = pack ? compress(static_cast<Bytef*>(destination), &out, static_cast<const Bytef*>(source),
                                  uLong(sourceLength))
                       : uncompress(static_cast<Bytef*>(destination), &out, static_cast<const Bytef*>(source),
                                    uLong(sourceLength));
    if (r != Z_OK) return false;
    *size = int32_t(out);
    return true;
  }
  if (pack) return Deflate(source, sourceLength, m == Method::Best ? 9 : 1, destination, *size);
  return Inflate(source, sourceLength, destination, *size);
}
