// Address-range sets and the memory images that a package's sequence text
// lays out.
#include "QolnLib/data/TRangeHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/vTypes.h"
#include "platform/ui/UiService.h"
#include "tests/QolnLib/data/PackTestSupport.h"

namespace {

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// Reads only the first count entries, in stored order, and leaves out names and memory. Comparing
// the result therefore checks the order of the ranges too.
Ranges RangesOf(const TRangeHolder& h) {
  Ranges r;
  for (int i = 0; i < h.count; ++i) r.emplace_back(h.entries[size_t(i)].start, h.entries[size_t(i)].length);
  return r;
}

// A failed ASSERT leaves only this function, so the calling test goes on with the ranges added so
// far.
void Fill(TRangeHolder& h, const Ranges& ranges) {
  for (const auto& [start, length] : ranges) ASSERT_TRUE(h.AddDiap(start, length));
}

// The highest 32-bit address, kept in 64 bits so that a start plus a length near it does not wrap.
constexpr uint64_t kTop = 0xFFFFFFFF;

}  // namespace

TEST(TRangeHolder, MergingOverlappingAndTouchingRanges) {
  struct Case {
    const char* label;
    Ranges in;
    Ranges out;
  };
  // A range ends before start + length. 10+5 meets a start of 15 and merges, while a start of 16
  // leaves address 15 free and stays apart. The chain is given unsorted: 10, 15, 20 and 30 join up
  // to 35, giving a length of 25, and 50 stays alone.
  const Case cases[] = {
      {"touching", {{10, 5}, {15, 5}}, {{10, 10}}},
      {"apart", {{10, 5}, {16, 5}}, {{10, 5}, {16, 5}}},
      {"contained", {{10, 10}, {12, 3}}, {{10, 10}}},
      {"out of order chain", {{30, 5}, {10, 5}, {20, 10}, {15, 5}, {50, 1}}, {{10, 25}, {50, 1}}},
      {"same start", {{10, 3}, {10, 8}, {10, 1}}, {{10, 8}}},
      {"at the top", {{kTop - 4, 4}, {kTop - 1, 1}}, {{kTop - 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TRangeHolder h;
    Fill(h, c.in);
    // The result is false in all these cases, whether or not ranges were merged, so it does not
    // tell if the set changed.
    EXPECT_FALSE(h.DoOptimization());
    EXPECT_EQ(RangesOf(h), c.out);
  }
}

TEST(TRangeHolder, WindowsGapsAndSubtraction) {
  TRangeHolder set;
  Fill(set, {{10, 10}, {30, 5}});
  TRangeHolder found;
  // Both bounds of the window are inclusive. The range 10 to 19 is cut to 12 to 19, eight
  // addresses, and 30 lies beyond 25. The same holder takes each later result without a trace of
  // the one before.
  ASSERT_TRUE(set.FindDiapsIn(12, 25, found, true));
  EXPECT_EQ(RangesOf(found), (Ranges{{12, 8}}));
  // The upper bound needs more than 32 bits. Cut to 32 bits it would be 0, and nothing would be
  // found.
  ASSERT_TRUE(set.FindDiapsIn(0, uint64_t(1) << 40, found, true));
  EXPECT_EQ(RangesOf(found), (Ranges{{10, 10}, {30, 5}}));
  ASSERT_TRUE(set.FindDiapsIn(15, 31, found, true));
  EXPECT_EQ(RangesOf(found), (Ranges{{15, 5}, {30, 2}}));
  // A window that falls wholly into a gap still returns true, so callers must look at the count to
  // know if anything was found.
  ASSERT_TRUE(set.FindDiapsIn(21, 29, found, true));
  EXPECT_EQ(found.count, 0);

  TRangeHolder one;
  Fill(one, {{10, 10}});
  TRangeHolder gaps;
  // With true the space before the first range and after the last counts as a gap as well. The
  // last gap starts at 20 and ends before kTop.
  ASSERT_TRUE(one.CreateAntiRanges(gaps, true));
  EXPECT_EQ(RangesOf(gaps), (Ranges{{0, 10}, {20, kTop - 20}}));
  gaps.ClearAll();
  // With false only the holes between ranges are given, here 20 to 29.
  ASSERT_TRUE(set.CreateAntiRanges(gaps, false));
  EXPECT_EQ(RangesOf(gaps), (Ranges{{20, 10}}));
  gaps.ClearAll();
  TRangeHolder empty;
  // A set without ranges is one single gap over the whole space.
  ASSERT_TRUE(empty.CreateAntiRanges(gaps, true));
  EXPECT_EQ(RangesOf(gaps), (Ranges{{0, kTop}}));

  TRangeHolder hole;
  Fill(hole, {{12, 3}});
  TRangeHolder rest;
  // Taking 12 to 14 out of 10 to 19 splits it into 10 to 11 and 15 to 19.
  ASSERT_TRUE(one.Substract(hole, rest));
  EXPECT_EQ(RangesOf(rest), (Ranges{{10, 2}, {15, 5}}));
  TRangeHolder none;
  // The same object is both operands here. The empty result is still a success.
  ASSERT_TRUE(one.Substract(one, none));
  EXPECT_EQ(none.count, 0);
}

TEST(TRangeHolder, MemoryFollowsItsRanges) {
  TRangeHolder h;
  ASSERT_TRUE(h.AddDiap(100, 4, "first", true, 0xAA));
  ASSERT_TRUE(h.AddDiap(104, 4, "second", true, 0xBB));
  ASSERT_NE(h.GetMemoryOf(101, 3), nullptr);
  // The cast is needed because char may be signed, and 0xAA would then compare as a negative
  // number.
  EXPECT_EQ(uint8_t(*h.GetMemoryOf(101, 3)), 0xAA);
  EXPECT_EQ(h.GetMemoryOf(102, 4), nullptr);  // no one range holds it

  // Merged, the first range spans both but holds only its own four bytes.
  TRangeHolder copy;
  // The merge is done on a copy, since h must keep its two separate ranges for the merge with data
  // further down.
  copy.Assign(h);
  copy.DoOptimization();
  ASSERT_EQ(RangesOf(copy), (Ranges{{100, 8}}));
  EXPECT_NE(copy.GetMemoryOf(100, 4), nullptr);
  EXPECT_EQ(copy.GetMemoryOf(100, 5), nullptr);
  EXPECT_EQ(copy.GetMemoryOf(104, 1), nullptr);

  // Carried over, the merged range holds all the bytes in place.
  TRangeHolder merged;
  ASSERT_TRUE(h.OptimizeWithDataTo(merged));
  ASSERT_EQ(RangesOf(merged), (Ranges{{100, 8}}));
  EXPECT_EQ(std::string(merged.GetMemoryOf(100, 8), 8), "\xAA\xAA\xAA\xAA\xBB\xBB\xBB\xBB");
  EXPECT_STREQ(merged.entries[0].name, "first");

  const std::string longName(80, 'n');
  ASSERT_TRUE(h.AddDiap(0, 1, longName.c_str()));
  // Names are cut to 63 characters, not refused.
  EXPECT_EQ(std::string(h.entries[2].name), longName.substr(0, 63));
}

TEST(TRangeHolder, TheFiveHundredAndThirteenthRange) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  // Ranges that touch make room when the set is compacted.
  TRangeHolder touching;
  // The 512 ranges cover 0 to 5119 without a hole, each filled with the low byte of its number.
  for (uint64_t i = 0; i < 512; ++i) ASSERT_TRUE(touching.AddDiap(i * 10, 10, nullptr, true, uint8_t(i)));
  ASSERT_TRUE(touching.AddDiap(100000, 1));
  // Adding one more compacts the first 511 ranges into one of 5110 bytes. The 512th stays separate
  // although it touches them, and the new range follows it.
  EXPECT_EQ(RangesOf(touching), (Ranges{{0, 5110}, {5110, 10}, {100000, 1}}));
  // Address 5109 belongs to range 510 and 5119 to range 511, so these bytes show that the memory
  // came through the compaction.
  EXPECT_EQ(uint8_t(*touching.GetMemoryOf(5109, 1)), 510 & 0xFF);
  EXPECT_EQ(uint8_t(*touching.GetMemoryOf(5119, 1)), 511 & 0xFF);
  EXPECT_TRUE(ui.Boxes().empty());

  // Ranges apart stay apart: the new one is refused with a stop box.
  TRangeHolder apart;
  // Five used addresses and five free ones in turn: no two ranges touch, so compacting frees no
  // entry.
  for (uint64_t i = 0; i < 512; ++i) ASSERT_TRUE(apart.AddDiap(i * 10, 5));
  EXPECT_FALSE(apart.AddDiap(100000, 1));
  EXPECT_EQ(apart.count, 512);
  EXPECT_EQ(apart.entries[511].start, 5110u);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text.str(), FpackText::kRangesFull);
  EXPECT_EQ(ui.Boxes()[0].Caption.str(), "Stop");
}

TEST(FPACKAreas, SequenceItems) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  ASSERT_TRUE(PackAdd(p, "obj", "123456"));
  struct Case {
    const char* text;
    const char* name;
    int64_t offset;
    int64_t length;
    int consumed;
  };
  // The consumed count includes the comma after the item even when the text ends without one:
  // "obj" gives 4 for three characters. A caller that steps by it can thus land one past the end.
  // Without brackets the length is that of the object, or 0 if the name is unknown; with brackets
  // the numbers are taken as written, whether the object exists or not.
  const Case cases[] = {
      {"obj,next", "obj", 0, 6, 4},          {"obj", "obj", 0, 6, 4},
      {"missing,x", "missing", 0, 0, 8},      {"b:(2,3),c", "b", 2, 3, 8},
      {"$$fill:(255,4)", "$$fill", 255, 4, 15}, {"h:(0,16)", "h", 0, 16, 9},
      {"cut:(7", "cut", 7, 0, 7},             {"", "", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnsiString name;
    // None of the cases expects -1, so an output that was never written shows up.
    int64_t offset = -1;
    int64_t length = -1;
    int consumed = -1;
    // Unknown names, an unclosed bracket and empty text all count as parsed, so the result does
    // not prove that the object exists.
    EXPECT_TRUE(p.ParseSequenceObject(c.text, name, offset, length, consumed));
    EXPECT_EQ(name.str(), c.name);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(FPACKAreas, AFlatImageIsWrittenWithinItsSize) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  ASSERT_TRUE(PackAdd(p, "a", "AAAAAA"));
  ASSERT_TRUE(PackAdd(p, "b", "0123456789"));
  // Six bytes of a, four bytes of 255 and three bytes of b from offset 2 make 13 in all.
  p.SetSequenceText("a,$$fill:(255,4),b:(2,3)");
  uint8_t image[20];
  // The dots mark bytes that were not written. The checks read one byte past the given size to see
  // that it was left alone.
  std::memset(image, '.', sizeof image);
  EXPECT_TRUE(p.GenerateAreas(nullptr, image, 13, nullptr, 0, 2, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 14), "AAAAAA\xFF\xFF\xFF\xFF" "234.");

  // One byte short: the last object is left out and the call fails.
  std::memset(image, '.', sizeof image);
  EXPECT_FALSE(p.GenerateAreas(nullptr, image, 12, nullptr, 0, 2, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 13), "AAAAAA\xFF\xFF\xFF\xFF...");

  // A skip far past the image writes nothing out there.
  p.SetSequenceText("$$skip:(100,0),a");
  std::memset(image, '.', sizeof image);
  EXPECT_FALSE(p.GenerateAreas(nullptr, image, sizeof image, nullptr, 0, 2, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), sizeof image), std::string(sizeof image, '.'));
}

TEST(FPACKAreas, RangesThenMemoryWithIndexRecords) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  ASSERT_TRUE(PackAdd(p, "head", "HEAD"));
  ASSERT_TRUE(PackAdd(p, "code", "abcdefgh"));
  ASSERT_TRUE(PackAdd(p, "entry", "", ZVAR::ADDRESS));
  p.GetObjectRecByName("entry")->address = 0x2000;
  p.GetObjectRecByName("entry")->declaredSize = 16;
  // From 0x1000, head takes four bytes, the unknown name none, and the skip moves on from 0x1004
  // to 0x1008. A length of 0 takes code from offset 2 to its end, six bytes. The entry takes no
  // room, and the two fill bytes complete a range of eight.
  p.SetSequenceText("head,missing,$$skip:(2,2),code:(2,0),entry,$$fill:(7,2)");
  // One record takes 5 + 4 + 2 = 11 bytes, with the numbers stored low byte first.
  p.SetIndexStructureText("name5,addr4,size2");

  TRangeHolder holder;
  uint8_t index[64];
  EXPECT_TRUE(p.GenerateAreas(&holder, nullptr, 0, index, sizeof index, 0, 0x1000));
  EXPECT_EQ(RangesOf(holder), (Ranges{{0x1000, 4}, {0x1008, 8}}));
  // Three records of 11 bytes: the unknown name, the skip and the fill get none. A short name is
  // padded with zeros, while "entry" fills its field and has no terminator. Its record holds the
  // object's own address and declared size.
  const std::string records(reinterpret_cast<char*>(index), 33);
  EXPECT_EQ(records, std::string("head\0", 5) + Bytes({0x00, 0x10, 0, 0, 4, 0}) +
                         std::string("code\0", 5) + Bytes({0x08, 0x10, 0, 0, 6, 0}) + std::string("entry", 5) +
                         Bytes({0x00, 0x20, 0, 0, 16, 0}));

  // This pass writes bytes into the ranges that the pass with 0 has laid out, so it must come
  // second.
  EXPECT_TRUE(p.GenerateAreas(&holder, nullptr, 0, nullptr, 0, 1, 0x1000));
  EXPECT_EQ(std::string(holder.GetMemoryOf(0x1000, 4), 4), "HEAD");
  EXPECT_EQ(std::string(holder.GetMemoryOf(0x1008, 8), 8), std::string("cdefgh\x07\x07"));

  // An index destination too small takes only the records that fit.
  EXPECT_FALSE(p.GenerateAreas(&holder, nullptr, 0, index, 15, 1, 0x1000));
}

TEST(FPACKAreas, BytesWithoutARangeAreReported) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  FPACK p(true);
  ASSERT_TRUE(p.Open("p"));
  ASSERT_TRUE(PackAdd(p, "a", "AAAAAA"));
  p.SetSequenceText("a");
  TRangeHolder holder;
  // The range holds two bytes but the object needs six, so no range can take it whole. The box
  // gives the address in decimal, 4096 for 0x1000.
  ASSERT_TRUE(holder.AddDiap(0x1000, 2, nullptr, true));
  EXPECT_FALSE(p.GenerateAreas(&holder, nullptr, 0, nullptr, 0, 1, 0x1000));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text.str(), std::string(FpackText::kAreaNoAddress) + "4096,len=6");
  EXPECT_EQ(ui.Boxes()[0].Caption.str(), "Stop");
  // Without a sequence nothing happens.
  FPACK q(true);
  ASSERT_TRUE(q.Open("q"));
  EXPECT_TRUE(q.GenerateAreas(&holder, nullptr, 0, nullptr, 0, 1, 0));
}
