/*
 * Checks the direct reader of zip entries against libzip. Archives are written through TZipMaster,
 * then each entry is read with ReadZipEntryDirectly and, for comparison, with ByLibzip. Where the
 * direct reader cannot vouch for the result it must return false and leave the output string
 * alone, so that the caller can turn to libzip. Damaged archives are made by changing the bytes of
 * a good one on disk.
 */
#include "platform/zip/ZipEntryRead.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <string>

#include "platform/zip/ZipMaster.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/FileBytes.h"

namespace {

using testsupport::ReadAll;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// reader finds the whole file.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The entry as libzip itself reads it.
std::string ByLibzip(const std::string& archive, const char* name, const char* password) {
  int code = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  // Failures come back as text in brackets, so a comparison with the expected bytes fails visibly
  // instead of matching an empty entry.
  if (!z) return "(no archive)";
  std::string out;
  const zip_int64_t index = zip_name_locate(z, name, 0);
  zip_file_t* f = index < 0 ? nullptr : zip_fopen_index_encrypted(z, zip_uint64_t(index), 0, password);
  if (f) {
    char block[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, block, sizeof block)) > 0) out.append(block, size_t(n));
    zip_fclose(f);
  } else {
    out = "(no entry)";
  }
  zip_discard(z);
  return out;
}

class ZipEntryReadTest : public ::testing::Test {
protected:
  TempFolder folder;
  std::string archive = folder / "a.zip";

  // A failed ASSERT here leaves only this helper; the test that called it goes on.
  void Add(const char* name, const std::string& bytes, const char* password) {
    TZipMaster zip;
    zip.ZipFileName = AnsiString(archive);
    if (password) {
      zip.Password = password;
      zip.AddOptions |= AddEncrypt;
    }
    ASSERT_EQ(zip.AddBufferToFile(name, bytes.data(), bytes.size(), DosDateTime(2024, 5, 17, 13, 45, 30),
                                  kZipArchiveAttribute),
              0)
        << zip.ErrMessage.c_str();
  }
};

TEST_F(ZipEntryReadTest, ReadsWhatLibzipWroteAsLibzipReadsIt) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* password;
  };
  std::string mixed;
  for (int i = 0; i < 3000; ++i) mixed += std::to_string(i * 7919 % 1000) + (i % 5 ? ";" : "\n");
  const Case cases[] = {
      {"config.txt", "pageExts=.html;.htm;\n" + std::string(5000, 'x'), "7k2m9q4x1v8c3n6b5r0t"},
      {"short.txt", "ab", "pw"},
      {"plain.txt", mixed, nullptr},
      {"dir/tiny", "z", nullptr},
      {"empty.txt", "", nullptr},
      {"empty-secret.txt", "", "pw"},
  };
  // Every call opens the archive with a new component, so each addition must also keep the earlier
  // entries readable. Reading starts only when all six are in.
  for (const Case& c : cases) Add(c.name, c.bytes, c.password);
  for (const Case& c : cases) {
    std::string direct;
    ASSERT_TRUE(ReadZipEntryDirectly(archive.c_str(), c.name, c.password, direct)) << c.name;
    EXPECT_EQ(direct, c.bytes) << c.name;
    EXPECT_EQ(direct, ByLibzip(archive, c.name, c.password)) << c.name;
  }
  // A password given for an entry without encryption is not needed.
  std::string direct;
  EXPECT_TRUE(ReadZipEntryDirectly(archive.c_str(), "plain.txt", "pw", direct));
  EXPECT_EQ(direct, mixed);
}

TEST_F(ZipEntryReadTest, LeavesEveryDoubtfulCaseToLibzip) {
  Add("config.txt", "secret text that is long enough to be deflated, deflated, deflated", "right");
  Add("open.txt", "open text", nullptr);
  const std::string good = ReadAll(archive);
  // Stays "kept" through each refusal below, which shows that a failed read does not touch the
  // caller's string.
  std::string out = "kept";
  // A different password, one a character short and one with a space too many.
  for (const char* password : {"wrong", "righ", "right "})
    EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "config.txt", password, out)) << password;
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "config.txt", nullptr, out));
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "missing.txt", nullptr, out));
  // Entry names are compared with regard to case.
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "CONFIG.TXT", "right", out));
  EXPECT_FALSE(ReadZipEntryDirectly((folder / "none.zip").c_str(), "config.txt", "right", out));
  EXPECT_EQ(out, "kept");

  // A changed byte of the entry's data, a cut file, a file that is no archive.
  const size_t name = good.find("open.txt");  // in its local header, 30 bytes in
  ASSERT_NE(name, std::string::npos);
  // The length of the extra field is the last two bytes of the local header, right before the
  // name, low byte first. Bytes of 4 and 0, for example, give 4.
  const size_t extra = uint8_t(good[name - 2]) | uint8_t(good[name - 1]) << 8;
  std::string damaged = good;
  // The data begins after the eight characters of the name and the extra field. Flipping one bit
  // there keeps all sizes and offsets valid, so only the content can give the damage away.
  damaged[name + 8 + extra] ^= 0x20;
  WriteBytes(archive, damaged);
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "open.txt", nullptr, out));
  // The end record takes 22 bytes without a comment, so five bytes less leave it incomplete.
  WriteBytes(archive, good.substr(0, good.size() - 5));
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "open.txt", nullptr, out));
  WriteBytes(archive, std::string(100, 'P'));
  EXPECT_FALSE(ReadZipEntryDirectly(archive.c_str(), "open.txt", nullptr, out));
  EXPECT_EQ(out, "kept");

  // The component still says what went wrong, in libzip's words.
  WriteBytes(archive, damaged);
  TZipMaster reader;
  reader.ZipFileName = AnsiString(archive);
  EXPECT_EQ(reader.ExtractFileToStream("open.txt"), 0);
  EXPECT_FALSE(reader.ErrMessage.IsEmpty());
  EXPECT_EQ(reader.ZipStream().Size(), 0);
}

TEST_F(ZipEntryReadTest, AnArchiveWithACommentIsRead) {
  Add("open.txt", "open text", nullptr);
  // The comment closes the file; its length is the end record's last field.
  std::string bytes = ReadAll(archive);
  const std::string comment = "made for the test";
  // The length field has two bytes, low byte first. The comment has 17 characters, so the low byte
  // is enough and the high byte stays 0.
  bytes[bytes.size() - 2] = char(comment.size());
  WriteBytes(archive, bytes + comment);
  std::string out;
  ASSERT_TRUE(ReadZipEntryDirectly(archive.c_str(), "open.txt", nullptr, out));
  EXPECT_EQ(out, "open text");
  EXPECT_EQ(ByLibzip(archive, "open.txt", nullptr), "open text");
}

}  // namespace
