// Which operations report a change matters: an array of index tables marks
// its tables out of date from Changed.
#include "QolnLib/core/vArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Counts calls of the virtual Changed. Preparing an array calls it as well, so tests that prepare
// one first set changes back to 0 and then read what a single operation added.
struct Counting : vArray<int> {
  int changes = 0;
  void Changed() override { ++changes; }
};

struct CountingSimple : vSimpleArray<int> {
  int changes = 0;
  void Changed() override { ++changes; }
};

// count 3 in a buffer of 10.
void Prepare(Counting& a) {
  a.SetCapacity(10);
  for (int i = 0; i < 3; ++i) a.Add(i);
}

// count 3 in a buffer of exactly 3.
void PrepareFull(Counting& a) {
  a.SetCapacity(3);
  for (int i = 0; i < 3; ++i) a.Add(i);
}

// One row of the table below: op runs on a new array, from PrepareFull if full is set and from
// Prepare otherwise, and must call Changed exactly calls times.
struct ChangedCase {
  const char* operation;
  bool full;
  std::function<void(Counting&)> op;
  int calls;
};

}  // namespace

// SetCapacity(0), SetSize(0) and Recreate(0) report nothing although they drop the elements, while
// Assign from an empty array reports once. An override of Changed therefore cannot count on
// hearing that its array was emptied.
TEST(vArrayChanged, CallsPerOperation) {
  vArray<int> three;
  for (int i = 0; i < 3; ++i) three.Add(i);
  vArray<int> empty;
  // The rows capture one, three and empty by reference, so these must be declared before the table
  // and live until the loop is done.
  const int one = 1;

  // The counts build on each other. InsertSpace inside the array costs 1 in spare room and 3 when
  // it grows; InsertArray costs one more, 2 and 4. Appending in room costs 0 for the space and 1
  // for the array. Position matters more than amount: Delete(1, 0) reports once, Delete(3, 1) at
  // the end of three elements does not.
  const ChangedCase cases[] = {
      {"SetCapacity(n > 0)", false, [](Counting& a) { a.SetCapacity(5); }, 1},
      {"SetCapacity(capacity)", false, [](Counting& a) { a.SetCapacity(10); }, 1},
      {"SetCapacity(0)", false, [](Counting& a) { a.SetCapacity(0); }, 0},
      {"SetSize(0)", false, [](Counting& a) { a.SetSize(0); }, 0},
      {"SetSize(count)", false, [](Counting& a) { a.SetSize(3); }, 0},
      {"SetSize(larger)", false, [](Counting& a) { a.SetSize(5); }, 2},
      {"SetSize(smaller)", false, [](Counting& a) { a.SetSize(1); }, 2},
      {"Recreate(0)", false, [](Counting& a) { a.Recreate(0); }, 0},
      {"Recreate(4, value)", false, [&](Counting& a) { a.Recreate(4, &one); }, 2},
      {"Add into spare room", false, [](Counting& a) { a.Add(7); }, 0},
      {"Add when full", true, [](Counting& a) { a.Add(7); }, 1},
      {"AddNew into spare room", false, [](Counting& a) { a.AddNew(); }, 0},
      {"AddNew when full", true, [](Counting& a) { a.AddNew(); }, 1},
      {"At(i < count)", false, [](Counting& a) { a.At(1); }, 0},
      {"At(i < capacity)", false, [](Counting& a) { a.At(7); }, 0},
      {"At(capacity)", true, [](Counting& a) { a.At(3); }, 2},
      {"InsertSpace append in room", false, [](Counting& a) { a.InsertSpace(INT_MAX, 2); }, 0},
      {"InsertSpace append growing", true, [](Counting& a) { a.InsertSpace(INT_MAX, 2); }, 2},
      {"InsertSpace inside in room", false, [](Counting& a) { a.InsertSpace(0, 2); }, 1},
      {"InsertSpace inside growing", true, [](Counting& a) { a.InsertSpace(1, 2); }, 3},
      {"InsertSpace inside, n = 0", false, [](Counting& a) { a.InsertSpace(1, 0); }, 1},
      {"Delete", false, [](Counting& a) { a.Delete(1, 1); }, 1},
      {"Delete(pos, 0)", false, [](Counting& a) { a.Delete(1, 0); }, 1},
      {"Delete(count, 1)", false, [](Counting& a) { a.Delete(3, 1); }, 0},
      {"FillRange", false, [&](Counting& a) { a.FillRange(0, 3, &one); }, 0},
      {"IndexOf", false, [](Counting& a) { (void)a.IndexOf(2); }, 0},
      {"Allocate", false, [](Counting& a) { a.SetCapacity(0); a.changes = 0; a.Allocate(4); }, 0},
      {"Assign(null)", false, [](Counting& a) { a.Assign(nullptr); }, 0},
      {"Assign(three)", false, [&](Counting& a) { a.Assign(&three); }, 3},
      {"Assign(empty)", false, [&](Counting& a) { a.Assign(&empty); }, 1},
      {"Assign(itself)", false, [](Counting& a) { a.Assign(&a); }, 0},
      {"operator=(three)", false, [&](Counting& a) { static_cast<vArray<int>&>(a) = three; }, 3},
      {"operator=(itself)", false, [](Counting& a) { static_cast<vArray<int>&>(a) = a; }, 0},
      {"InsertArray in room", false, [&](Counting& a) { a.InsertArray(1, three, 2); }, 2},
      {"InsertArray growing", true, [&](Counting& a) { a.InsertArray(1, three); }, 4},
      {"InsertArray appending in room", false, [&](Counting& a) { a.InsertArray(INT_MAX, three); }, 1},
      {"CopyRangeTo (source side)", false, [](Counting& a) { vArray<int> d; a.CopyRangeTo(d, 0, 2); }, 0},
      {"ReleaseClearingValue", false, [](Counting& a) { a.ReleaseClearingValue(); }, 0},
      {"SetClearingValue", false, [](Counting& a) { a.SetClearingValue(4); }, 0},
  };
  for (const ChangedCase& c : cases) {
    Counting a;
    if (c.full)
      PrepareFull(a);
    else
      Prepare(a);
    // Both helpers call SetCapacity, which reports a change of its own. The Allocate row clears
    // the counter once more, after its own SetCapacity(0).
    a.changes = 0;
    c.op(a);
    EXPECT_EQ(a.changes, c.calls) << c.operation;
  }
}

