// The gzip reader against zlib's own gzread over files the tests put together
// member by member: the same content, the same damage and the same words;
// where damage stops the reading, every byte decompressed before it, of
// which gzread keeps all but those of the read that met it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "app/analysis/vGzReader.h"

using namespace logtest;

namespace {

// Log-like text with enough random digits that its deflate data spans
// several of the reader's input buffers.
std::string Content(size_t lines, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (size_t i = 0; i < lines; ++i)
    text += "10.0." + std::to_string(random() % 256) + "." + std::to_string(random() % 256) + " - - \"GET /p" +
            std::to_string(random()) + std::to_string(random()) + " HTTP/1.1\" 200 " + std::to_string(i) + "\n";
  return text;
}

void PutLE(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

struct MemberShape {
  std::string extra, name, comment;
  bool headerCrc = false;
  uint32_t crcChange = 0, sizeChange = 0;  // xor-ed into the trailer
};

// One gzip member: header, raw deflate data, CRC-32 and size.
std::string Member(const std::string& content, const MemberShape& shape = {}) {
  std::string m = "\x1f\x8b\x08";
  const int flags = (shape.headerCrc ? 2 : 0) | (shape.extra.empty() ? 0 : 4) | (shape.name.empty() ? 0 : 8) |
                    (shape.comment.empty() ? 0 : 16);
  m += char(flags);
  PutLE(m, 0x5F000000u, 4);
  m += '\0';
  m += '\3';
  if (!shape.extra.empty()) {
    PutLE(m, uint32_t(shape.extra.size()), 2);
    m += shape.extra;
  }
  if (!shape.name.empty()) m += shape.name + '\0';
  if (!shape.comment.empty()) m += shape.comment + '\0';
  if (shape.headerCrc) PutLE(m, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data()), uInt(m.size()))), 2);
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, uLong(content.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = uInt(content.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = uInt(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  m += packed;
  PutLE(m, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size()))) ^ shape.crcChange, 4);
  PutLE(m, uint32_t(content.size()) ^ shape.sizeChange, 4);
  return m;
}

struct Reading {
  std::string content;
  std::vector<std::string> messages;
  bool damaged = false;
};

// The whole file in reads of `block` bytes, after a first read of `head`.
Reading ByReader(const std::string& path, int head, int block) {
  MessageRecorder messages;
  Reading r;
  vGzReader reader;
  EXPECT_TRUE(reader.Open(path.c_str()));
  std::string buffer(size_t(std::max(head, block)), '\0');
  for (int n = head > 0 ? head : block, got; (got = reader.Read(buffer.data(), n)) > 0; n = block) {
    r.content.append(buffer.data(), size_t(got));
    if (got < n) break;
  }
  EXPECT_EQ(reader.Read(buffer.data(), block), 0);
  r.damaged = reader.damaged;
  r.messages = messages.lines;
  return r;
}

// The same through gzread, as the reader read before, its message built
// from gzerror.
Reading ByZlib(const std::string& path, int head, int block) {
  Reading r;
  gzFile f = gzopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  gzbuffer(f, 131072);
  std::string buffer(size_t(std::max(head, block)), '\0');
  int got = 0;
  for (int n = head > 0 ? head : block; (got = gzread(f, buffer.data(), unsigned(n))) > 0; n = block) {
    r.content.append(buffer.data(), size_t(got));
    if (got < n) break;
  }
  int err = Z_OK;
  const char* why = gzerror(f, &err);
  r.damaged = got < 0 || (err != Z_OK && err != Z_STREAM_END);
  // gzerror puts the file's name before the damage; the reader names it once.
  std::string damage = why ? why : "";
  if (damage.starts_with(path + ": ")) damage.erase(0, path.size() + 2);
  if (r.damaged)
    r.messages.push_back("Damaged or incomplete gzip file, read up to the damage: " + path +
                         (!damage.empty() ? " (" + damage + ")" : std::string()));
  gzclose(f);
  return r;
}

struct FileCase {
  const char* name;
  std::string bytes;
  const char* content;  // expected content: a name below, or null for what gzread gives
  bool damaged;
  const char* why;  // the end of the message; null for none
};

