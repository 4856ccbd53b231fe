#include <gtest/gtest.h>

#include <memory>

#include "QolnLib/math/MathObjectContainer.h"
#include "QolnLib/math/VARCONTAINER.h"

namespace {

int alive = 0;

// A value that counts how many of its kind exist, to see the table free them whole.
class Counted : public VARCONTAINER {
public:
  explicit Counted(const char* n) {
    SetName(n);
    ++alive;
  }
  ~Counted() override { --alive; }
};

TEST(MathObjectContainer, FullTableAndFreeSlots) {
  alive = 0;
  {
    MathObjectContainer table(3);
    EXPECT_EQ(table.Add(std::make_unique<Counted>("a")), 0);
    EXPECT_EQ(table.Add(std::make_unique<Counted>("b")), 1);
    EXPECT_EQ(table.Add(std::make_unique<Counted>("c")), 2);
    EXPECT_EQ(table.FindFreeSlot(), -1);
    // A registration that finds no slot keeps nothing.
    EXPECT_EQ(table.Add(std::make_unique<Counted>("d")), -1);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(table.FindIndexByName("d"), -1);
    EXPECT_EQ(table.DeleteByName("b"), 1);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(table.FindFreeSlot(), 1);
    EXPECT_EQ(table.DeleteByName("b"), -1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(MathObjectContainer, LastIndexFollowsStoresAndDeletes) {
  MathObjectContainer table(500);
  EXPECT_EQ(table.lastIndex, 0);
  table.StoreAt(new Counted("a"), 0);
  table.StoreAt(new Counted("c"), 2);
  EXPECT_EQ(table.lastIndex, 2);
  table.StoreAt(new Counted("far"), 499);
  EXPECT_EQ(table.lastIndex, 499);
  EXPECT_EQ(table.FindIndexByName("far"), 499);
  EXPECT_EQ(table.DeleteByName("far"), 499);
  EXPECT_EQ(table.lastIndex, 498);
  // Deleting below lastIndex leaves it.
  EXPECT_EQ(table.DeleteByName("a"), 0);
  EXPECT_EQ(table.lastIndex, 498);
  EXPECT_EQ(table.FindIndexByName("c"), 2);
  table.FreeAll();
  EXPECT_EQ(table.lastIndex, 0);
  EXPECT_EQ(table.FindIndexByName("c"), -1);
  EXPECT_EQ(alive, 0);

  // Deleting at lastIndex lowers it by one even onto an empty slot; lookups still work.
  table.StoreAt(new Counted("x"), 1);
  table.StoreAt(new Counted("y"), 3);
  EXPECT_EQ(table.DeleteByName("y"), 3);
  EXPECT_EQ(table.lastIndex, 2);
  EXPECT_EQ(table.At(2), nullptr);
  EXPECT_EQ(table.FindIndexByName("x"), 1);
  // A table's only object at slot 0: lastIndex stays 0.
  MathObjectContainer one(2);
  one.StoreAt(new Counted("z"), 0);
  EXPECT_EQ(one.DeleteByName("z"), 0);
  EXPECT_EQ(one.lastIndex, 0);
}

TEST(MathObjectContainer, NamesAreFoundByHashAndText) {
  MathObjectContainer table(10);
  table.Add(std::make_unique<Counted>("Name"));
  table.Add(std::make_unique<Counted>("Name"));
  auto stray = std::make_unique<Counted>("stray");
  stray->nameHash = uint16_t(stray->nameHash + 1);
  table.Add(std::move(stray));
  table.Add(std::make_unique<Counted>(""));
  EXPECT_EQ(table.FindIndexByName("Name"), 0);  // the lowest of equal names
  EXPECT_EQ(table.FindIndexByName("name"), -1);
  EXPECT_EQ(table.FindIndexByName("stray"), -1);  // its hash is not its name's
  EXPECT_EQ(table.FindIndexByName(nullptr), 3);
  EXPECT_EQ(table.FindIndexByName(""), 3);
  EXPECT_EQ(MathNameHash(""), 0);
  EXPECT_EQ(MathNameHash("ab"), 97 * 33 + 98);
}

}  // namespace
