// Pockets: choosing and creating them, their numbers, the stored list
// "__pocketsInfo", and objects living in them.
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/vTypes.h"
#include "tests/QolnLib/data/PackTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Pocket numbers are signed 16-bit values, so a CRC of 0xFFFF becomes -1. SetPocket gives a new
// pocket this number when it is free and not reserved.
int16_t NumberOf(const std::string& name) {
  return int16_t(CRC16(reinterpret_cast<const unsigned char*>(name.data()), name.size()));
}

std::string PocketList(FPACK& p) {
  std::string s;
  for (auto* n = p.pockets.first; n; n = n->next)
    s += n->item->name.str() + "=" + std::to_string(n->item->number) + ";";
  return s;
}

std::string Body(FPACK& p, const std::string& name) {
  TMEM m;
  // A missing object gives a text of its own, so it cannot be mistaken for an object with an empty
  // body.
  if (!p.GetObjBody(AnsiString(name), &m)) return "<missing>";
  return std::string(m.data ? m.data : "", size_t(m.size));
}

bool Add(FPACK& p, const std::string& name, const std::string& body) {
  return p.AddObject(AnsiString(name), body.data(), int64_t(body.size()), -1, "");
}

// Writes a raw pocket list into a fresh memory package and opens it again.
bool OpenWithList(FPACK& p, const std::string& list) {
  // The list is stored as an ordinary object, past SetPocket and its checks, so a test can present
  // entries that SetPocket would refuse or renumber.
  p.UseMemoryFile(true);
  p.CreateNew("m");
  p.AddObject(FPACK::kPocketsInfoName, list.data(), int64_t(list.size()), ZVAR::STRING, "");
  return p.Open("", nullptr, 10000, true);
}

}  // namespace

TEST(FPACKPockets, CreatingAndSavingAPocketStoresTheList) {
  FPACK p(true);
  FailingFile file;
  // Put in place before Open, so that the file counts the writes of everything that follows.
  p.activeFile = &file;
  ASSERT_TRUE(p.Open("m"));
  const int16_t number = NumberOf("Data");
  // A CRC of 0 would mean the main pocket and be replaced by another number, and the comparisons
  // below would then be wrong.
  ASSERT_NE(number, 0);
  ASSERT_TRUE(p.SetPocket("Data", -1, true, true));
  EXPECT_EQ(p.currentPocket, number);
  EXPECT_EQ(PocketList(p), "Data=" + std::to_string(number) + ";");

  const std::string bytes = Contents(file);
  const std::string stored = "Data\n" + std::to_string(number) + "\r";
  // The list is the first object stored, so its body starts right after the 338-byte header: name,
  // line feed, number, carriage return.
  EXPECT_EQ(bytes.substr(338, stored.size()), stored);
  const size_t e = EntryAt(bytes, 0);
  EXPECT_EQ(bytes.substr(e + 4, 14), std::string("__pocketsInfo\0", 14));
  EXPECT_EQ(LE(bytes, e + 72, 4), int(stored.size()));
  EXPECT_EQ(LE(bytes, e + 92, 2), ZVAR::STRING);
  // The list belongs to the main pocket, although "Data" is the current one when it is saved.
  EXPECT_EQ(LE(bytes, e + 112, 2), 0);
  EXPECT_EQ(p.GetPocketsString().str(), stored);
  EXPECT_EQ(p.currentPocket, number);

  // Found the second time: nothing is stored.
  const int writes = file.writes;
  ASSERT_TRUE(p.SetPocket("Data", -1, true, true));
  EXPECT_EQ(file.writes, writes);
  EXPECT_EQ(p.pockets.count, 1);
}

TEST(FPACKPockets, ChoosingRules) {
  FPACK p(true);
  ASSERT_TRUE(p.SetPocket("Data", 77, true, false));
  ASSERT_TRUE(p.SetPocket("Nine", 9, true, false));
  struct Case {
    const char* name;
    int number;
    bool create;
    bool result;
    int32_t pocket;
  } cases[] = {
      {nullptr, 5, false, true, 0},    {"Data", 0, false, true, 0},  {"", -1, false, true, 0},
      {"", -2, false, true, -2},       {"Data", 5, false, true, 77}, {"", 9, false, true, 9},
      {"", 10, false, false, 0},       {"None", -1, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "null") + " " + std::to_string(c.number));
    // A number no case expects, which shows that SetPocket sets the current pocket on failure too.
    p.currentPocket = 1234;
    EXPECT_EQ(p.SetPocket(c.name, c.number, c.create, false), c.result);
    EXPECT_EQ(p.currentPocket, c.pocket);
  }
  EXPECT_EQ(PocketList(p), "Data=77;Nine=9;");
}