// Contents a, b and c are Content(9000, 1), Content(2000, 2), Content(40, 3).
std::vector<FileCase> Cases() {
  const std::string a = Content(9000, 1), b = Content(2000, 2), c = Content(40, 3);
  const std::string one = Member(a);
  MemberShape full{"\x41\x70\x02\x00xy", "access.log", "made by the test", true};
  MemberShape badHeaderCrc = full;
  badHeaderCrc.comment = "changed after";
  std::string headerWithWrongCrc = Member(c, full);
  headerWithWrongCrc.replace(headerWithWrongCrc.find("made by"), 7, "MADE BY");
  std::string corrupt = one;
  corrupt[10] = char(0x07);  // a reserved block type
  std::string method = one;
  method[2] = char(7);
  std::string reserved = one;
  reserved[3] = char(0x20);
  return {
      {"one member", one, "a", false, nullptr},
      {"several members", Member(a) + Member(b) + Member("") + Member(c), "abc", false, nullptr},
      {"every header field", Member(c, full) + Member(b, full), "cb", false, nullptr},
      {"wrong header crc", headerWithWrongCrc, "", true, "header crc mismatch"},
      {"wrong crc", Member(b) + Member(c, {"", "", "", false, 0x10, 0}), "bc", true, "incorrect data check"},
      {"wrong size", Member(c) + Member(b, {"", "", "", false, 0, 0x100}), "cb", true, "incorrect length check"},
      {"cut member", one.substr(0, one.size() / 2), nullptr, true, "unexpected end of file"},
      {"cut trailer", one.substr(0, one.size() - 3), "a", true, "unexpected end of file"},
      {"cut header", Member(c) + Member(b).substr(0, 7), "c", true, "unexpected end of file"},
      {"corrupt data", corrupt, "", true, "invalid block type"},
      {"unknown method", method, "", true, "unknown compression method"},
      {"reserved flags", reserved, "", true, "unknown header flags set"},
      {"trailing garbage", Member(b) + "not a member at all\n", "b", false, nullptr},
      {"trailing byte", Member(b) + "\x1f", "b", false, nullptr},
      {"trailing zeros", Member(b) + std::string(1000, '\0'), "b", false, nullptr},
      {"plain file", a, "a", false, nullptr},
      {"one byte", "\x1f", "1", false, nullptr},
      {"empty file", "", "", false, nullptr},
  };
}

TEST(GzReaderMembers, ReadsAsZlibDoes) {
  ScratchDir dir;
  const std::string texts[] = {Content(9000, 1), Content(2000, 2), Content(40, 3)};
  auto expected = [&](const char* names) {
    std::string text;
    for (const char* n = names; *n; ++n) text += *n == '1' ? std::string("\x1f") : texts[*n - 'a'];
    return text;
  };
  for (const FileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("case.gz", c.bytes);
    // The program's own ways: blocks of 256 KiB, chunks of 512 KiB after a
    // 2 KB head; and small reads.
    const std::pair<int, int> ways[] = {{0, 262144}, {2048, 524288}, {0, 4096}, {1, 65536}};
    std::string first;
    for (const auto& [head, block] : ways) {
      SCOPED_TRACE(std::to_string(head) + " then " + std::to_string(block));
      const Reading mine = ByReader(path, head, block), zlib = ByZlib(path, head, block);
      if (c.content) {
        EXPECT_TRUE(mine.content == expected(c.content)) << mine.content.size();
      } else {
        EXPECT_TRUE(mine.content == zlib.content) << mine.content.size() << " " << zlib.content.size();
      }
      // gzread gives the same, but where damage stops it, less by what its
      // read that met the damage had made.
      const bool shorter = c.damaged && std::string(c.why) != "unexpected end of file";
      EXPECT_TRUE(shorter ? mine.content.compare(0, zlib.content.size(), zlib.content) == 0
                          : mine.content == zlib.content);
      EXPECT_EQ(mine.damaged, c.damaged);
      EXPECT_EQ(zlib.damaged, c.damaged);
      EXPECT_EQ(mine.messages, zlib.messages);
      if (c.why) {
        ASSERT_EQ(mine.messages.size(), 1u);
        EXPECT_EQ(mine.messages[0],
                  "Damaged or incomplete gzip file, read up to the damage: " + path + " (" + c.why + ")");
      }
      // Whatever the sizes of the reads, the same content.
      if (first.empty()) first = mine.content;
      EXPECT_TRUE(mine.content == first);
    }
  }
}

TEST(GzReaderMembers, SeeksAsZlibDoes) {
  ScratchDir dir;
  const std::string a = Content(9000, 4), b = Content(3000, 5);
  const std::string files[] = {Member(a), Member(b) + Member(a), a};
  const int64_t total[] = {int64_t(a.size()), int64_t(a.size() + b.size()), int64_t(a.size())};
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const std::string path = dir.Write("seek.gz", files[f]);
    vGzReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    gzFile z = gzopen(path.c_str(), "rb");
    std::string mine(70000, '\0'), theirs(70000, '\0');
    // Forward, back, to the start, past a member's end and past the end.
    for (int64_t at : {int64_t(100), int64_t(300000), int64_t(5), int64_t(0), total[f] - 1000,
                       int64_t(b.size()) - 10, total[f] + 50, int64_t(77)}) {
      SCOPED_TRACE(at);
      reader.Seek(at);
      gzclearerr(z);
      gzseek(z, z_off_t(at), SEEK_SET);
      const int got = reader.Read(mine.data(), int(mine.size()));
      ASSERT_EQ(got, gzread(z, theirs.data(), unsigned(theirs.size())));
      EXPECT_EQ(mine.compare(0, size_t(got), theirs, 0, size_t(got)), 0);
      EXPECT_FALSE(reader.damaged);
    }
    gzclose(z);
  }
}

}  // namespace
