// Packets (whole packages stored as objects), numbered objects, and index
// structures and records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Size of the package header, and so of a whole package that holds no objects.
constexpr int kHead = 338;

}  // namespace

TEST(FPACKPackets, APacketMadeInMemoryTravelsThroughADiskPackage) {
  TempFolder dir;
  const std::string big(5000, 'z');
  FPACK memory(true);
  ASSERT_TRUE(memory.Open("book"));
  ASSERT_TRUE(PackAdd(memory, "sheetsList", "one,two", ZVAR::STRING));
  ASSERT_TRUE(PackAdd(memory, "cells", big, -1, "zlib_best"));
  ASSERT_TRUE(memory.SetPocket("Sheet", -1, true, true));
  ASSERT_TRUE(PackAdd(memory, "cells", "sheet cells"));
  // "cells" exists in both pockets, and lookups use the current one, so the main pocket is chosen
  // again before the record is changed.
  memory.SetPocket(nullptr);
  // A change still waiting in memory is part of the packet.
  memory.GetObjectRecByName("sheetsList")->attribute = 9;
  // The record is changed directly through its pointer, so the package has to be told. AddPacket
  // must then take the new catalogue along, which the attribute 9 read back below proves.
  memory.MarkCatalogChanged();
  {
    // The block closes the disk package, so what follows is read from the file and not from
    // memory.
    FPACK disk;
    ASSERT_TRUE(disk.Open(dir / "settings.pak"));
    ASSERT_TRUE(PackAdd(disk, "window", "left=1"));
    ASSERT_TRUE(disk.AddPacket(&memory, "grid", "zlib_best"));
    // Packets carry the value type -2, which keeps them apart from ordinary objects when a name is
    // used again.
    EXPECT_EQ(disk.GetObjectRecByName("grid")->valueType, -2);
    EXPECT_EQ(disk.GetObjectRecByName("grid")->PackerName(), "zlib_best");
  }
  FPACK disk;
  ASSERT_TRUE(disk.Open(dir / "settings.pak"));
  FPACK back(true);
  ASSERT_TRUE(disk.GetPacket(&back, "grid"));
  EXPECT_EQ(disk.scratchName.str(), "grid");
  // The stored pocket list is an object too, so it travels with the packet and "Sheet" can be
  // chosen below without being created.
  EXPECT_EQ(back.Count(), memory.Count());
  EXPECT_EQ(PackBody(back, "sheetsList"), "one,two");
  EXPECT_EQ(back.GetObjectRecByName("sheetsList")->attribute, 9);
  EXPECT_EQ(PackBody(back, "cells"), big);
  ASSERT_TRUE(back.SetPocket("Sheet"));
  EXPECT_EQ(PackBody(back, "cells"), "sheet cells");
}

TEST(FPACKPackets, EmptyPacketsMismatchesAndMissingPackets) {
  FPACK empty(true);
  ASSERT_TRUE(empty.Open("empty"));
  FPACK p(true);
  RecordingReporter reporter;
  p.errorReporter = &reporter;
  ASSERT_TRUE(p.Open("p"));
  ASSERT_TRUE(p.AddPacket(&empty, "e", ""));
  // An empty package is still a valid packet: its header alone is stored.
  EXPECT_EQ(p.GetObjectRecByName("e")->unpackedSize, kHead);

  FPACK target(true);
  ASSERT_TRUE(target.Open("t"));
  ASSERT_TRUE(PackAdd(target, "old", "kept"));
  // No such packet: the destination is left as it was.
  EXPECT_FALSE(p.GetPacket(&target, "none"));
  EXPECT_EQ(PackBody(target, "old"), "kept");
  ASSERT_TRUE(p.GetPacket(&target, "e"));
  // GetPacket replaces the destination's content instead of merging into it: "old" is gone.
  EXPECT_EQ(target.Count(), 0);

  // An object of another type cannot be replaced by a packet.
  ASSERT_TRUE(PackAdd(p, "text", "abc", ZVAR::STRING));
  EXPECT_FALSE(p.AddPacket(&empty, "text", ""));
  EXPECT_EQ(p.lastError, 4);
  // Both texts come from the refused AddPacket, the inner update's first and then its own. The
  // earlier search for the missing packet "none" reported nothing.
  ASSERT_EQ(reporter.texts.size(), 2u);
  EXPECT_EQ(reporter.texts[0], FpackText::kUpdateType);
  EXPECT_EQ(reporter.texts[1], FpackText::kAddPacket);
  EXPECT_EQ(PackBody(p, "text"), "abc");
}

