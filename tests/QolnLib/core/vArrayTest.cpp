/*
 * Checks the growth, editing, copying and ownership rules of the two array templates by working on
 * small integer arrays and reading their public fields directly. Most tests fill an array through
 * the helpers, run one operation, then compare the live elements, and often the exact capacity,
 * with a literal result. Editing operations that clip their arguments are driven by tables whose
 * rows pair a position and length with the expected contents. Since each row or test builds its
 * own arrays, no state passes between them and their order does not matter.
 */
#include "QolnLib/core/vArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Copies the live elements only, so slots between count and capacity never reach a comparison. An
// array with null data and count 0 gives an empty vector, because adding zero to a null pointer is
// valid.
std::vector<int> Contents(const vSimpleArray<int>& a) { return std::vector<int>(a.data, a.data + a.count); }

void Fill(vSimpleArray<int>& a, std::initializer_list<int> values) {
  for (int v : values) a.Add(v);
}

// An array holding exactly `values` in a buffer of `capacity` slots.
void Make(vSimpleArray<int>& a, std::initializer_list<int> values, int capacity) {
  a.SetCapacity(capacity);
  Fill(a, values);
}

std::vector<int> Range(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

// Returns null when op throws nothing, so callers assert on the pointer before comparing text.
// Only a thrown const char* is caught; an exception of another type passes through and fails the
// test. The pointer itself is handed back, so the thrown text must outlive the throw, as a string
// literal does.
const char* CaughtText(auto&& op) {
  try {
    op();
  } catch (const char* text) {
    return text;
  }
  return nullptr;
}

}  // namespace

// The expected 0x0A is Growable (0x02) plus AdaptiveStep (0x08), so a fresh array grows on demand
// but does not initialise new slots.
TEST(vArray, NewArraysStartEmptyWithDefaults) {
  vSimpleArray<int> s;
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.capacity, 0);
  EXPECT_EQ(s.growStep, 6);
  EXPECT_EQ(s.flags, 0x0A);

  vArray<int> a;
  EXPECT_EQ(a.flags, Growable | AdaptiveStep);
  EXPECT_EQ(a.clearingValue, nullptr);
  EXPECT_EQ(a.contentOrder, 0);
  EXPECT_EQ(a.spareIndex, -1);
  EXPECT_EQ(a.sortOrder, 0);
  EXPECT_FALSE(a.HasClearingValue());
}

// These checks run at compile time, so changing a field's width or a flag's value stops the build
// instead of failing at run time. The array exists only to give decltype something to name.
TEST(vArray, FieldWidthsAndFlagValues) {
  vArray<int> a;
  static_assert(std::is_same_v<decltype(a.count), int32_t>);
  static_assert(std::is_same_v<decltype(a.capacity), int32_t>);
  static_assert(std::is_same_v<decltype(a.growStep), uint16_t>);
  static_assert(std::is_same_v<decltype(a.flags), uint8_t>);
  static_assert(std::is_same_v<decltype(a.contentOrder), uint8_t>);
  static_assert(std::is_same_v<decltype(a.spareIndex), int32_t>);
  static_assert(std::is_same_v<decltype(a.clearingValue), int*>);
  static_assert(std::is_same_v<decltype(a.sortOrder), int32_t>);
  static_assert(ElementWiseCopy == 0x01 && Growable == 0x02 && InitNewSlots == 0x04 && AdaptiveStep == 0x08 &&
                ClearingValueAttached == 0x10);
  static_assert(vSimpleArray<int>::ElementWiseCopy == 0x01);
  static_assert(std::is_base_of_v<vObject, vSimpleArray<int>>);
}

// The first growth uses the default step of 6, and after each growth the step becomes half the new
// capacity, rounded down. So 6 gives step 3 and capacity 9, then 9 gives step 4 and capacity 13,
// then 13 gives step 6 and capacity 19.
TEST(vArray, AddGrowsByHalfTheCapacity) {
  vArray<int> a;
  std::vector<int> capacities;
  for (int i = 0; i < 316; ++i) {
    a.Add(i);
    // Records a capacity only when it differs from the last one, which leaves one entry per
    // reallocation.
    if (capacities.empty() || capacities.back() != a.capacity) capacities.push_back(a.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{6, 9, 13, 19, 28, 42, 63, 94, 141, 211, 316}));
  EXPECT_EQ(Contents(a), Range(316));
}

