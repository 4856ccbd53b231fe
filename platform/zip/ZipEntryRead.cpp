/*
 * Reads one named entry of a small zip archive straight from memory. ReadZipEntryDirectly finds
 * the end record, walks the central directory to the name, matches the local header against it,
 * then decrypts, unpacks and checks the CRC. False covers a missing name, a wrong password, damage
 * and any format not handled here alike; out changes only on success.
 */
#include "platform/zip/ZipEntryRead.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "platform/rtl/FileSystem.h"
#include "platform/zip/Crc32.h"

namespace {

// Larger archives and entries are left to libzip: the whole file and the
// whole entry are read here at once.
constexpr int64_t kMaxArchiveBytes = 1 << 20;
// Caps the buffer that is allocated from the directory's stated size, before a byte is unpacked.
constexpr uint32_t kMaxEntryBytes = 16u << 20;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kCryptHeaderBytes = 12;
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagDataDescriptor = 1u << 3;
constexpr uint16_t kFlagStrongEncryption = 1u << 6;
constexpr uint16_t kFlagUtf8 = 1u << 11;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// Built byte by byte, so any alignment and host byte order will do: 50 4B gives 0x4B50.
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The size is asked first, so a large archive goes to libzip unread.
bool ReadSmallArchive(const char* path, std::string& bytes) {
  // The lower bound keeps size - kEndRecordBytes from wrapping in the caller; it is tested again
  // after reading, as the file may have changed size in between.
  const auto small = [](int64_t size) { return size >= int64_t(kEndRecordBytes) && size <= kMaxArchiveBytes; };
  return small(FileSizeByName(path)) && ReadFileBytes(path, bytes) && small(int64_t(bytes.size()));
}

// The traditional PKWARE stream cipher.
class PkwareKeys {
public:
  explicit PkwareKeys(const char* password) {
    for (const char* p = password; *p; ++p) Update(uint8_t(*p));
  }
  // Call once per byte, in order and from the crypt header on: each plain byte moves the keys that
  // decrypt the next.
  uint8_t Decrypt(uint8_t c) {
    // With t at most 0xFFFF the product below still fits 32 bits.
    const uint32_t t = (keys_[2] | 2) & 0xFFFF;
    const uint8_t plain = uint8_t(c ^ uint8_t((t * (t ^ 1)) >> 8));
    Update(plain);
    return plain;
  }

private:
  // The bare table step; zlib's crc32 would complement the register on both sides and give other
  // keys.
  static uint32_t Crc(uint32_t crc, uint8_t c) { return uint32_t(crcTable_[(crc ^ c) & 0xFF]) ^ (crc >> 8); }
  // The order matters: each key takes in the new value of the one before.
  void Update(uint8_t c) {
    keys_[0] = Crc(keys_[0], c);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = Crc(keys_[2], uint8_t(keys_[1] >> 24));
  }
  static inline const z_crc_t* crcTable_ = get_crc_table();
  uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Expects out already sized to the entry's full length. Negative window bits mean raw deflate
// without a zlib header, and a stream that ends short of that length, or runs beyond it, fails.
bool Inflate(const unsigned char* data, size_t n, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = uInt(n);
  z.next_out = reinterpret_cast<unsigned char*>(out.data());
  z.avail_out = uInt(out.size());
  const int result = inflate(&z, Z_FINISH);
  const bool whole = result == Z_STREAM_END && z.avail_out == 0;
  inflateEnd(&z);
  return whole;
}

}  // namespace

bool ReadZipEntryDirectly(const char* path, std::string_view name, const char* password, std::string& out) {
  std::string file;
  if (!ReadSmallArchive(path, file)) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  const size_t size = file.size();
  // The end record, after a comment of up to 64 KiB; it must close the file.
  size_t end = size - kEndRecordBytes;
  for (;; --end) {
    // The comment length must reach the file's end exactly, so a stray signature inside a comment
    // is normally passed over. A 1000-byte file with a 10-byte comment starts at 978 and matches
    // at 968: 968 + 22 + 10.
    if (U32(bytes + end) == 0x06054B50u && end + kEndRecordBytes + U16(bytes + end + 20) == size) break;
    if (end == 0 || size - end > kEndRecordBytes + 0xFFFF) return false;
  }
  const unsigned char* e = bytes + end;
  const uint16_t entries = U16(e + 10);
  const uint32_t directoryBytes = U32(e + 12), directoryAt = U32(e + 16);
  // One disk, no 64-bit records, and the directory right before the end.
  if (U16(e + 4) != 0 || U16(e + 6) != 0 || U16(e + 8) != entries || entries == 0xFFFF ||
      directoryAt == 0xFFFFFFFFu || size_t(directoryAt) + directoryBytes != end)
    return false;
  size_t at = directoryAt;
  for (uint16_t i = 0; i < entries; ++i) {
    if (at + kCentralHeaderBytes > end || U32(bytes + at) != 0x02014B50u) return false;
    const unsigned char* c = bytes + at;
    const uint16_t flags = U16(c + 8), method = U16(c + 10), nameBytes = U16(c + 28);
    const size_t next = at + kCentralHeaderBytes + nameBytes + U16(c + 30) + U16(c + 32);
    if (next > end) return false;
    const std::string_view entryName(reinterpret_cast<const char*>(c + kCentralHeaderBytes), nameBytes);
    // The first entry of that name decides; a later duplicate is not tried.
    if (entryName != name) {
      at = next;
      continue;
    }
    // Names outside ASCII are compared by libzip after their conversion.
    if (!(flags & kFlagUtf8))
      for (const char ch : entryName)
        if (uint8_t(ch) >= 0x80) return false;
    const bool encrypted = flags & kFlagEncrypted;
    if ((flags & kFlagStrongEncryption) || (method != kMethodStored && method != kMethodDeflated) ||
        (encrypted && !password))
      return false;
    // Taken from the directory, since the local header may hold zeros here when a data descriptor
    // follows the data.
    const uint32_t crc = U32(c + 16), packed = U32(c + 20), unpacked = U32(c + 24), localAt = U32(c + 42);
    if (unpacked > kMaxEntryBytes || localAt >= directoryAt) return false;
    if (localAt + kLocalHeaderBytes > directoryAt || U32(bytes + localAt) != 0x04034B50u) return false;
    const unsigned char* l = bytes + localAt;
    // The name compare may pass directoryAt but stays inside the file: the central header just
    // checked, with a name as long, lies beyond it.
    if (U16(l + 6) != flags || U16(l + 8) != method || U16(l + 26) != nameBytes ||
        std::memcmp(l + kLocalHeaderBytes, entryName.data(), nameBytes) != 0)
      return false;
    // The local extra field can differ in length from the central one, so its own length counts.
    const size_t dataAt = localAt + kLocalHeaderBytes + nameBytes + U16(l + 28);
    // The first test keeps the subtraction from wrapping.
    if (dataAt > directoryAt || packed > directoryAt - dataAt) return false;
    std::string data(reinterpret_cast<const char*>(bytes + dataAt), packed);
    auto* d = reinterpret_cast<unsigned char*>(data.data());
    size_t skip = 0;
    if (encrypted) {
      if (packed < kCryptHeaderBytes) return false;
      PkwareKeys keys(password);
      for (size_t k = 0; k < data.size(); ++k) d[k] = keys.Decrypt(d[k]);
      // The header's last byte checks the password against the CRC's high
      // byte, or the time's where the sizes follow the data.
      const uint8_t check = flags & kFlagDataDescriptor ? uint8_t(U16(c + 12) >> 8) : uint8_t(crc >> 24);
      // One byte lets about one wrong password in 256 through; the CRC of the unpacked data
      // catches those.
      if (d[kCryptHeaderBytes - 1] != check) return false;
      skip = kCryptHeaderBytes;
    }
    std::string plain(unpacked, '\0');
    if (method == kMethodStored) {
      // The packed size includes the crypt header: 5 stored bytes, encrypted, have packed 17, and
      // 17 - 12 = 5.
      if (packed - skip != unpacked) return false;
      if (unpacked) std::memcpy(plain.data(), d + skip, unpacked);
    } else if (unpacked == 0 || !Inflate(d + skip, packed - skip, plain)) {
      // An empty deflated entry is declined as well, while an empty stored one is read.
      return false;
    }
    if (Crc32(0, plain.data(), plain.size()) != crc) return false;
    out = std::move(plain);
    return true;
  }
  return false;
}
