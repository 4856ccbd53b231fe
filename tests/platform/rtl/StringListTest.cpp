/*
 * Checks the string list from plain editing through to file contents. Most tests build a list,
 * change it and compare a snapshot of its items with a literal vector, so count, order and bytes
 * are checked together. Lookups ignore case unless a list is told otherwise, and that choice also
 * decides what counts as a duplicate in a sorted list. Misuse is reported by throwing a C string,
 * while file failures come back as false.
 */
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

// Copies the items into a vector, so that a failed comparison prints the whole list and embedded
// null bytes count too.
std::vector<std::string> Items(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i].str());
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(StringList, EditingAndIndexErrors) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  list.Add("c");
  list.Insert(0, "a");
  EXPECT_EQ(Items(list), (V{"a", "b", "c"}));
  list[1] = "B";
  list.Delete(2);
  EXPECT_EQ(Items(list), (V{"a", "B"}));
  EXPECT_EQ(list.IndexOf("b"), 1);  // case-blind by default
  EXPECT_EQ(list.IndexOf("x"), -1);
  try {
    list.Delete(5);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "List index out of bounds");
  }
  EXPECT_THROW(list[-1], const char*);
  // Two items are left, so 3 lies beyond even the position just after the last one.
  EXPECT_THROW(list.Insert(3, "x"), const char*);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, TextJoinsWithCrLfAndSplitsAtLfOrCrLf) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(list.Text(), "a\r\nb\r\n");
  struct Case {
    const char* text;
    V items;
  };
  // A line break ends an item and starts no further one: "a\r\n" gives one item and "\n\n" gives
  // two empty ones. A carriage return without a line feed is ordinary text.
  const Case cases[] = {
      {"x\ny\r\nz", {"x", "y", "z"}}, {"a\r\n", {"a"}}, {"", {}},          {"\n\n", {"", ""}},
      {"\r\n", {""}},                 {"a\rb", {"a\rb"}}, {"tail\n", {"tail"}},
  };
  for (const Case& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

TEST(StringList, SortedListsAndDuplicates) {
  TStringList list;
  list.SetSorted(true);
  // "apple" and "PEAR" match items already present and are dropped, so the spelling added first
  // stays.
  for (const char* s : {"pear", "Apple", "apple", "fig", "PEAR"}) list.Add(s);
  EXPECT_EQ(Items(list), (V{"Apple", "fig", "pear"}));  // dupIgnore, case-blind

  TStringList cased;
  cased.SetCaseSensitive(true);
  cased.Duplicates = dupAccept;
  cased.SetSorted(true);
  for (const char* s : {"b", "B", "a", "A", "a"}) cased.Add(s);
  // Letters decide first; where only the case differs, lower case comes first.
  EXPECT_EQ(Items(cased), (V{"a", "a", "A", "b", "B"}));
  int index = -1;
  EXPECT_TRUE(cased.Find("A", index));
  EXPECT_EQ(index, 2);
  // A sorted list refuses a position chosen by the caller, since that could break its order.
  EXPECT_THROW(cased.Insert(0, "z"), const char*);

  TStringList strict;
  strict.Duplicates = dupError;
  strict.SetSorted(true);
  strict.Add("x");
  try {
    strict.Add("X");
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "String list does not allow duplicates");
  }
}

TEST(StringList, CommaTextRoundTrip) {
  TStringList list;
  for (const char* s : {"a", "b c", "d\"e", "", "f,g"}) list.Add(s);
  // Blanks, commas, quotes and emptiness force quoting, and a quote inside is doubled: d"e becomes
  // "d""e".
  EXPECT_EQ(list.CommaText(), "a,\"b c\",\"d\"\"e\",\"\",\"f,g\"");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(Items(back), Items(list));
  back.SetCommaText(" a b,c ,, ");
  EXPECT_EQ(Items(back), (V{"a", "b", "c", "", ""}));  // two commas after "c": two empty items
  back.SetCommaText("x,");
  EXPECT_EQ(Items(back), (V{"x", ""}));
  back.SetCommaText("\"open");
  EXPECT_EQ(Items(back), (V{"open"}));
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.Add("Host=example.org");
  list.Add("port=21");
  list.Add("plain");
  EXPECT_EQ(list.Names(0), "Host");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("host"), "example.org");
  EXPECT_EQ(list.Values("missing"), "");
  EXPECT_EQ(list.ValueFromIndex(1), "21");
  // The name is found without regard to case, but the whole line is rewritten with the caller's
  // spelling.
  list.SetValue("Port", "2121");
  EXPECT_EQ(list[1], "Port=2121");
  list.SetValue("user", "anna");
  EXPECT_EQ(list.IndexOfName("USER"), 3);
  // An empty value removes the line, so later items move down by one.
  list.SetValue("host", "");
  EXPECT_EQ(Items(list), (V{"Port=2121", "plain", "user=anna"}));
}

TEST(StringList, ObjectsAndChangeNotification) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TStrings&) { ++changes; };
  // Only an address to compare; the test never reads through it as an object.
  auto* tag = reinterpret_cast<TObject*>(&changes);
  list.AddObject("x", tag);
  EXPECT_EQ(list.Objects(0), tag);
  EXPECT_EQ(list.IndexOfObject(tag), 0);
  EXPECT_EQ(changes, 1);
  // Both additions are reported once, at the end of the update, taking the count from 1 to 2.
  list.BeginUpdate();
  list.Add("y");
  list.Add("z");
  list.EndUpdate();
  EXPECT_EQ(changes, 2);

  TStringList copy(list);
  EXPECT_EQ(Items(copy), (V{"x", "y", "z"}));
  // The list grows while it is its own source, so only the three original items may be copied: 3 +
  // 3 = 6.
  copy.AddStrings(copy);
  EXPECT_EQ(copy.Count(), 6);
}

TEST(StringList, FilesAreExactBytes) {
  TempFolder tmp;
  TStringList list;
  list.Add("caf\xC3\xA9");
  list.Add("");
  list.Add("end");
  ASSERT_TRUE(list.SaveToFile(tmp / "out.txt"));
  EXPECT_EQ(tmp.Read("out.txt"), "caf\xC3\xA9\r\n\r\nend\r\n");

  // The literal holds a null byte of its own. Taking sizeof minus 1 drops just the terminator, and
  // the last item is 5 + 1 + 1 = 7 bytes.
  const char bytes[] = "one\ntwo\r\nthree\0x";
  tmp.Write("in.txt", std::string(bytes, sizeof bytes - 1));
  TStringList read;
  ASSERT_TRUE(read.LoadFromFile(tmp / "in.txt"));
  EXPECT_EQ(Items(read), (V{"one", "two", std::string("three\0x", 7)}));

  EXPECT_FALSE(read.LoadFromFile(tmp / "missing.txt"));
  EXPECT_EQ(read.Count(), 3);  // a failed load keeps the list
  EXPECT_FALSE(read.SaveToFile(tmp / "no/such/folder/x.txt"));
}