// With AdaptiveStep cleared the step stays 6, so eighteen elements fill exactly three growths.
TEST(vArray, AddWithoutAdaptiveStepGrowsByTheStep) {
  vSimpleArray<int> a;
  a.flags &= ~AdaptiveStep;
  std::vector<int> capacities;
  for (int i = 0; i < 18; ++i) {
    a.Add(i);
    if (capacities.empty() || capacities.back() != a.capacity) capacities.push_back(a.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{6, 12, 18}));
  EXPECT_EQ(a.growStep, 6);
}

// AddNew hands back the address of the new last slot and the caller writes the value through it.
// The slot is already counted by then.
TEST(vArray, AddNewAppendsOneSlot) {
  vSimpleArray<int> a;
  *a.AddNew() = 4;
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.capacity, 6);
  EXPECT_EQ(a.data[0], 4);
}

// The step is half the capacity cut to sixteen bits, with 0 replaced by 1. For 200000 the half is
// 100000, which leaves 34464 after subtracting 65536. For 131072 the half is 65536, whose low bits
// are 0, so the step becomes 1.
TEST(vArray, AdaptiveStepKeepsLowSixteenBitsAndNeverZero) {
  struct Case {
    int capacity;
    int step;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {12, 6}, {131070, 65535}, {131072, 1}, {131074, 1}, {200000, 34464}};
  for (const Case& c : cases) {
    // One-byte elements keep the largest case at 200000 bytes.
    vSimpleArray<char> a;
    a.SetCapacity(c.capacity);
    EXPECT_EQ(a.growStep, c.step) << c.capacity;
  }
}

// The shape of a large index: a million pointers appended one by one.
TEST(vArray, MillionPointerAppendsKeepEveryItem) {
  static int anchor[1];
  vArray<int*> index;
  int grows = 0;
  int last = 0;
  for (int i = 0; i < 1000000; ++i) {
    index.Add(anchor);
    if (index.capacity != last) {
      ++grows;
      last = index.capacity;
      // A step of 0 here would mean the sixteen-bit cut had stalled growth.
      ASSERT_GE(index.growStep, 1);
    }
  }
  EXPECT_EQ(index.count, 1000000);
  // Growth by a true half would reach a million in about thirty reallocations. Past a capacity of
  // 131071 the step keeps only the low sixteen bits of the half, so growth slows and takes 54,
  // ending at this exact capacity.
  EXPECT_EQ(index.capacity, 1006970);
  EXPECT_EQ(grows, 54);
  for (int i = 0; i < index.count; ++i) ASSERT_EQ(index.data[i], anchor);
}

// A zero step with adaptation off is treated as one slot, so three adds end at capacity 3 instead
// of writing past the buffer.
TEST(vArray, AddWithStepZeroStillGrows) {
  vSimpleArray<int> a;
  a.flags &= ~AdaptiveStep;
  a.growStep = 0;
  Fill(a, {1, 2, 3});
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.capacity, 3);
}

// SetSize reallocates to exactly the requested size both when growing and when shrinking, so it
// drops spare room that Add would have kept. Size 0 releases the buffer.
TEST(vArray, SetSizeGivesExactCapacity) {
  vSimpleArray<int> a;
  Make(a, {1, 2, 3}, 10);
  a.SetSize(3);  // equal to count: nothing, though the buffer is larger
  EXPECT_EQ(a.capacity, 10);
  a.SetSize(5);
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.capacity, 5);
  EXPECT_EQ(a.data[2], 3);
  a.SetSize(2);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(a.capacity, 2);
  a.SetSize(0);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.capacity, 0);
  a.SetSize(-3);  // outside the contract: ignored
  EXPECT_EQ(a.capacity, 0);
}

TEST(vArray, SetSizeFillsOnlySlotsBeyondTheOldCapacity) {
  vArray<int> a;
  Make(a, {1, 2}, 4);
  a.data[2] = 55;  // a slot past count but below the old capacity is not filled
  a.data[3] = 55;
  // With no clearing value set, new slots are filled with zero. Going from capacity 4 to 6 creates
  // only slots 4 and 5.
  a.flags |= InitNewSlots;
  a.SetSize(6);
  EXPECT_EQ(a.count, 6);
  EXPECT_EQ(a.data[0], 1);
  EXPECT_EQ(a.data[1], 2);
  EXPECT_EQ(a.data[4], 0);
  EXPECT_EQ(a.data[5], 0);
}

