/*
 * Checks the root classes FOBJECT and vNamedObject: starting state, which Clear runs, empty body
 * text, and deletion through a base pointer. Derived reports through two variables shared by the
 * tests, so a test that reads one resets it first.
 */
#include "QolnLib/core/vObject.h"

#include <gtest/gtest.h>

namespace {
int clearOverrides = 0;
bool derivedDestroyed = false;

struct Derived : FOBJECT {
  void Clear() override { ++clearOverrides; FOBJECT::Clear(); }
  ~Derived() override { derivedDestroyed = true; }
};
}  // namespace

TEST(RootClasses, FobjectStartsClearAndClearResets) {
  FOBJECT o;
  EXPECT_EQ(o.number, 0);
  EXPECT_TRUE(o.name.IsEmpty());
  o.number = 7;
  o.name = "x";
  o.Clear();
  EXPECT_EQ(o.number, 0);
  EXPECT_TRUE(o.name.IsEmpty());
}

TEST(RootClasses, ConstructorDoesNotCallOverride) {
  clearOverrides = 0;
  Derived d;
  // While FOBJECT's constructor runs, the object is not yet a Derived, so a Clear call made there
  // would reach FOBJECT's own version.
  EXPECT_EQ(clearOverrides, 0);
  d.Clear();
  EXPECT_EQ(clearOverrides, 1);
}

TEST(RootClasses, BodyTextOfRootsIsEmptyAndSetChangesNothing) {
  FOBJECT f;
  vNamedObject n;
  n.name = "keep";
  EXPECT_TRUE(f.GetBodyAsText(";").IsEmpty());
  EXPECT_TRUE(n.GetBodyAsText("\r\n").IsEmpty());
  n.SetBodyFromText("a", "b");
  EXPECT_EQ(n.name, "keep");
  EXPECT_EQ(n.sparePointer, nullptr);
}

TEST(RootClasses, DeleteThroughRootRunsDerivedDestructor) {
  derivedDestroyed = false;
  FOBJECT* p = new Derived;
  p->name = "owned text";
  delete p;
  EXPECT_TRUE(derivedDestroyed);
}