TEST(FPACKPackets, TheBodyAndItsChecksum) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  EXPECT_EQ(p.GetBodyCRC(), 0);
  ASSERT_TRUE(PackAdd(p, "a", "hello"));
  ASSERT_TRUE(PackAdd(p, "b", "world"));
  // The checksum covers the bodies in the order they are stored, without header or catalogue.
  EXPECT_EQ(p.GetBodyCRC(), FPACK::GenerateCheckSum("helloworld", 10));

  const std::string whole = Contents(p.memoryFile);
  std::string copy(whole.size(), '\0');
  EXPECT_EQ(p.GetBody(copy.data(), int64_t(copy.size())), int64_t(whole.size()));
  EXPECT_EQ(copy, whole);
  // A destination too small gets nothing.
  std::string small(whole.size() - 1, '-');
  EXPECT_EQ(p.GetBody(small.data(), int64_t(small.size())), 0);
  EXPECT_EQ(small, std::string(whole.size() - 1, '-'));
}

TEST(FPACKPackets, NumberedObjects) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  EXPECT_EQ(p.GetFirstNumerated("row"), -1);
  EXPECT_EQ(p.GetLastNumerated("row"), -1);
  // The numbers compare as numbers: as text "row12" would come before "row7". "ro" and "column3"
  // lack the prefix and must not count.
  for (const char* name : {"row7", "row12", "row1", "ro", "column3"}) ASSERT_TRUE(PackAdd(p, name, "x"));
  EXPECT_EQ(p.GetFirstNumerated("row"), 1);
  EXPECT_EQ(p.GetLastNumerated("row"), 12);
  ASSERT_TRUE(PackAdd(p, "rows", "x"));
  // "rows" has the prefix but no number after it, and counts as 0, which now makes it the first.
  EXPECT_EQ(p.GetFirstNumerated("row"), 0);
  // Deleted objects have no number any more.
  ASSERT_TRUE(p.DeleteObject("row12"));
  EXPECT_EQ(p.GetLastNumerated("row"), 7);
  // Other pockets' objects count only when all pockets are searched.
  ASSERT_TRUE(p.SetPocket("Other", -1, true, true));
  ASSERT_TRUE(PackAdd(p, "row40", "x"));
  EXPECT_EQ(p.GetLastNumerated("row"), 40);
  p.SetPocket(nullptr);
  EXPECT_EQ(p.GetLastNumerated("row"), 7);
  p.SetPocket("", FPACK::kAllPockets);
  EXPECT_EQ(p.GetLastNumerated("row"), 40);
}

TEST(FPACKPackets, IndexStructuresBothWays) {
  struct Case {
    const char* text;
    std::string binary;
    const char* back;
  };
  // The binary form is pairs of a field code and a width: 1 name, 2 type, 3 addr, 4 size, 5 attr.
  // Unknown words such as "sz4" are left out, and a width that does not start with a digit becomes
  // 0. Widths are read back as signed bytes, so 200 turns into 200 - 256 = -56.
  const Case cases[] = {
      {"name8,type1,addr4", Bytes({1, 8, 2, 1, 3, 4}), "name8,type1,addr4"},
      {"sz4,attr1,size2", Bytes({5, 1, 4, 2}), "attr1,size2"},
      {"names16,addr", Bytes({1, 0, 3, 0}), "name0,addr0"},
      {"name200", Bytes({1, 200}), "name-56"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The filler is not zero, so the comparison below, which takes one byte more than n, proves
    // that a closing zero was written.
    uint8_t binary[32];
    std::memset(binary, 0xEE, sizeof binary);
    const int n = FPACK::ConvertTextIndexStructureToBinary(binary, sizeof binary, c.text);
    EXPECT_EQ(n, int(c.binary.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(binary), size_t(n) + 1), c.binary + '\0');
    char text[64];
    FPACK::ConvertBinaryIndexStructureToText(binary, text, sizeof text);
    EXPECT_STREQ(text, c.back);
  }
  EXPECT_EQ(FPACK::ConvertTextIndexStructureToBinary(nullptr, 0, "name8"), 0);
  // Every writer stops at its destination's size.
  uint8_t two[4] = {9, 9, 9, 9};
  // A closing zero must fit as well: after the first pair two of the four bytes are left, too few
  // for another pair and the zero, so the last byte keeps its 9.
  EXPECT_EQ(FPACK::ConvertTextIndexStructureToBinary(two, 4, "name8,type1,addr4"), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(two), 4), Bytes({1, 8, 0, 9}));
  // Six bytes hold "name8" and its zero exactly, which leaves no room for the second field.
  char cut[6];
  const uint8_t binary[] = {1, 8, 2, 1, 0};
  FPACK::ConvertBinaryIndexStructureToText(binary, cut, sizeof cut);
  EXPECT_STREQ(cut, "name8");
}