// Five adds leave capacity 6 and step 3. Cutting to 3 drops the elements 4 and 5 and sets the step
// to 3 / 2 = 1.
TEST(vArray, SetCapacityCutsCountAndKeepsElements) {
  vSimpleArray<int> a;
  Fill(a, {1, 2, 3, 4, 5});
  a.SetCapacity(3);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.capacity, 3);
  a.SetCapacity(3);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
  a.SetCapacity(0);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.growStep, 1) << "SetCapacity(0) leaves the step of SetCapacity(3)";
}

TEST(vArray, RecreateDiscardsAndOptionallyFills) {
  vSimpleArray<int> a;
  Fill(a, {1, 2, 3});
  a.flags |= ElementWiseCopy;
  // The three adds made capacity 6 and step 3; recreating with 4 slots makes the step 2, which is
  // why the later check expects a difference.
  const uint16_t step = a.growStep;
  const int seven = 7;
  a.Recreate(4, &seven);
  EXPECT_EQ(Contents(a), (std::vector<int>{7, 7, 7, 7}));
  EXPECT_EQ(a.capacity, 4);
  EXPECT_TRUE(a.flags & ElementWiseCopy);
  EXPECT_NE(a.growStep, step) << "SetCapacity inside still adapts the step";
  // The fill value must be read before the old buffer is released, otherwise the pointer would
  // dangle by the time the new slots are written.
  a.Recreate(2, &a.data[3]);  // a value inside the buffer that goes away
  EXPECT_EQ(Contents(a), (std::vector<int>{7, 7}));
  a.Recreate(0);
  EXPECT_EQ(a.data, nullptr);
}

// Allocate leaves the step at 6, whereas SetCapacity(8) would have adapted it to 4. Called with
// one slot on two elements, it also cuts count to 1.
TEST(vArray, AllocateGivesSlotsWithoutChangingCount) {
  vSimpleArray<int> a;
  a.Allocate(8);
  EXPECT_EQ(a.capacity, 8);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.growStep, 6);
  a.Add(1);
  a.Add(2);
  a.Allocate(1);  // with a buffer already: keeps what fits
  EXPECT_EQ(Contents(a), (std::vector<int>{1}));
  EXPECT_EQ(a.capacity, 1);
}

// At raises count to cover the index it is asked for, so reading a slot past the end also
// lengthens the array. When the buffer is full it grows to index + 1, here 7, where Add would have
// gone from 6 to 9.
TEST(vArray, AtExtendsAndThrows) {
  vSimpleArray<int> a;
  Fill(a, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(a.capacity, 6);
  *a.At(6) = 7;  // full and Growable: exactly one more slot
  EXPECT_EQ(a.count, 7);
  EXPECT_EQ(a.capacity, 7);
  EXPECT_EQ(a.data[6], 7);
  EXPECT_EQ(a.At(2), &a.data[2]);

  vSimpleArray<int> fixed;
  Make(fixed, {1, 2}, 5);
  // Without Growable the index may still move up to the existing capacity. Index 3 raises count
  // from 2 to 4, but index 5 equals the capacity and throws, leaving count and capacity as they
  // were.
  fixed.flags &= ~Growable;
  *fixed.At(3) = 9;
  EXPECT_EQ(fixed.count, 4);
  EXPECT_EQ(fixed.data[3], 9);
  const char* text = CaughtText([&] { fixed.At(5); });
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Index out of range");
  EXPECT_EQ(fixed.count, 4);
  EXPECT_EQ(fixed.capacity, 5);
  text = CaughtText([&] { a.At(-1); });
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Index out of range");
}

// InitNewSlots is not set by the test; giving a clearing value is enough for the skipped slots 0
// to 2 to be filled.
TEST(vArray, AtGrowingFillsNewSlotsWithClearingValue) {
  vArray<int> a;
  a.SetClearingValue(-1);
  *a.At(3) = 3;
  EXPECT_EQ(Contents(a), (std::vector<int>{-1, -1, -1, 3}));
}

// On the simple array only the pointer overload throws. The overloads taking a value do nothing
// and leave the flags at their defaults.
TEST(vArray, SetClearingValueOnSimpleArrayIsAbstract) {
  vSimpleArray<int> a;
  int v = 1;
  const char* text = CaughtText([&] { a.SetClearingValue(&v); });
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "SetClearingValue is abstract");
  a.SetClearingValue(v);
  a.SetClearingValue(static_cast<const int&>(v));
  EXPECT_FALSE(a.HasClearingValue());
  EXPECT_EQ(a.GetClearingValue(), nullptr);
  EXPECT_EQ(a.flags, 0x0A);
}

