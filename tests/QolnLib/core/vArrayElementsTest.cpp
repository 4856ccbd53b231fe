// Element kinds: objects constructed in every slot and destroyed with their
// buffer, records with a constructor, texts, arrays as elements, and the
// clearing value owned or attached.
#include "QolnLib/core/vArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace {

// Counts its lives; holds a heap text so that a raw byte copy would show up
// under the address sanitizer as a double free.
struct Tracked {
  static int live;
  static int constructed;
  static int assigned;
  // Not owned. While it is set, each destructor appends its id, so it must be null again before
  // the vector it points to goes away.
  static std::vector<int>* destroyedOrder;
  std::string text;
  int id = 0;

  Tracked() {
    ++live;
    ++constructed;
  }
  Tracked(const Tracked& o) : text(o.text), id(o.id) {
    ++live;
    ++constructed;
  }
  // Copies the text but not id, so an id stays with the object it was given to. The copy
  // constructor does take both.
  Tracked& operator=(const Tracked& o) {
    text = o.text;
    ++assigned;
    return *this;
  }
  ~Tracked() {
    --live;
    if (destroyedOrder) destroyedOrder->push_back(id);
  }
  bool operator==(const Tracked& o) const { return text == o.text; }

  // The counters are shared by all tests. Call this only while no Tracked is alive, or later
  // destructors would take live below 0.
  static void Reset() {
    live = 0;
    constructed = 0;
    assigned = 0;
    destroyedOrder = nullptr;
  }
};
int Tracked::live = 0;
int Tracked::constructed = 0;
int Tracked::assigned = 0;
std::vector<int>* Tracked::destroyedOrder = nullptr;

// The returned temporary dies at the end of the statement that uses it, so after an Add only the
// array's own slots still count as live.
Tracked T(const char* s) {
  Tracked t;
  t.text = s;
  return t;
}

std::vector<std::string> Texts(const vSimpleArray<Tracked>& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.count; ++i) v.push_back(a.data[i].text);
  return v;
}

std::vector<std::string> Texts(const vSimpleArray<AnsiString>& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.count; ++i) v.push_back(a.data[i].str());
  return v;
}

// A plain record with a constructor of its own, like a rectangle.
struct Rec {
  int32_t x = 5;
  int32_t y = 5;
};
// Rec may be copied as bytes, yet a new slot is valid only after its constructor has run. The
// assertion keeps later edits from moving Rec out of this in-between kind.
static_assert(std::is_trivially_copyable_v<Rec> && !std::is_trivially_default_constructible_v<Rec>);

// Its construction fails on request, to see an allocation fail half way.
struct Fragile {
  static int failIn;  // constructions left before one throws; negative: never
  std::string text;
  Fragile() {
    // With failIn = 3 the constructions see 3, 2 and 1 and succeed; the fourth sees 0 and throws.
    // The decrement still happens, leaving -1, so the failure occurs once and then switches itself
    // off.
    if (failIn >= 0 && failIn-- == 0) throw std::bad_alloc();
  }
};
int Fragile::failIn = -1;

}  // namespace

TEST(vArrayElements, EverySlotConstructedAndDestroyed) {
  Tracked::Reset();
  {
    vArray<Tracked> a;
    a.flags |= ElementWiseCopy;
    a.SetCapacity(10);
    EXPECT_EQ(Tracked::live, 10) << "all slots, not only the used ones";
    a.Add(T("a"));
    a.Add(T("b"));
    a.SetCapacity(4);
    EXPECT_EQ(Tracked::live, 4) << "the old buffer went with all its slots";
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "b"}));
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(vArrayElements, ReleasingDestroysFromLastToFirst) {
  Tracked::Reset();
  std::vector<int> order;
  {
    vSimpleArray<Tracked> a;
    a.flags |= ElementWiseCopy;
    a.SetCapacity(4);
    // The slots are written through data, so count is still 0. All four ids are recorded
    // nevertheless, because destruction goes by capacity and not by count.
    for (int i = 0; i < 4; ++i) a.data[i].id = i + 1;
    Tracked::destroyedOrder = &order;
  }
  Tracked::destroyedOrder = nullptr;
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));
}

TEST(vArrayElements, GrowingCopiesByAssignment) {
  Tracked::Reset();
  vArray<Tracked> a;
  a.flags |= ElementWiseCopy;
  std::vector<std::string> expect;
  for (int i = 0; i < 50; ++i) {
    a.Add(T(std::to_string(i).c_str()));
    expect.push_back(std::to_string(i));
  }
  EXPECT_EQ(Texts(a), expect);
  // This holds only if every buffer replaced on the way was destroyed with all its slots.
  EXPECT_EQ(Tracked::live, a.capacity);
}

TEST(vArrayElements, ShiftsKeepCopiesInTheGap) {
  vArray<Tracked> a;
  a.flags |= ElementWiseCopy;
  for (const char* s : {"a", "b", "c"}) a.Add(T(s));
  // The tail b, c moves to slots 3 and 4, and slots 1 and 2 keep their old b, c. Without a
  // clearing value the gap is not blanked, so the caller has to fill it.
  a.InsertSpace(1, 2);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "b", "c", "b", "c"}));
  a.Delete(0, 2);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"c", "b", "c"}));
  EXPECT_EQ(a.data[3].text, "b") << "vacated slots keep their stale object";
}

