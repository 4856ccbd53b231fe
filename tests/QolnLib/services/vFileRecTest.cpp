/*
 * Pins down what a vFileRec holds when new, after SetName, after Clear and after copying, and that
 * it works as an item of FOBJLIST. Clear and the copy constructor differ in what they keep, so
 * each has a test that first fills the fields with non-zero values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/vFileRec.h"

namespace {

TEST(vFileRec, NewRecordIsEmpty) {
  vFileRec r;
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.attributes, 0);
  EXPECT_EQ(double(r.modificationTime), 0.0);
  EXPECT_EQ(double(r.localWriteTime), 0.0);
  EXPECT_EQ(r.DosStamp(), 0);
  EXPECT_TRUE(r.name.IsEmpty());
  EXPECT_TRUE(r.lowerName.IsEmpty());
}

// Only ASCII letters are lowered; the Cyrillic and umlaut capitals stay as they are, so "ÄBC_ÜX"
// gives "Äbc_Üx".
TEST(vFileRec, SetNameKeepsALowerCaseCopy) {
  struct Case {
    const char* name;
    const char* lower;
  };
  for (const Case& c : {Case{"ReadMe.TXT", "readme.txt"}, Case{"Русский.txt", "Русский.txt"},
                        Case{"ÄBC_ÜX", "Äbc_Üx"}, Case{"", ""}}) {
    vFileRec r;
    // Through the base, as the listings call it.
    static_cast<vFileRecord&>(r).SetName(zvar(c.name));
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.lowerName, c.lower) << c.name;
  }
}

TEST(vFileRec, ClearKeepsNameAndStamp) {
  vFileRec r;
  r.SetName(zvar("Data.Log"));
  // The top bit is set, so the stamp is negative as int32_t; it is compared as unsigned below.
  r.SetDosStamp(int32_t(0x9A2B3C4Du));
  r.size = 4000000000u;
  r.attributes = 0x21;
  r.modificationTime = 45000.5;
  r.localWriteTime = 45000.25;
  r.Clear();
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.attributes, 0);
  EXPECT_EQ(double(r.modificationTime), 0.0);
  EXPECT_EQ(double(r.localWriteTime), 0.0);
  EXPECT_EQ(r.name, "Data.Log");
  EXPECT_EQ(r.lowerName, "data.log");
  EXPECT_EQ(uint32_t(r.DosStamp()), 0x9A2B3C4Du);
}

TEST(vFileRec, CopyCarriesAllButTheTimes) {
  vFileRec r;
  r.SetName(zvar("A.TXT"));
  r.SetDosStamp(0x12345678);
  r.size = 17;
  r.attributes = 0x20;
  r.modificationTime = 1.5;
  r.localWriteTime = 2.5;
  // Both times are non-zero in the source, so the zeros below show that the copy starts without
  // them.
  vFileRec copy(r);
  EXPECT_EQ(copy.name, "A.TXT");
  EXPECT_EQ(copy.lowerName, "a.txt");
  EXPECT_EQ(copy.DosStamp(), 0x12345678);
  EXPECT_EQ(copy.size, 17u);
  EXPECT_EQ(copy.attributes, 0x20);
  EXPECT_EQ(double(copy.modificationTime), 0.0);
  EXPECT_EQ(double(copy.localWriteTime), 0.0);
}

TEST(vFileRec, OwningListFreesRecordsAndFindsByName) {
  FOBJLIST<vFileRec> list;
  for (const char* n : {"b.txt", "A.txt"}) {
    auto* r = new vFileRec;
    r->SetName(zvar(n));
    // The test deletes no record itself; they are left to the list.
    list.Add(r);
  }
  EXPECT_EQ(list.count, 2);
  vFileRec* found = list.FindByName(AnsiString("A.txt"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->lowerName, "a.txt");
  // Deleting through the base pointer needs a virtual destructor in vNamedObject.
  std::unique_ptr<vNamedObject> viaBase(new vFileRec);
}

}  // namespace