struct InsertCase {
  const char* name;
  uint8_t flags;
  int clearing;  // 0: none
  int pos, n;
  std::vector<int> expect;
};

// The gap is filled only when InitNewSlots is set; otherwise it keeps what stood there, so opening
// two slots at 1 in 0, 1, 2 leaves the old 1 and 2 in place. Without Growable nothing happens once
// pos + n reaches count, as with 1 + 2 = 3, yet a gap that ends earlier is still opened and count
// rises.
TEST(vArray, InsertSpaceTable) {
  const uint8_t G = Growable, GI = Growable | InitNewSlots;
  const InsertCase cases[] = {
      {"middle keeps copies in the gap", G, 0, 1, 2, {0, 1, 2, 1, 2}},
      {"middle zero-filled", GI, 0, 1, 2, {0, 0, 0, 1, 2}},
      {"middle clearing value", GI, 7, 1, 2, {0, 7, 7, 1, 2}},
      {"front", GI, 0, 0, 1, {0, 0, 1, 2}},
      {"append at count", GI, 0, 3, 2, {0, 1, 2, 0, 0}},
      {"append at INT_MAX", GI, 7, INT_MAX, 1, {0, 1, 2, 7}},
      {"nothing to open", G, 0, 1, 0, {0, 1, 2}},
      {"not growable, at the end", 0, 0, 3, 2, {0, 1, 2}},
      {"not growable, INT_MAX", 0, 0, INT_MAX, 1, {0, 1, 2}},
      {"not growable, reaching the end", 0, 0, 1, 2, {0, 1, 2}},
      {"not growable, inside", 0, 0, 0, 2, {0, 1, 0, 1, 2}},
      {"negative count ignored", G, 0, 1, -2, {0, 1, 2}},
      {"negative position clamped", G, 0, -4, 1, {0, 0, 1, 2}},
  };
  for (const InsertCase& c : cases) {
    vArray<int> a;
    Fill(a, {0, 1, 2});
    // The flags are replaced after filling, so the three adds run with growth allowed, and before
    // the clearing value is set, so that this assignment cannot wipe flag bits set with it.
    a.flags = c.flags;
    if (c.clearing) a.SetClearingValue(c.clearing);
    a.InsertSpace(c.pos, c.n);
    EXPECT_EQ(Contents(a), c.expect) << c.name;
  }
}

TEST(vArray, InsertSpaceGrowsExactly) {
  vSimpleArray<int> a;
  Fill(a, {0, 1, 2, 3, 4, 5});
  a.InsertSpace(2, 3);
  EXPECT_EQ(a.count, 9);
  EXPECT_EQ(a.capacity, 9);
  EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 5}));
}

// Shared by the tables below, but a length of -1 depends on the operation: Delete and CopyRangeTo
// read it as "to the end", while FillRange does nothing.
struct RangeCase {
  int pos, n;
  std::vector<int> expect;
};

// A negative position uses up part of the length before the array starts. Position -1 with length
// 3 covers -1, 0 and 1, so only elements 0 and 1 go; position -5 with length 2 ends before the
// array and removes nothing.
TEST(vArray, DeleteTable) {
  const RangeCase cases[] = {
      {1, 2, {0, 3, 4, 5}},    {2, -1, {0, 1}},          {6, 1, {0, 1, 2, 3, 4, 5}}, {4, 10, {0, 1, 2, 3}},
      {-1, 3, {2, 3, 4, 5}},   {2, 0, {0, 1, 2, 3, 4, 5}}, {-5, 2, {0, 1, 2, 3, 4, 5}}, {-2, -1, {}},
      {0, 6, {}},
  };
  for (const RangeCase& c : cases) {
    vSimpleArray<int> a;
    Fill(a, {0, 1, 2, 3, 4, 5});
    a.Delete(c.pos, c.n);
    EXPECT_EQ(Contents(a), c.expect) << c.pos << "," << c.n;
    EXPECT_EQ(a.capacity, 6) << "Delete never shrinks the buffer";
  }
}

