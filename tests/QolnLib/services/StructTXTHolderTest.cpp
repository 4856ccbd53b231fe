/*
 * Pins down how a holder of name and value entries splits statement text, finds values, converts
 * them and writes them back as text. AddBreaked fills the holder with raw values, so quotes and
 * escapes are undone when a value is read, not when it is stored. A lookup also leaves its entry
 * in lastEntry, which the next lookup overwrites. The typed reads take the key and an optional
 * default in one string, parted by a comma.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/services/OBJEQU_HOLDER.h"

namespace {

std::vector<std::string> Entries(OBJEQU_HOLDER& holder) {
  std::vector<std::string> out;
  for (auto* n = holder.first; n; n = n->next) out.push_back(n->item->name.str() + "|" + n->item->value.str());
  return out;
}

}  // namespace

TEST(OBJEQU_HOLDER, AddBreakedKeepsQuotesAndLastValue) {
  OBJEQU_HOLDER h;
  // The second a removes the first and goes to the end, so a|4 comes after c. The statements d==e,
  // f=g=h, i= and j get no entry under their own key: one entry with empty name and value stands
  // for them, while k=l= loses only its last sign.
  h.AddBreaked("a=1;b='x=y;z';c=\"q\";a=4;;d==e;f=g=h;i=;j;k=l=;");
  EXPECT_EQ(Entries(h), (std::vector<std::string>{"b|'x=y;z'", "c|\"q\"", "a|4", "|", "k|l"}));
  EXPECT_EQ(h.lastEntry, h.last->item);
  EXPECT_EQ(h.GetValue("b"), "x=y;z");
}

TEST(OBJEQU_HOLDER, ThirdEqualsGivesEmptyKeyWithoutThrowing) {
  OBJEQU_HOLDER h;
  EXPECT_NO_THROW(h.AddBreaked("a=b=c=d=e;x=1"));
  EXPECT_EQ(Entries(h), (std::vector<std::string>{"|", "x|1"}));
}

TEST(OBJEQU_HOLDER, GetValueReadsQuotesAndEscapes) {
  struct Case {
    const char* stored;
    const char* read;
  };
  const Case cases[] = {
      {"'abc'", "abc"},
      {"\"abc\"", "abc"},
      {"'a\"b", "a"},           // cut at the last quote of either kind
      {"'abc", ""},             // one quote: nothing between
      {"abc'", "abc'"},         // not a quoted value
      {"'a\\x3Db'", "a=b"},
      {"a\\x41\\x62", "aAb"},   // escapes count in bare values too
      {"'\\x3d\\x3B'", "=;"},
      {"'a\\x4'", "a\\x4"},     // cut short
      {"'a\\xZZ'", "a\\xZZ"},   // not hexadecimal
      {"'a\\x00b'", "a\\x00b"}, // a zero byte is never made
      {"", ""},
  };
  for (const Case& c : cases) {
    OBJEQU_HOLDER h;
    // In the last row this gives "k=;", which is not stored under k, so GetValue returns an empty
    // text because the key is missing.
    h.AddBreaked(AnsiString("k=") + c.stored);
    EXPECT_EQ(h.GetValue("k"), c.read) << c.stored;
    EXPECT_EQ(ReadStoredValue(c.stored), c.read) << c.stored;
  }
}

TEST(OBJEQU_HOLDER, LookupsSetLastEntry) {
  OBJEQU_HOLDER h;
  h.AddBreaked("a=1;B='two';c=x'3'y;");
  EXPECT_EQ(h.GetValue("b"), "");
  // A miss must reset lastEntry, or the caller would take the entry of an earlier lookup for this
  // one. Names are compared with case, so b does not find B.
  EXPECT_EQ(h.lastEntry, nullptr);
  EXPECT_EQ(h.GetValue("B"), "two");
  ASSERT_NE(h.lastEntry, nullptr);
  EXPECT_EQ(h.lastEntry->name, "B");
  EXPECT_EQ(h.GetValue(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(h.GetNameByValue("two"), "B");
  EXPECT_EQ(h.GetNameByValue("1"), "a");
  EXPECT_EQ(h.GetNameByValue("3"), "c");  // every value is cut at its quotes
  EXPECT_EQ(h.GetNameByValue("none"), "");
  EXPECT_EQ(h.lastEntry, nullptr);
}

TEST(OBJEQU_HOLDER, TypedReads) {
  OBJEQU_HOLDER h;
  h.AddBreaked("n=12.9;neg=-3.7;hex=0x1F;dollar=$10;big=1e40;t=true;T=True;one=1;f=false;red=clRed;g=0xFF00;");
  // Fractions are cut toward zero: 12.9 gives 12 and -3.7 gives -3.
  EXPECT_EQ(h.GetAsIntE("n,5"), 12);
  EXPECT_EQ(h.GetAsIntE("neg"), -3);
  EXPECT_EQ(h.GetAsIntE("hex"), 31);
  EXPECT_EQ(h.GetAsIntE("dollar"), 16);
  // A number beyond the range of int is held at the upper limit instead of wrapping.
  EXPECT_EQ(h.GetAsIntE("big"), 2147483647);
  EXPECT_EQ(h.GetAsIntE("missing,7"), 7);
  EXPECT_EQ(h.GetAsIntE("missing"), 0);
  EXPECT_EQ(h.GetAsIntE(""), 0);
  EXPECT_EQ(h.GetAsIntE("missing,7,8"), 7);  // extra pieces are ignored, nothing thrown
  EXPECT_EQ(h.GetAsIntE(",7"), 0);            // the only piece is the key

  EXPECT_TRUE(h.GetAsBoolE("t"));
  EXPECT_TRUE(h.GetAsBoolE("T,false"));
  // A stored 1 does not count as true, though a default of 1 does, and a default is ignored once
  // the key exists.
  EXPECT_FALSE(h.GetAsBoolE("one"));
  EXPECT_FALSE(h.GetAsBoolE("one,true"));
  EXPECT_FALSE(h.GetAsBoolE("missing"));
  EXPECT_TRUE(h.GetAsBoolE("missing,1"));
  EXPECT_TRUE(h.GetAsBoolE("missing,True"));
  EXPECT_FALSE(h.GetAsBoolE("missing,yes"));
  EXPECT_FALSE(h.GetAsBoolE(""));

  EXPECT_EQ(h.GetAsColorE("red"), 255);
  EXPECT_EQ(h.GetAsColorE("g,0"), 65280);
  EXPECT_EQ(h.GetAsColorE("missing,clBlue"), 0xFF0000);
}

TEST(OBJEQU_HOLDER, TypedReadsOnEmptyHolder) {
  OBJEQU_HOLDER h;
  EXPECT_EQ(h.GetAsColorE("c,0xFF00"), 65280);
  // With neither key nor default the color read gives 255, where the integer read gives 0.
  EXPECT_EQ(h.GetAsColorE("c"), 255);
  EXPECT_TRUE(h.GetAsBoolE("k,1"));
  h.AddBreaked("k=1;");
  EXPECT_FALSE(h.GetAsBoolE("k,1"));
}

TEST(OBJEQU_HOLDER, LoadsAndRecordMode) {
  OBJEQU_HOLDER h;
  EXPECT_EQ(h.LoadAsInt("rowCount", 7), 7);
  EXPECT_EQ(h.count, 0);
  h.recordMode = true;
  EXPECT_EQ(h.LoadAsInt("rowCount", 7), 7);
  EXPECT_EQ(h.GetAllAsText("=", ";"), "rowCount=7;");
  EXPECT_EQ(h.LoadAsInt("rowCount", 9), 7);  // now stored
  EXPECT_EQ(h.LoadAsInt("colCount,3", 9), 3);  // a default is not recorded
  EXPECT_DOUBLE_EQ(h.LoadAsFloat("ratio", 0.25), 0.25);
  EXPECT_TRUE(h.LoadAsBool("flag", true));
  EXPECT_FALSE(h.LoadAsBool("off", false));
  // colCount is absent because its 3 came from the key string, which also went before the argument
  // 9. The ratio is written without its leading zero and must still read back as 0.25.
  EXPECT_EQ(h.GetAllAsText("=", ";"), "rowCount=7;ratio=.25;flag=true;off=false;");
  EXPECT_DOUBLE_EQ(h.LoadAsFloat("ratio", 9.0), 0.25);
  EXPECT_TRUE(h.LoadAsBool("flag", false));
  EXPECT_TRUE(h.LoadAsBool("missing,1", false));
  EXPECT_FALSE(h.LoadAsBool("missing,0", true));

  OBJEQU_HOLDER back;
  back.AddBreaked(h.GetAllAsText("=", ";"));
  EXPECT_EQ(back.GetAllAsText("=", ";"), h.GetAllAsText("=", ";"));
}

TEST(OBJEQU_HOLDER, GetAllAsTextSkipsEmptyParts) {
  OBJEQU_HOLDER h;
  h.AddBreaked("a=1;j;b='';c=3");
  // The entry left by j is empty and is skipped, but the raw value of b is two quotes, so it is
  // written.
  EXPECT_EQ(h.GetAllAsText(": ", "\n"), "a: 1\nb: ''\nc: 3\n");
}

TEST(OBJEQU_HOLDER, ExtendedEntries) {
  OBJEQU_HOLDER h;
  // Must be set before AddBreaked, since it decides the type of the entries created there.
  h.extendedEntries = true;
  h.AddBreaked("a=1;a=2;");
  ASSERT_EQ(h.count, 1);
  auto* ext = dynamic_cast<OBJEQ_EXT*>(h.first->item);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->extra, "");
  ext->extra = "kept until the entry goes";
}

TEST(OBJEQU_HOLDER, ManyStatements) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + ";";
  OBJEQU_HOLDER h;
  EXPECT_NO_THROW(h.AddBreaked(text));
  EXPECT_EQ(h.count, 3000);
  EXPECT_EQ(h.GetAsIntE("k2999"), 2999);
}

TEST(OBJEQU_HOLDER, HandFilledDuplicatesLoseTheFirst) {
  OBJEQU_HOLDER h;
  for (const char* v : {"1", "2"}) {
    auto* e = new OBJEQ;
    e->name = "k";
    e->value = v;
    h.Add(e);
  }
  h.AddBreaked("k=3;");
  // Add does not look for an equal name, so two k entries stood side by side. AddBreaked removes
  // just the first and appends its own, and GetValue then answers with the first one left.
  EXPECT_EQ(Entries(h), (std::vector<std::string>{"k|2", "k|3"}));
  EXPECT_EQ(h.GetValue("k"), "2");
}