TEST(vArrayElements, ObjectsAreNeverCopiedAsBytes) {
  // The flag is missing here; a byte copy of the texts would double-free them.
  Tracked::Reset();
  {
    vArray<Tracked> a;
    for (const char* s : {"first text that is long enough for the heap", "b", "c"}) a.Add(T(s));
    // The insert leaves the first text in slot 0 and a copy in slot 1; deleting slot 1 brings back
    // the original three elements.
    a.InsertSpace(0, 1);
    a.Delete(1, 1);
    vArray<Tracked> b;
    b.Assign(&a);
    b.InsertArray(1, a);
    // The length -1 takes everything from the start position on, and the six elements b held by
    // now are replaced, not extended.
    a.CopyRangeTo(b, 0, -1);
    a.FillRange(0, 2);  // no value, no clearing value: left as they are
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"first text that is long enough for the heap", "b", "c"}));
    EXPECT_EQ(Texts(b), Texts(a));
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(vArrayElements, RecordsWithAConstructorGetConstructedSlots) {
  vArray<Rec> a;
  a.SetCapacity(4);
  // Index 2 is past count but inside the capacity, so At raises count to 3 and hands out a slot
  // that was constructed with the buffer.
  Rec* r = a.At(2);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(r->x, 5);
  EXPECT_EQ(a.data[0].y, 5);
  a.data[3].x = 99;  // past count: not kept when the buffer is replaced
  a.SetCapacity(8);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(a.data[i].x, 5) << i;
  Rec* added = a.AddNew();
  EXPECT_EQ(added->x, 5);
}

TEST(vArrayElements, AnsiStringArray) {
  vArray<AnsiString> a;
  a.flags |= ElementWiseCopy;
  for (int i = 0; i < 20; ++i) a.Add(AnsiString("text number ") + AnsiString(i));
  a.Delete(0, 18);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"text number 18", "text number 19"}));
  a.SetClearingValue(AnsiString("empty"));
  a.SetSize(4);  // shrinks from 28 slots: no slot lies beyond the old capacity
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"text number 18", "text number 19", "", ""}));
  // The capacity is 4 by now, so slots 4 and 5 are new and receive the clearing value. Slots 2 and
  // 3 were already elements and stay blank.
  a.SetSize(6);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"text number 18", "text number 19", "", "", "empty", "empty"}));
  vArray<AnsiString> b;
  b.flags |= ElementWiseCopy;
  b = a;
  a.data[0] = "changed";
  EXPECT_EQ(b.data[0], "text number 18");
  // Slots 4 and 5 both hold this text; the first match is returned.
  EXPECT_EQ(b.IndexOf(AnsiString("empty")), 4);
}

TEST(vArrayElements, AddOfOwnElementWhileGrowing) {
  vArray<AnsiString> a;
  a.flags |= ElementWiseCopy;
  for (int i = 0; i < 6; ++i) a.Add(AnsiString(i));
  ASSERT_EQ(a.count, a.capacity);
  // The argument refers into the buffer that this Add replaces, so its value must be read before
  // the old buffer is freed. The assertion above makes sure that growth really happens here.
  a.Add(a.data[2]);
  EXPECT_EQ(a.data[6], "2");
}

TEST(vArrayElements, FailedAllocationLeavesTheArray) {
  vArray<Fragile> a;
  a.flags |= ElementWiseCopy;
  for (const char* s : {"x", "y", "z"}) a.AddNew()->text = s;
  Fragile* before = a.data;
  const int capacity = a.capacity;
  // Construction breaks off at the fourth new slot. The array may take over the new buffer only
  // once it is complete, so pointer, count and capacity must all be the old ones.
  Fragile::failIn = 3;
  EXPECT_THROW(a.SetCapacity(20), std::bad_alloc);
  Fragile::failIn = -1;
  EXPECT_EQ(a.data, before);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.capacity, capacity);
  EXPECT_EQ(a.data[2].text, "z");
  // Here the first construction fails. At must not raise count before the larger buffer exists, or
  // count would cover slots that are not there.
  Fragile::failIn = 0;
  EXPECT_THROW(a.At(30), std::bad_alloc);
  Fragile::failIn = -1;
  EXPECT_EQ(a.count, 3);
}

TEST(vArrayElements, FailedRawAllocationLeavesTheArray) {
  struct Big {
    char bytes[1 << 20];
  };
  vSimpleArray<Big> a;
  a.AddNew()->bytes[0] = 'q';
  Big* before = a.data;
  // INT_MAX elements of 1 MiB come to about 2^51 bytes, a request that ordinary memory cannot
  // meet.
  EXPECT_THROW(a.SetCapacity(INT_MAX), std::bad_alloc);
  EXPECT_EQ(a.data, before);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.capacity, 6);
  EXPECT_EQ(a.data[0].bytes[0], 'q');
}