TEST(FPACKPockets, ObjectsLiveInTheirPockets) {
  FPACK p(true);
  ASSERT_TRUE(Add(p, "x", "main"));
  ASSERT_TRUE(p.SetPocket("A", 100, true, false));
  ASSERT_TRUE(Add(p, "x", "in A"));
  EXPECT_EQ(Body(p, "x"), "in A");
  EXPECT_EQ(p.catalog[1].pocket, 100);
  p.SetPocket(nullptr);
  EXPECT_EQ(Body(p, "x"), "main");
  p.currentPocket = FPACK::kNoPocket;
  // Under kNoPocket no object is found, whereas kAllPockets searches the whole catalogue and gives
  // the first match, here the one in the main pocket.
  EXPECT_EQ(p.GetNumObjectByName("x"), -1);
  EXPECT_FALSE(p.DeleteObjects("*", true));
  p.currentPocket = FPACK::kAllPockets;
  EXPECT_EQ(p.GetNumObjectByName("x"), 0);
  EXPECT_TRUE(p.SetPocket("A", -1, false, false));
  // The mask "*" reaches no further than the current pocket, so the object of the same name in the
  // main pocket survives.
  EXPECT_TRUE(p.DeleteObjects("*", false));
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(p.catalog[0].pocket, 0);
}

TEST(FPACKPockets, NothingIsAddedUnderNoPocketOrAllPockets) {
  FPACK p(true);
  for (int32_t pocket : {FPACK::kNoPocket, FPACK::kAllPockets}) {
    // Neither value names a real pocket, so a new object would have nowhere to belong;
    // UpdateObject, which adds what is missing, has to refuse as well.
    p.currentPocket = pocket;
    EXPECT_FALSE(Add(p, "lost", "x"));
    EXPECT_EQ(p.lastError, 1);
    EXPECT_FALSE(p.UpdateObject("lost", "x", 1, -1, ""));
    EXPECT_EQ(p.Count(), 0);
  }
}

TEST(FPACKPockets, AnObjectStoredAnewKeepsItsPocket) {
  FPACK p(true);
  ASSERT_TRUE(p.SetPocket("A", 100, true, false));
  ASSERT_TRUE(Add(p, "x", "small"));
  p.currentPocket = FPACK::kAllPockets;
  const std::string bigger(500, 'b');
  // An existing object may be updated while all pockets are searched. The body grows from 5 to 500
  // bytes and is stored anew, and must take pocket 100 from its old entry, not from currentPocket.
  ASSERT_TRUE(p.UpdateObject("x", bigger.data(), 500, -1, ""));
  ASSERT_EQ(p.Count(), 1);
  EXPECT_EQ(p.catalog[0].pocket, 100);
  ASSERT_TRUE(p.SetPocket("A"));
  EXPECT_EQ(Body(p, "x"), bigger);
}

TEST(FPACKPockets, ListRestoredOnOpeningInOrder) {
  TempFolder dir;
  const std::string path = dir / "p.pak";
  {
    FPACK p;
    ASSERT_TRUE(p.Open(path));
    ASSERT_TRUE(p.SetPocket("First", 300, true, true));
    ASSERT_TRUE(Add(p, "obj", "first's"));
    ASSERT_TRUE(p.SetPocket("Sec'ond", -1, true, true));
    ASSERT_TRUE(Add(p, "obj", "second's"));
  }
  FPACK p;
  ASSERT_TRUE(p.Open(path));
  EXPECT_EQ(p.currentPocket, 0);
  // The reader drops quote characters, so a quote in a name is lost.
  EXPECT_EQ(PocketList(p), "First=300;Second=" + std::to_string(NumberOf("Sec'ond")) + ";");
  ASSERT_TRUE(p.SetPocket("First"));
  EXPECT_EQ(Body(p, "obj"), "first's");
  ASSERT_TRUE(p.SetPocket("Second"));
  EXPECT_EQ(Body(p, "obj"), "second's");
  // Read again, the names present are chosen and none is doubled.
  EXPECT_TRUE(p.LoadPocketsInfo());
  EXPECT_EQ(p.pockets.count, 2);
}

TEST(FPACKPockets, NoneLeaksIntoTheNextPackage) {
  TempFolder dir;
  // One FPACK is used for all three files on purpose, since pockets kept from the previous package
  // would be saved into the next one's list.
  FPACK p;
  ASSERT_TRUE(p.Open(dir / "one.pak"));
  ASSERT_TRUE(p.SetPocket("OnlyInOne", -1, true, true));
  ASSERT_TRUE(p.Open(dir / "two.pak"));
  EXPECT_EQ(p.pockets.count, 0);
  ASSERT_TRUE(p.SetPocket("Two", 5, true, true));
  EXPECT_EQ(p.GetPocketsString().str(), "Two\n5\r");
  ASSERT_TRUE(p.CreateNew(dir / "three.pak"));
  EXPECT_EQ(p.pockets.count, 0);
}

