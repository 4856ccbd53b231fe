/*
 * Exercises TZipMaster by writing archives into a temporary folder and reading them back, partly
 * through libzip directly to see what is really on disk. Adding returns 0 on success, while
 * extracting and deleting return the number of entries handled, so a 0 means opposite things in
 * the two groups. Extracted bytes arrive in the component's own stream, which is also the source
 * for AddStreamToFile. The last test covers the packing of DOS dates.
 */
#include "platform/zip/ZipMaster.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <string>

#include "tests/platform/rtl/TempFolder.h"

namespace {

// Takes the length from the stream, so zero bytes in the content are kept.
std::string StreamText(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

class ZipMasterTest : public ::testing::Test {
protected:
  TempFolder folder;
  std::string archive = folder / "a.zip";
  TZipMaster zip;

  void SetUp() override { zip.ZipFileName = AnsiString(archive); }

  int Add(const char* name, const std::string& bytes) {
    return zip.AddBufferToFile(name, bytes.data(), bytes.size(), DosDateTime(2024, 5, 17, 13, 45, 30),
                               kZipArchiveAttribute);
  }
};

TEST_F(ZipMasterTest, PasswordRoundTripUsesTraditionalEncryption) {
  zip.Password = "7k4s6z1s3f1m0e4v7q0j";
  // The password alone does not encrypt; this option must be set with it.
  zip.AddOptions |= AddEncrypt;
  const std::string text = "pageExts=.html;.htm;\n" + std::string(5000, 'x');
  ASSERT_EQ(Add("config.txt", text), 0) << zip.ErrMessage.c_str();

  // What is on disk: an encrypted entry with the PKWARE scheme, the DOS
  // attribute and the date and time given.
  int code = 0;
  zip_t* raw = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  ASSERT_NE(raw, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(raw, "config.txt", 0, &st), 0);
  EXPECT_EQ(st.encryption_method, ZIP_EM_TRAD_PKWARE);
  EXPECT_EQ(st.size, text.size());
  std::tm tm{};
  // DOS times carry no zone and libzip reads them as local time, so converting back with local
  // time gives the stored fields in any zone.
  localtime_r(&st.mtime, &tm);
  EXPECT_EQ(tm.tm_year + 1900, 2024);
  EXPECT_EQ(tm.tm_mon + 1, 5);
  EXPECT_EQ(tm.tm_mday, 17);
  EXPECT_EQ(tm.tm_hour, 13);
  EXPECT_EQ(tm.tm_min, 45);
  // DOS times count seconds in steps of two; an odd value would not come back unchanged.
  EXPECT_EQ(tm.tm_sec, 30);
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  ASSERT_EQ(zip_file_get_external_attributes(raw, 0, 0, &opsys, &attributes), 0);
  EXPECT_EQ(opsys, ZIP_OPSYS_DOS);
  EXPECT_EQ(attributes, 32u);
  zip_discard(raw);

  // A separate component, so the text can come only from the file and not from the writer's
  // stream.
  TZipMaster reader;
  reader.ZipFileName = AnsiString(archive);
  reader.Password = "7k4s6z1s3f1m0e4v7q0j";
  ASSERT_EQ(reader.ExtractFileToStream("config.txt"), 1) << reader.ErrMessage.c_str();
  EXPECT_EQ(StreamText(reader.ZipStream()), text);
}

TEST_F(ZipMasterTest, WrongOrMissingPasswordExtractsNothing) {
  zip.Password = "right";
  zip.AddOptions |= AddEncrypt;
  ASSERT_EQ(Add("config.txt", "secret text"), 0);

  for (const char* password : {"wrong", "", "righ", "right "}) {
    TZipMaster reader;
    reader.ZipFileName = AnsiString(archive);
    reader.Password = password;
    // Bytes left from earlier use must not pass for extracted content, so a failed extraction has
    // to empty the stream.
    reader.ZipStream().Write("stale", 5);
    EXPECT_EQ(reader.ExtractFileToStream("config.txt"), 0) << password;
    EXPECT_EQ(reader.ZipStream().Size(), 0) << password;
    EXPECT_FALSE(reader.ErrMessage.IsEmpty()) << password;
  }
}

TEST_F(ZipMasterTest, NoEncryptionWithoutAddEncryptOrPassword) {
  zip.Password = "pw";  // AddEncrypt not set
  ASSERT_EQ(Add("a.txt", "plain"), 0);
  zip.AddOptions |= AddEncrypt;
  // The reverse of the first case: the option is set but the password is empty. Both entries must
  // then be readable without a password.
  zip.Password = AnsiString();
  ASSERT_EQ(Add("b.txt", "plain too"), 0);

  TZipMaster reader;
  reader.ZipFileName = AnsiString(archive);
  ASSERT_EQ(reader.ExtractFileToStream("a.txt"), 1);
  EXPECT_EQ(StreamText(reader.ZipStream()), "plain");
  ASSERT_EQ(reader.ExtractFileToStream("b.txt"), 1);
  EXPECT_EQ(StreamText(reader.ZipStream()), "plain too");
}

TEST_F(ZipMasterTest, AddingAgainReplacesTheEntry) {
  ASSERT_EQ(Add("x", "one"), 0);
  ASSERT_EQ(Add("y", ""), 0);
  ASSERT_EQ(Add("x", "two"), 0);
  const auto names = zip.EntryNames();
  // Three additions leave two names, as the second "x" takes the place of the first.
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(zip.ExtractFileToStream("x"), 1);
  EXPECT_EQ(StreamText(zip.ZipStream()), "two");
  // An empty entry counts as extracted; the return value, not the stream's size, tells it from a
  // missing one.
  ASSERT_EQ(zip.ExtractFileToStream("y"), 1);
  EXPECT_EQ(zip.ZipStream().Size(), 0);
}

TEST_F(ZipMasterTest, AddStreamToFileTakesTheComponentStream) {
  zip.ZipStream().Write("streamed", 8);
  ASSERT_EQ(zip.AddStreamToFile("s.bin", 0, kZipArchiveAttribute), 0);
  // The stream still holds the bytes just added. Extraction replaces them, otherwise the text
  // would appear twice.
  ASSERT_EQ(zip.ExtractFileToStream("s.bin"), 1);
  EXPECT_EQ(StreamText(zip.ZipStream()), "streamed");
}

TEST_F(ZipMasterTest, MissingArchiveOrEntry) {
  EXPECT_EQ(zip.ExtractFileToStream("config.txt"), 0);
  // No archive exists until the first Add below, and both calls report 0 rather than fail in
  // another way.
  EXPECT_EQ(zip.Delete(), 0);
  ASSERT_EQ(Add("present", "p"), 0);
  EXPECT_EQ(zip.ExtractFileToStream("absent"), 0);
  EXPECT_EQ(zip.ZipStream().Size(), 0);

  folder.Write("not-a-zip", "just some text, not an archive");
  TZipMaster other;
  other.ZipFileName = AnsiString(folder / "not-a-zip");
  EXPECT_EQ(other.ExtractFileToStream("x"), 0);
  // Adding to a file that is no archive is refused, and the file must keep its content.
  EXPECT_NE(other.AddBufferToFile("x", "1", 1, 0, 32), 0);
  EXPECT_EQ(folder.Read("not-a-zip"), "just some text, not an archive");
}

TEST_F(ZipMasterTest, DeleteByNameAndMask) {
  for (const char* name : {"a.txt", "b.txt", "c.log", "img/d.txt"}) ASSERT_EQ(Add(name, name), 0);
  zip.FSpecArgs = {"c.log"};
  EXPECT_EQ(zip.Delete(), 1);
  zip.FSpecArgs = {"nothing"};
  EXPECT_EQ(zip.Delete(), 0);
  zip.FSpecArgs = {"*.txt"};
  // The mask reaches into folders as well: a.txt, b.txt and img/d.txt make three.
  EXPECT_EQ(zip.Delete(), 3);
  EXPECT_TRUE(zip.EntryNames().empty());
}

TEST_F(ZipMasterTest, NamesThatCouldLeaveTheirFolderAreRefused) {
  ASSERT_EQ(Add("inside.txt", "ok"), 0);
  // Covers a parent step at the start or further in, with either slash, as well as absolute paths,
  // a drive letter and the empty name. Adding and extracting must both refuse them.
  for (const char* name : {"../x.txt", "a/../../x.txt", "..\\x.txt", "a\\..\\b", "..", "/etc/x", "\\x", "C:x", ""}) {
    EXPECT_FALSE(IsSafeZipEntryName(name)) << name;
    EXPECT_NE(Add(name, "bad"), 0) << name;
    EXPECT_EQ(zip.ExtractFileToStream(name), 0) << name;
  }
  // Only inside.txt remains, so no refused name left an entry behind.
  EXPECT_EQ(zip.EntryNames().size(), 1u);
  // Two dots are refused only as a whole path component; inside a longer name, or as a single dot,
  // they pass.
  for (const char* name : {"a..b", "..a", "a/b..", "img/bar.gif", "x/./y"}) EXPECT_TRUE(IsSafeZipEntryName(name)) << name;
}

TEST_F(ZipMasterTest, BackslashesAreStoredAsSlashes) {
  ASSERT_EQ(Add("img\\bar.gif", "GIF"), 0);
  const auto names = zip.EntryNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "img/bar.gif");
  // The name to look up is converted in the same way, so the spelling used for adding also finds
  // the entry.
  EXPECT_EQ(zip.ExtractFileToStream("img\\bar.gif"), 1);
}

TEST(DosDateTime, PacksLocalTimeWithinTheDosRange) {
  struct Case {
    int y, mo, d, h, mi, s;
    uint32_t expected;
  };
  // The date is in the upper 16 bits as years since 1980, month and day; the time is in the lower
  // 16 as hour, minute and half the seconds. The year 2024 becomes 44, and 31 seconds become 15,
  // which reads back as 30. Years before 1980 or from 2100 on give 0, although the seven bits for
  // the year would reach 2107.
  const Case cases[] = {
      {1980, 1, 1, 0, 0, 0, (1u << 5 | 1u) << 16},
      {2024, 5, 17, 13, 45, 31, (uint32_t(44 << 9 | 5 << 5 | 17) << 16) | uint32_t(13 << 11 | 45 << 5 | 15)},
      {2099, 12, 31, 23, 59, 59, (uint32_t(119 << 9 | 12 << 5 | 31) << 16) | uint32_t(23 << 11 | 59 << 5 | 29)},
      {1979, 12, 31, 23, 59, 59, 0},
      {2100, 1, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DosDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected) << c.y;
}

}  // namespace
