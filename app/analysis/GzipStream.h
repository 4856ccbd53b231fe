// The content of a gzip file read straight through zlib's inflate: members
// one after another, each header read and each trailer checked here, so
// that the check of a quarter of a gigabyte a million lines uses the
// processor's fastest CRC-32. Reads as zlib's gzread does: a file without a
// gzip header is its own content, whatever follows the last member is
// ignored, a cut file gives what it holds and says so; damage ends the
// content after every byte decompressed before it (gzread drops the bytes
// of the read that met it, so what it kept depended on the reads' sizes).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>

class GzipStream {
public:
  GzipStream() = default;
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  ~GzipStream();

  // False when the file cannot be opened for reading.
  bool Open(const char* path);
  // Up to n bytes of content, decompressed straight into the buffer: the
  // count, fewer at the end or where damage stops the reading; -1 once
  // damage or a failed read left nothing more. What is given does not
  // depend on how much each read asks for.
  int Read(void* buffer, int n);
  // Position counted in content from its start; a seek back reads again from
  // the start. Clears what a read met.
  void Seek(int64_t position);
  // Z_OK, Z_BUF_ERROR where the file ended early, else what stopped the
  // reading; and its words, as zlib words them.
  int Error() const { return error_; }
  const std::string& Why() const { return why_; }
  // Bytes of the file the content read so far was made from.
  int64_t FileBytesTaken() const { return fileRead_ - int64_t(z_.avail_in); }

private:
  enum class Step { Look, Copy, Header, Inflate, Trailer, End };
  bool Fill();
  int NextByte();
  bool ReadHeader();
  bool CheckTrailer();
  void Look();
  int Produce(unsigned char* out, int n);
  void Fail(int error, const char* why);
  void Rewind();

  int fd_ = -1;
  z_stream z_{};
  bool inflating_ = false;  // z_ initialised
  std::unique_ptr<unsigned char[]> in_;
  bool eof_ = false;        // the file read to its end
  bool metMember_ = false;  // bytes without a header after a member are not content
  Step step_ = Step::Look;
  uint32_t crc_ = 0, size_ = 0;  // of the member's content so far
  int64_t position_ = 0, skip_ = 0;
  int64_t fileRead_ = 0;  // bytes read from the file since its start
  int error_ = Z_OK;
  std::string why_;
};