TEST(vArrayElements, ArraysAsElementsCopyThroughAssign) {
  vArray<vArray<unsigned int> > tables;
  tables.growStep = 1;
  tables.flags |= ElementWiseCopy;
  vArray<unsigned int>* t = tables.At(2);
  EXPECT_EQ(tables.count, 3);
  // The inner arrays keep the settings of their own constructor; the step of 1 belongs to the
  // outer array alone.
  EXPECT_EQ(tables.data[0].growStep, 6);
  EXPECT_EQ(tables.data[0].flags, 0x0A);
  for (unsigned int i = 0; i < 5; ++i) t->Add(4 - i);
  t->sortOrder = 2;
  t->SetClearingValue(7u);
  tables.SetCapacity(10);  // every table copied into the new buffer
  // t pointed into the buffer just replaced and must not be used any more, so the table is looked
  // up again.
  vArray<unsigned int>& moved = tables.data[2];
  ASSERT_EQ(moved.count, 5);
  EXPECT_EQ(moved.data[0], 4u);
  EXPECT_EQ(moved.sortOrder, 2);
  ASSERT_TRUE(moved.HasClearingValue());
  EXPECT_EQ(*moved.clearingValue, 7u);

  vArray<vArray<unsigned int> > copy;
  copy.flags |= ElementWiseCopy;
  copy.Assign(&tables);
  // Each copied table has a buffer of its own, so changing or destroying one leaves the other
  // intact.
  EXPECT_NE(copy.data[2].data, tables.data[2].data);
  EXPECT_EQ(copy.data[2].sortOrder, 2);

  vArray<unsigned int> proto;
  proto.Add(1u);
  proto.sortOrder = 1;
  tables.SetClearingValue(proto);
  EXPECT_EQ(tables.clearingValue->sortOrder, 1) << "an owned array value is made through Assign";
}

TEST(vArrayElements, ClearingValueOwned) {
  vArray<AnsiString> a;
  a.flags |= ElementWiseCopy;
  AnsiString value("fill");
  // Passing a value makes the array keep its own copy, while passing a pointer attaches the
  // caller's object. ClearingValueAttached records which of the two applies and so whether a
  // release frees it.
  a.SetClearingValue(value);
  ASSERT_TRUE(a.HasClearingValue());
  EXPECT_NE(a.GetClearingValue(), &value);
  EXPECT_EQ(*a.GetClearingValue(), "fill");
  EXPECT_EQ(a.flags & (ClearingValueAttached | InitNewSlots), InitNewSlots);
  // The argument is the very value being replaced, so the new copy must be made before the old one
  // is freed.
  a.SetClearingValue(*a.GetClearingValue());  // replacing a value by a copy of itself
  EXPECT_EQ(*a.GetClearingValue(), "fill");
  a.SetClearingValue(a.GetClearingValue());  // attaching the owned value keeps it owned
  EXPECT_FALSE(a.flags & ClearingValueAttached);
  a.ReleaseClearingValue();
  EXPECT_FALSE(a.HasClearingValue());
  EXPECT_TRUE(a.flags & InitNewSlots) << "InitNewSlots stays after the release";
  // InitNewSlots is still set but there is no value to copy, so the new slots keep what their
  // constructor gave them.
  a.SetSize(2);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"", ""}));
}

TEST(vArrayElements, ClearingValueAttached) {
  AnsiString shared("mine");
  {
    vArray<AnsiString> a;
    a.flags |= ElementWiseCopy;
    a.SetClearingValue(&shared);
    EXPECT_EQ(a.GetClearingValue(), &shared);
    EXPECT_EQ(a.flags & (ClearingValueAttached | InitNewSlots), ClearingValueAttached | InitNewSlots);
    a.ReleaseClearingValue();
    EXPECT_EQ(a.clearingValue, &shared) << "an attached value is not the array's to free";
    EXPECT_TRUE(a.flags & ClearingValueAttached);
    a.InsertSpace(INT_MAX, 2);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"mine", "mine"}));
    // The cast picks the pointer overload. Attaching null takes the value away but leaves both
    // flags set, so the flags alone do not prove that a value exists.
    a.SetClearingValue(static_cast<AnsiString*>(nullptr));
    EXPECT_FALSE(a.HasClearingValue());
    EXPECT_EQ(a.flags & (ClearingValueAttached | InitNewSlots), ClearingValueAttached | InitNewSlots);
    // Attached again so that the destructor runs with a foreign value in place; otherwise the
    // check after the block would show nothing.
    a.SetClearingValue(&shared);
  }
  EXPECT_EQ(shared, "mine") << "the array's destruction left the attached value alone";
}

TEST(vArrayElements, ClearingValueOfPlainValues) {
  vArray<double> a;
  a.SetClearingValue(1.5);
  a.SetSize(3);
  EXPECT_EQ(a.data[2], 1.5);
  a.SetClearingValue(2.5);  // replaces and frees the previous one
  // Without a value argument FillRange falls back on the clearing value, here the new 2.5.
  a.FillRange(0, 1);
  EXPECT_EQ(a.data[0], 2.5);
}