// Delete moves the tail down and lowers count, but does not clear the vacated slot: the last 3 now
// stands at index 2 and still at index 3.
TEST(vArray, DeleteLeavesStaleSlots) {
  vSimpleArray<int> a;
  Fill(a, {0, 1, 2, 3});
  a.Delete(0, 1);
  EXPECT_EQ(a.data[3], 3);
}

TEST(vArray, FillRangeTable) {
  const RangeCase cases[] = {
      {1, 2, {0, 9, 9, 3, 4, 5}},       {4, 10, {0, 1, 2, 3, 9, 9}},      {-1, 3, {9, 9, 2, 3, 4, 5}},
      {0, 0, {0, 1, 2, 3, 4, 5}},       {2, -1, {0, 1, 2, 3, 4, 5}},      {6, 1, {0, 1, 2, 3, 4, 5}},
      {-5, 2, {0, 1, 2, 3, 4, 5}},      {0, 6, {9, 9, 9, 9, 9, 9}},
  };
  const int nine = 9;
  for (const RangeCase& c : cases) {
    vSimpleArray<int> a;
    Fill(a, {0, 1, 2, 3, 4, 5});
    a.FillRange(c.pos, c.n, &nine);
    EXPECT_EQ(Contents(a), c.expect) << c.pos << "," << c.n;
  }
}

// Without a value the fill uses the clearing value if there is one and zero bytes if not. With
// ElementWiseCopy set and no clearing value it leaves the elements alone.
TEST(vArray, FillRangeWithoutValue) {
  vArray<int> raw;
  Fill(raw, {1, 2, 3});
  raw.FillRange(0, 2);
  EXPECT_EQ(Contents(raw), (std::vector<int>{0, 0, 3}));

  vArray<int> cleared;
  Fill(cleared, {1, 2, 3});
  cleared.SetClearingValue(8);
  cleared.FillRange(1, 5);
  EXPECT_EQ(Contents(cleared), (std::vector<int>{1, 8, 8}));

  vArray<int> elementWise;
  elementWise.flags |= ElementWiseCopy;
  Fill(elementWise, {1, 2, 3});
  elementWise.FillRange(0, 3);
  EXPECT_EQ(Contents(elementWise), (std::vector<int>{1, 2, 3}));
}

TEST(vArray, CopyRangeToTable) {
  const RangeCase cases[] = {
      {2, 2, {2, 3}}, {6, 1, {}}, {3, -1, {3, 4, 5}}, {-1, 3, {0, 1}}, {4, 9, {4, 5}}, {-5, 2, {}},
  };
  for (const RangeCase& c : cases) {
    vSimpleArray<int> src;
    Fill(src, {0, 1, 2, 3, 4, 5});
    vSimpleArray<int> dst;
    // Seven old elements, more than any row copies, would show up if the target were appended to
    // or only partly overwritten.
    Fill(dst, {9, 9, 9, 9, 9, 9, 9});
    src.CopyRangeTo(dst, c.pos, c.n);
    EXPECT_EQ(Contents(dst), c.expect) << c.pos << "," << c.n;
    EXPECT_EQ(dst.capacity, int(c.expect.size()));
    if (c.expect.empty()) {
      EXPECT_EQ(dst.data, nullptr);
    }
  }
}

TEST(vArray, CopyRangeToDoesNotCopyClearingValue) {
  vArray<int> src;
  Fill(src, {1, 2});
  src.SetClearingValue(5);
  vArray<int> dst;
  src.CopyRangeTo(dst, 0, -1);
  EXPECT_EQ(Contents(dst), (std::vector<int>{1, 2}));
  EXPECT_FALSE(dst.HasClearingValue());
}