TEST(vArrayChanged, CopyRangeToReportsOnTheDestination) {
  vArray<int> src;
  for (int i = 0; i < 5; ++i) src.Add(i);
  Counting dst;
  Prepare(dst);
  dst.changes = 0;
  src.CopyRangeTo(dst, 1, 3);
  EXPECT_EQ(dst.changes, 2);
  // Start 9 lies past the five source elements, so nothing is left to copy. The destination gives
  // up its content without a report, as with SetSize(0).
  src.CopyRangeTo(dst, 9, 3);
  EXPECT_EQ(dst.changes, 2) << "an empty range only releases";
}

TEST(vArrayChanged, FillingByAddReportsEachGrowth) {
  Counting a;
  // Each capacity is the previous one plus half of it, rounded down: 6 + 3 = 9, 9 + 4 = 13, and so
  // on to 28 + 14 = 42. The 42nd element takes the last free slot, so a seventh report would need
  // one more Add.
  for (int i = 0; i < 42; ++i) a.Add(i);
  EXPECT_EQ(a.changes, 6);  // 6, 9, 13, 19, 28, 42
}

TEST(vArrayChanged, SimpleArrayCountsTheSame) {
  CountingSimple a;
  a.SetSize(4);
  a.Delete(0, 1);
  a.InsertSpace(0, 1);
  // Growing to 4 reports twice, the delete once, and the insert once because the delete left a
  // spare slot.
  EXPECT_EQ(a.changes, 4);
}

// Taking another array's elements takes its very buffer and step: nothing is
// copied, the source is left empty, and both report the change.
TEST(vArrayChanged, TakeElementsTakesTheBufferAndReportsBothChanges) {
  for (const int taken : {0, 3, 200000}) {
    SCOPED_TRACE(taken);
    Counting into;
    Prepare(into);
    CountingSimple from;
    // One slot more than the elements keeps capacity and count apart, so the checks can tell that
    // both were carried over. With taken = 0 there is still a real buffer to hand over.
    from.SetCapacity(taken > 0 ? taken + 1 : 1);
    for (int i = 0; i < taken; ++i) from.Add(i * 3);
    // Buffer and step are noted before the transfer, since from has a null buffer afterwards.
    const int* buffer = from.data;
    const uint16_t step = from.growStep;
    into.changes = from.changes = 0;
    into.TakeElements(from);
    EXPECT_EQ(into.data, buffer);
    EXPECT_EQ(into.count, taken);
    EXPECT_EQ(into.capacity, taken + 1);
    EXPECT_EQ(into.growStep, step);
    for (int i = 0; i < taken; ++i) ASSERT_EQ(into.data[i], i * 3) << i;
    EXPECT_EQ(from.data, nullptr);
    EXPECT_EQ(from.count, 0);
    EXPECT_EQ(from.capacity, 0);
    EXPECT_EQ(into.changes, 1);
    EXPECT_EQ(from.changes, 1);
    // The spare slot came along with the buffer, so the new owner can append at index taken.
    into.Add(7);
    EXPECT_EQ(into.data[taken], 7);
  }
}