TEST(FPACKPockets, ANewPocketNeverTakesAReservedOrUsedNumber) {
  FPACK p(true);
  // Names whose CRC16 is 0x0000, 0xFFFF, 0xFFFE and 0x0001.
  const std::string zero = "pablbw", none = "pabcuf", all = "pacgvu", one = "pacdaa";
  ASSERT_EQ(NumberOf(zero), 0);
  ASSERT_EQ(NumberOf(none), -1);
  ASSERT_EQ(NumberOf(all), -2);
  ASSERT_EQ(NumberOf(one), 1);
  ASSERT_TRUE(p.SetPocket("Used", 1, true, false));
  ASSERT_TRUE(p.SetPocket("Two", 2, true, false));
  // A number that is taken or reserved is counted upwards until a free one is found. With 1 and 2
  // in use, 0 moves to 3; then -1 passes 0 to 3 and ends at 4; an explicit 2 ends at 7.
  const struct {
    std::string name;
    int number;
    int32_t expected;
  } cases[] = {
      {zero, -1, 3}, {none, -1, 4}, {all, -1, 5}, {one, -1, 6}, {"Explicit", 2, 7}, {"Minus", -2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(p.SetPocket(c.name.c_str(), c.number, true, false));
    EXPECT_EQ(p.currentPocket, c.expected);
    ASSERT_TRUE(Add(p, "obj" + c.name, c.name));
  }
  // Each object is found in its own pocket only.
  for (const auto& c : cases) {
    ASSERT_TRUE(p.SetPocket(c.name.c_str()));
    EXPECT_EQ(Body(p, "obj" + c.name), c.name);
    // The object of the first pocket must be invisible from the others, which would fail if two
    // pockets had received the same number.
    EXPECT_EQ(p.GetNumObjectByName("obj" + zero) >= 0, c.name == zero);
  }
  // The number wraps at the top of the 16-bit range.
  ASSERT_TRUE(p.SetPocket("Top", 32767, true, false));
  ASSERT_TRUE(p.SetPocket("Wrapped", 32767, true, false));
  // 32767 is taken, and one more wraps to -32768, which is free and not reserved.
  EXPECT_EQ(p.currentPocket, -32768);
}

TEST(FPACKPockets, StoredNumbersAreKeptAsTheyAre) {
  FPACK p(true);
  // Loading does not renumber as creating does: -2 stays, Q and R may share 7, and an empty name
  // with a number gets an entry. Objects refer to pockets by number, so a changed number would cut
  // them off.
  ASSERT_TRUE(OpenWithList(p, "P\n-2\rQ\n7\rR\n7\rS\r\n12\r"));
  // "S" without a number names the main pocket and makes no entry.
  EXPECT_EQ(PocketList(p), "P=-2;Q=7;R=7;=12;");
  EXPECT_EQ(p.currentPocket, 0);
}

TEST(FPACKPockets, NamesWithLineBreaksAreRefused) {
  FPACK p(true);
  // Both characters separate parts of the stored list, so such a name would be read back as
  // something else.
  for (const char* name : {"a\nb", "a\rb", "\n"}) {
    EXPECT_FALSE(p.SetPocket(name, -1, true, true));
    EXPECT_EQ(p.currentPocket, 0);
  }
  EXPECT_EQ(p.pockets.count, 0);
  EXPECT_EQ(p.Count(), 0);
}

TEST(FPACKPockets, AtMost512PocketsAndALongerStoredListFailsTheOpening) {
  std::string list;
  for (int i = 0; i < 512; ++i) list += "p" + std::to_string(i) + "\n" + std::to_string(i + 1) + "\r";
  FPACK p(true);
  RecordingReporter r;
  p.errorReporter = &r;
  ASSERT_TRUE(OpenWithList(p, list));
  EXPECT_EQ(p.pockets.count, 512);
  // The limit holds for pockets created one by one as well as for those read from a stored list.
  EXPECT_FALSE(p.SetPocket("one more", -1, true, false));
  EXPECT_EQ(p.currentPocket, 0);

  EXPECT_FALSE(OpenWithList(p, list + "p512\n600\r"));
  EXPECT_EQ(p.lastError, 6);
  // The error number is the same as for a damaged catalogue; the text tells the two apart. It is
  // the only text, so the refused 513th pocket above was not reported.
  EXPECT_EQ(r.texts, std::vector<std::string>{"[Open]:Ошибка чтения списка карманов (__pocketsInfo)"});
  EXPECT_EQ(p.currentPocket, 0);
  // The list that could not be read whole is not written back.
  EXPECT_FALSE(p.SetPocket("new", 9, true, true));
  // A single entry with 513 numbers after its name: too many parts within one entry fail the
  // opening just as too many entries do.
  std::string entry = "x";
  for (int i = 0; i < 513; ++i) entry += "\n1";
  EXPECT_FALSE(OpenWithList(p, entry + "\r"));
}

TEST(FPACKPockets, PocketsStringIsEmptyWithoutAList) {
  FPACK p(true);
  ASSERT_TRUE(p.Open("m"));
  EXPECT_EQ(p.GetPocketsString().str(), "");
  // A package without a stored list is a normal one without pockets, not an error.
  EXPECT_TRUE(p.LoadPocketsInfo());
  p.currentPocket = 42;
  ASSERT_TRUE(p.SetPocket("Q", 42, true, false));
  EXPECT_TRUE(p.SavePocketsInfo());
  // Saving puts the list into the main pocket, yet the caller's current pocket has to be the same
  // afterwards.
  EXPECT_EQ(p.currentPocket, 42);
  EXPECT_EQ(p.catalog[0].pocket, 0);
}