// Source and target are the same object, so the range must be taken out before the target's old
// contents are discarded.
TEST(vArray, CopyRangeToItself) {
  vSimpleArray<int> a;
  Fill(a, {0, 1, 2, 3});
  a.CopyRangeTo(a, 1, 2);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
}

struct InsertArrayCase {
  const char* name;
  bool growable;
  int pos, n, srcPos;
  std::vector<int> expect;
};

// For a negative position the source elements that would land before index 0 are dropped: at -1
// the 7 is lost and 8, 9 go to the front. Without Growable, a range that reaches or passes the end
// overwrites in place, so three elements at 3 in five slots store 7, 8 and lose the 9.
TEST(vArray, InsertArrayTable) {
  const InsertArrayCase cases[] = {
      {"all in the middle", true, 1, -1, 0, {0, 7, 8, 9, 1, 2, 3, 4}},
      {"two at the end", true, INT_MAX, 2, 0, {0, 1, 2, 3, 4, 7, 8}},
      {"at count", true, 5, -1, 0, {0, 1, 2, 3, 4, 7, 8, 9}},
      {"negative position drops the front", true, -1, -1, 0, {8, 9, 0, 1, 2, 3, 4}},
      {"from srcPos", true, 0, 2, 1, {8, 9, 0, 1, 2, 3, 4}},
      {"nothing left after clipping", true, -4, -1, 0, {0, 1, 2, 3, 4}},
      {"never past src's elements", true, 0, 5, 2, {9, 0, 1, 2, 3, 4}},
      {"srcPos past src", true, 0, 1, 3, {0, 1, 2, 3, 4}},
      {"fixed: overwrites to the end", false, 3, -1, 0, {0, 1, 2, 7, 8}},
      {"fixed: at count does nothing", false, 5, -1, 0, {0, 1, 2, 3, 4}},
      {"fixed: INT_MAX does nothing", false, INT_MAX, -1, 0, {0, 1, 2, 3, 4}},
      {"fixed: inside inserts", false, 0, 2, 0, {7, 8, 0, 1, 2, 3, 4}},
      {"fixed: reaching the end exactly overwrites", false, 2, 3, 0, {0, 1, 7, 8, 9}},
  };
  for (const InsertArrayCase& c : cases) {
    vSimpleArray<int> src;
    Fill(src, {7, 8, 9});
    vSimpleArray<int> a;
    // The buffer starts exactly full, so the growing rows must reallocate. So does the fixed row
    // that inserts inside, which ends with seven elements.
    Make(a, {0, 1, 2, 3, 4}, 5);
    if (!c.growable) a.flags &= ~Growable;
    a.InsertArray(c.pos, src, c.n, c.srcPos);
    EXPECT_EQ(Contents(a), c.expect) << c.name;
  }
}

// The inserted elements must be those from before the gap was opened; reading the source after the
// shift would pick up moved values.
TEST(vArray, InsertArrayIntoItself) {
  vSimpleArray<int> a;
  Fill(a, {1, 2, 3});
  a.InsertArray(1, a);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 1, 2, 3, 2, 3}));
}