TEST(FPACKPackets, IndexRecordsByteForByte) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  uint8_t record[32];
  int written = -1;
  // Without a structure nothing is written.
  EXPECT_TRUE(p.WriteIndexRecordObject(record, sizeof record, "ab", 2, 0x1000, 5, 1, written));
  EXPECT_EQ(written, 0);

  p.SetIndexStructureText("name8,type1,addr4");
  std::memset(record, 0xEE, sizeof record);
  EXPECT_TRUE(p.WriteIndexRecordObject(record, sizeof record, "ab", 2, 0x1000, 5, 1, written));
  // 8 + 1 + 4 = 13 bytes: the name filled up with zeros, the type, and 0x1000 with its lowest byte
  // first. The byte after them must keep its filler.
  EXPECT_EQ(written, 13);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 14), Bytes({'a', 'b', 0, 0, 0, 0, 0, 0, 2, 0, 0x10, 0, 0, 0xEE}));

  // The record stops where its destination ends.
  std::memset(record, 0xEE, sizeof record);
  // Name and type take nine bytes. The one byte left cannot hold the four of the address, so that
  // field is dropped whole and the result is false.
  EXPECT_FALSE(p.WriteIndexRecordObject(record, 10, "ab", 2, 0x1000, 5, 1, written));
  EXPECT_EQ(written, 9);
  EXPECT_EQ(record[9], 0xEE);

  // Names are cut to their width; numbers wider than eight bytes end in zeros;
  // negative numbers are sign-extended, the attribute is not.
  p.SetIndexStructureText("name2,size10,type2,attr2,sz4");
  EXPECT_TRUE(p.WriteIndexRecordObject(record, sizeof record, "abc", -2, 0, -1, 0x80, written));
  // 2 + 10 + 2 + 2 = 16; the unknown "sz4" adds nothing. The size -1 fills eight bytes with 0xFF
  // and leaves two zeros.
  EXPECT_EQ(written, 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 16),
            "ab" + std::string(8, '\xFF') + Bytes({0, 0, 0xFE, 0xFF, 0x80, 0}));

  // Read back through the binary form.
  p.SetIndexStructureText("name8,type1,addr4,size2,attr1");
  ASSERT_TRUE(p.WriteIndexRecordObject(record, sizeof record, "obj", 21, 0x12345678, 300, 7, written));
  uint8_t binary[16];
  FPACK::ConvertTextIndexStructureToBinary(binary, sizeof binary, p.indexStructureText.get());
  TMEM name;
  int type = 0;
  uint32_t address = 0;
  uint32_t size = 0;
  uint8_t attribute = 0;
  // A value the call must overwrite: on return it holds the end of the record, equal to the 8 + 1
  // + 4 + 2 + 1 = 16 bytes written.
  int position = 99;
  EXPECT_EQ(FPACK::ExtractObjectDescription(record, binary, name, type, address, size, attribute, position), 0);
  EXPECT_STREQ(name.data, "obj");
  // The size is the field's width of eight plus a closing zero, not the length of the three-letter
  // name.
  EXPECT_EQ(name.size, 9);
  EXPECT_EQ(type, 21);
  EXPECT_EQ(address, 0x12345678u);
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(attribute, 7);
  EXPECT_EQ(position, written);
}