TEST(vArray, AssignCopiesElementsAndFields) {
  vArray<int> src;
  Fill(src, {4, 5, 6});
  src.contentOrder = 2;
  src.spareIndex = 11;
  src.sortOrder = 1;
  vArray<int> dst;
  Fill(dst, {1});
  // Capacity becomes the source's count of 3, not the 6 slots its buffer has after three adds.
  dst.Assign(&src);
  EXPECT_EQ(Contents(dst), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(dst.capacity, 3);
  EXPECT_EQ(dst.contentOrder, 2);
  EXPECT_EQ(dst.spareIndex, 11);
  EXPECT_EQ(dst.sortOrder, 1);

  // Through the simple array's Assign only the contents come along.
  vArray<int> plain;
  // The cast picks the overload by the pointer's static type, even though the object itself
  // carries the extra fields.
  plain.Assign(static_cast<const vSimpleArray<int>*>(&src));
  EXPECT_EQ(Contents(plain), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(plain.sortOrder, 0);
  EXPECT_EQ(plain.spareIndex, -1);

  dst.Assign(nullptr);
  EXPECT_EQ(dst.count, 0);
  EXPECT_EQ(dst.data, nullptr);
  EXPECT_EQ(dst.sortOrder, 1) << "a null source copies no fields";

  src.Assign(&src);
  EXPECT_EQ(Contents(src), (std::vector<int>{4, 5, 6}));
}

// A clearing value given by pointer is attached and stays the caller's; assigning from such an
// array makes an owned copy in the target. When the source has none, an owned value is released
// but an attached one is kept.
TEST(vArray, AssignClearingValues) {
  int shared = 3;
  vArray<int> attachedSrc;
  attachedSrc.SetClearingValue(&shared);
  Fill(attachedSrc, {1});
  vArray<int> dst;
  dst.Assign(&attachedSrc);
  ASSERT_TRUE(dst.HasClearingValue());
  EXPECT_NE(dst.clearingValue, &shared) << "the copy is always owned";
  EXPECT_EQ(*dst.clearingValue, 3);
  EXPECT_FALSE(dst.flags & ClearingValueAttached);
  EXPECT_TRUE(dst.flags & InitNewSlots);

  vArray<int> bare;
  Fill(bare, {2});
  dst.Assign(&bare);
  EXPECT_FALSE(dst.HasClearingValue()) << "an owned value is released";
  EXPECT_TRUE(dst.flags & InitNewSlots);

  vArray<int> attached;
  attached.SetClearingValue(&shared);
  attached.Assign(&bare);
  EXPECT_EQ(attached.clearingValue, &shared) << "an attached value stays";
  EXPECT_TRUE(attached.flags & ClearingValueAttached);
}

TEST(vArray, OperatorAssignCopiesElementsOnly) {
  vArray<int> src;
  Fill(src, {1, 2, 3});
  src.SetClearingValue(9);
  src.sortOrder = 2;
  vArray<int> dst;
  dst.flags |= ElementWiseCopy;
  dst = src;
  EXPECT_EQ(Contents(dst), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(dst.HasClearingValue());
  EXPECT_EQ(dst.sortOrder, 0);
  EXPECT_TRUE(dst.flags & ElementWiseCopy);

  int* before = dst.data;
  // The unchanged data pointer afterwards shows that self-assignment does not reallocate.
  const vArray<int>& self = dst;
  dst = self;
  EXPECT_EQ(dst.data, before);
  EXPECT_EQ(Contents(dst), (std::vector<int>{1, 2, 3}));

  vSimpleArray<int> simple;
  Fill(simple, {5});
  dst = simple;
  EXPECT_EQ(Contents(dst), (std::vector<int>{5}));
}

// The copy needs its own buffer and clearing value, as each array releases what it owns. Moving
// hands both over and leaves null in the source, so nothing is released twice.
TEST(vArray, CopyConstructionMakesAnIndependentArray) {
  vArray<int> src;
  Fill(src, {1, 2});
  src.SetClearingValue(4);
  src.growStep = 3;
  src.sortOrder = 1;
  vArray<int> copy(src);
  EXPECT_NE(copy.data, src.data);
  EXPECT_EQ(Contents(copy), (std::vector<int>{1, 2}));
  ASSERT_TRUE(copy.HasClearingValue());
  EXPECT_NE(copy.clearingValue, src.clearingValue);
  EXPECT_EQ(copy.sortOrder, 1);

  vArray<int> moved(std::move(copy));
  EXPECT_EQ(Contents(moved), (std::vector<int>{1, 2}));
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(copy.clearingValue, nullptr);
}

TEST(vArray, IndexOf) {
  vSimpleArray<int> a;
  EXPECT_EQ(a.IndexOf(1), -1);
  Fill(a, {5, 3, 7, 3});
  EXPECT_EQ(a.IndexOf(3), 1);
  EXPECT_EQ(a.IndexOf(7), 2);
  EXPECT_EQ(a.IndexOf(8), -1);

  int x = 0, y = 0;
  vArray<int*> pointers;
  pointers.Add(&x);
  pointers.Add(&y);
  EXPECT_EQ(pointers.IndexOf(&y), 1);
}

TEST(vArray, AddOfOwnElementWhileGrowing) {
  vSimpleArray<int> a;
  Fill(a, {1, 2, 3, 4, 5, 6});
  // Add receives a reference into the full buffer of 6, so it must take the value before growth
  // releases that buffer.
  a.Add(a.data[1]);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3, 4, 5, 6, 2}));
}
