/*
 * Exercises the reader that turns structured text into a tree: statements go into the holder of
 * each object, nested objects into its children, and the names after a closing brace into its
 * names. Parsing returns a code and LastError keeps the place of the fault, while what could be
 * read usually stays available. The tests therefore check the tree as well as the code. Most go
 * through Parse, which cleans the text first, yet places are reported for the text as it was
 * given.
 */
#include "QolnLib/services/StructTXTReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/services/SixBit.h"

namespace {

std::vector<std::string> Keys(OBJEQU_HOLDER& holder) {
  std::vector<std::string> keys;
  for (auto* n = holder.first; n; n = n->next) keys.push_back(n->item->name.str());
  return keys;
}

std::vector<std::string> Names(StructTXTReader& reader) {
  std::vector<std::string> names;
  for (auto* n = reader.names.first; n; n = n->next) names.emplace_back(n->item->View());
  return names;
}

std::string Value(StructTXTReader& reader, const char* key) { return reader.holder.GetValue(key).str(); }

// Gets the stored text with its quotes by way of lastEntry, which GetValue has just set. The
// marker keeps a missing key apart from an empty value.
std::string Raw(StructTXTReader& reader, const char* key) {
  reader.holder.GetValue(key);
  return reader.holder.lastEntry ? reader.holder.lastEntry->value.str() : std::string("<none>");
}

// The flags are, in order, clean the text first, append to what the reader holds, and remove
// blanks. Appending is off, so each call starts from an empty tree.
int Parse(StructTXTReader& reader, const std::string& text) { return reader.ParseText(text, true, false, true); }

// The lone semicolon before the closing brace of OF is deliberate input: an empty statement must
// add no entry.
const char* const kProject =
    "// project file\n"
    "objectName=project1; objectType=PRJ;\n"
    "FILTER {\n"
    "  timeRangeInd=0;\n"
    "  zoneText='GMT-06:00';   /* a comment */\n"
    "  OF { pos='*.gif;*.jpg'; caseSens=false; ;} f1;\n"
    "} filter;\n"
    "CFG { maxPopularItems=12; title='Report; monthly'; note='a\\x3Db'; } cfg, settings;\n";

}  // namespace

TEST(StructTXTReader, WorkedExample) {
  StructTXTReader top;
  ASSERT_EQ(Parse(top, kProject), kStructTXTOk) << top.ErrorText().str();
  EXPECT_EQ(top.ErrorText(), "");
  // These two statements also set the reader's own name and type, yet they stay in the holder as
  // ordinary entries.
  EXPECT_EQ(top.name, "project1");
  EXPECT_EQ(top.typeName, "PRJ");
  EXPECT_EQ(Keys(top.holder), (std::vector<std::string>{"objectName", "objectType"}));
  ASSERT_EQ(top.children.count, 2);

  StructTXTReader& filter = *top.children.GetItem(0);
  EXPECT_EQ(filter.typeName, "FILTER");
  EXPECT_EQ(Names(filter), (std::vector<std::string>{"filter"}));
  EXPECT_EQ(filter.name, "filter");
  EXPECT_EQ(filter.parent, &top);
  // The keys of the nested OF object must not show up here, as each body fills its own holder.
  EXPECT_EQ(Keys(filter.holder), (std::vector<std::string>{"timeRangeInd", "zoneText"}));
  EXPECT_EQ(Value(filter, "timeRangeInd"), "0");
  EXPECT_EQ(Raw(filter, "zoneText"), "'GMT-06:00'");
  EXPECT_EQ(Value(filter, "zoneText"), "GMT-06:00");
  ASSERT_EQ(filter.children.count, 1);
  StructTXTReader& of = *filter.children.GetItem(0);
  EXPECT_EQ(of.typeName, "OF");
  EXPECT_EQ(Names(of), (std::vector<std::string>{"f1"}));
  EXPECT_EQ(of.parent, &filter);
  EXPECT_EQ(Keys(of.holder), (std::vector<std::string>{"pos", "caseSens"}));
  EXPECT_EQ(Raw(of, "pos"), "'*.gif;*.jpg'");
  EXPECT_EQ(Value(of, "pos"), "*.gif;*.jpg");
  EXPECT_EQ(Value(of, "caseSens"), "false");

  StructTXTReader& cfg = *top.children.GetItem(1);
  EXPECT_EQ(cfg.typeName, "CFG");
  EXPECT_EQ(Names(cfg), (std::vector<std::string>{"cfg", "settings"}));
  EXPECT_EQ(Keys(cfg.holder), (std::vector<std::string>{"maxPopularItems", "title", "note"}));
  EXPECT_EQ(Value(cfg, "maxPopularItems"), "12");
  EXPECT_EQ(Value(cfg, "title"), "Report; monthly");
  // The file text holds a backslash escape here, which becomes "=" only on reading. Written
  // plainly and unquoted, a second "=" would upset the splitting of the statement.
  EXPECT_EQ(Value(cfg, "note"), "a=b");

  // Both names lead to the same object, not to two copies.
  EXPECT_EQ(top.FindObjectStruct("settings"), &cfg);
  EXPECT_EQ(top.FindObjectStruct("cfg"), &cfg);
  EXPECT_EQ(top.FindObjectStruct("filter"), &filter);
  EXPECT_EQ(top.FindObjectStruct("f1"), nullptr);  // only direct children
  EXPECT_EQ(top.FindObjectStruct("Settings"), nullptr);
  EXPECT_EQ(filter.FindObjectStruct("f1"), &of);

  StructTXTReader* found = top.FindObjectStruct("settings");
  EXPECT_EQ(found->holder.GetAsIntE("maxPopularItems,5"), 12);
  // The key is not in the text, so the number after the comma is returned.
  EXPECT_EQ(found->holder.GetAsIntE("smallImageLimit,2048"), 2048);
  EXPECT_TRUE(found->holder.GetAsBoolE("truncateQuestionMark,true"));
  // caseSens belongs to the OF object, so the FILTER object takes the default.
  EXPECT_TRUE(filter.holder.GetAsBoolE("caseSens,true"));
  EXPECT_FALSE(of.holder.GetAsBoolE("caseSens,true"));
}

TEST(StructTXTReader, StatementTexts) {
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "a=1;a=2;"), kStructTXTOk);
    EXPECT_EQ(Keys(r.holder), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Value(r, "a"), "2");
  }
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "a=1;b=2;a=3;"), kStructTXTOk);
    // A repeated key is removed and added again, so it moves behind b instead of keeping its
    // place.
    EXPECT_EQ(Keys(r.holder), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Value(r, "a"), "3");
  }
  for (const char* text : {"x=;", "x;"}) {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, text), kStructTXTOk);
    // A statement without a value leaves an entry with an empty key, so the lookup of x below
    // finds nothing.
    EXPECT_EQ(Keys(r.holder), (std::vector<std::string>{""})) << text;
    EXPECT_EQ(Value(r, "x"), "");
  }
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "k='a;b';"), kStructTXTOk);
    EXPECT_EQ(Value(r, "k"), "a;b");
  }
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "a=1;b=2"), kStructTXTOk);  // the last ";" may be missing
    EXPECT_EQ(Value(r, "b"), "2");
  }
  {
    // A TAB is no blank: it stays part of the key.
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "k\t=1;"), kStructTXTOk);
    EXPECT_EQ(Value(r, "k"), "");
    EXPECT_EQ(Value(r, "k\t"), "1");
  }
}

TEST(StructTXTReader, UnclosedQuoteIsReported) {
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "k='it's';b=2;"), kStructTXTUnclosedQuote);
    // Read as the format always read it, but now the caller learns of it.
    EXPECT_EQ(Value(r, "k"), "it's");
    // The third quote opens a text that swallows the rest, b included.
    EXPECT_EQ(Value(r, "b"), "");
    // Quotes stand at offsets 2, 5 and 7. The first two pair up, so the one at 7 is reported,
    // which is column 8 because columns count from 1.
    EXPECT_EQ(r.LastError().offset, 7);
    EXPECT_EQ(r.ErrorText(), "line 1, column 8: a quoted text is not closed");
  }
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "k='abc"), kStructTXTUnclosedQuote);
    // With a single quote there is nothing between a first and a last one, so the value reads as
    // empty.
    EXPECT_EQ(Value(r, "k"), "");
  }
  {
    // Quotes inside comments do not count.
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "// don't\na=1; /* it's */ b='x';\n"), kStructTXTOk);
    EXPECT_EQ(Value(r, "a"), "1");
    EXPECT_EQ(Value(r, "b"), "x");
  }
}

TEST(StructTXTReader, DroppedObjectsAreReported) {
  // An object needs a body with content, a type and at least one name. Each text lacks one of
  // these, and the last has only commas where names should be.
  for (const char* text : {"Obj{}n;", "Obj{a=1;};", "{a=1;}n;", "Obj{a=1;},,;"}) {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, text), kStructTXTObjectDropped) << text;
    EXPECT_EQ(r.children.count, 0) << text;
    EXPECT_EQ(r.holder.count, 0) << text;
  }
}

TEST(StructTXTReader, StatementWithoutSemicolonBeforeObject) {
  StructTXTReader r;
  EXPECT_EQ(Parse(r, "x=0;\na=1 Obj{b=2;}n;"), kStructTXTNoSemicolonBeforeObject);
  ASSERT_EQ(r.children.count, 1);
  // Everything since the last semicolon is taken as the type, and the blank is gone after
  // cleaning, so the statement is lost in it.
  EXPECT_EQ(r.children.GetItem(0)->typeName, "a=1Obj");
  EXPECT_EQ(Value(r, "a"), "");
  EXPECT_EQ(Value(r, "x"), "0");
  // The place is the start of the run-together statement, counted in the text before cleaning.
  EXPECT_EQ(r.LastError().line, 2);
  EXPECT_EQ(r.LastError().column, 1);
}

TEST(StructTXTReader, ObjectWithoutClosingSemicolon) {
  {
    StructTXTReader r;
    r.holder.AddBreaked("old=1;");
    EXPECT_EQ(Parse(r, "A{x=1;}n"), kStructTXTNoSemicolonAfterObject);
    EXPECT_EQ(r.children.count, 0);
    // The entry put in by hand is gone too, because a parse without append empties the holder even
    // when it then fails.
    EXPECT_EQ(r.holder.count, 0);
    // Offset 6 is the closing brace, after which no semicolon was found.
    EXPECT_EQ(r.LastError().offset, 6);
  }
  {
    // Inside a body the object stays, empty, and the fault still reaches the caller.
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "A{B{x=1;}b}a;\nC{y=2;}c;"), kStructTXTNoSemicolonAfterObject);
    ASSERT_EQ(r.children.count, 2);
    StructTXTReader* a = r.FindObjectStruct("a");
    ASSERT_NE(a, nullptr);
    // The fault in b empties the whole body of a, while a itself stays and reading goes on with C.
    EXPECT_EQ(a->children.count, 0);
    EXPECT_EQ(a->holder.count, 0);
    EXPECT_EQ(Value(*r.FindObjectStruct("c"), "y"), "2");
  }
}

// When a ";" does follow the "}", the object is read under whatever the names
// hold, and the result tells a fault apart from "nothing was taken in".
TEST(StructTXTReader, NamesHoldingMarkupAreReadAsNames) {
  struct Case {
    const char* text;
    std::vector<std::string> names;  // of the first child
    const char* x;                   // its x
    int children;
    const char* b;                   // the top level's b
  };
  const Case cases[] = {
      // The next statement ran into the names: it is no statement of its own.
      {"A{x=1;}n b=2;", {"nb=2"}, "1", 1, ""},
      // The next object ran into the names up to the first ";" of its body.
      {"A{x=1;}n\nB{y=2;}m;", {"nB{y=2"}, "1", 1, ""},
      {"A{x=1;}n,c=3;b=4;", {"n", "c=3"}, "1", 1, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StructTXTReader r;
    // The names end at the next semicolon, whatever comes before it. In the first text "n b=2"
    // loses its blank and becomes the one name nb=2, so b is never set. The object is kept, and
    // the code is the caller's only sign that a statement was lost.
    EXPECT_EQ(Parse(r, c.text), kStructTXTMarkupInNames);
    EXPECT_EQ(r.LastError().line, 1);
    ASSERT_EQ(r.children.count, c.children);
    StructTXTReader* a = r.children.GetItem(0);
    EXPECT_EQ(a->typeName, "A");
    EXPECT_EQ(Names(*a), c.names);
    EXPECT_EQ(Value(*a, "x"), c.x);
    EXPECT_EQ(Value(r, "b"), c.b);
  }
}

TEST(StructTXTReader, UnbalancedBraces) {
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "a=1;\nObj{b=2;"), kStructTXTUnbalancedBrace);
    EXPECT_EQ(r.children.count, 0);
    EXPECT_EQ(Value(r, "a"), "1");
    EXPECT_EQ(r.LastError().line, 2);
    // The place is the opening brace itself, fourth on its line, not the end of the text where the
    // search gave up.
    EXPECT_EQ(r.LastError().column, 4);
  }
  {
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "A{x=1;}a;\n};b=2;"), kStructTXTUnbalancedBrace);
    // A closing brace without a partner is reported but does not stop the reading of what follows.
    EXPECT_EQ(Value(r, "b"), "2");
    EXPECT_EQ(r.LastError().line, 2);
  }
  {
    // Braces inside quotes are text.
    StructTXTReader r;
    EXPECT_EQ(Parse(r, "A{v='}{';}a;w='{';"), kStructTXTOk);
    EXPECT_EQ(Value(*r.FindObjectStruct("a"), "v"), "}{");
    EXPECT_EQ(Value(r, "w"), "{");
  }
}

TEST(StructTXTReader, ManyStatementsAreAllRead) {
  std::string text = "BIG {\n";
  for (int i = 0; i < 2000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + ";\n";
  text += ";} big;\n";
  StructTXTReader r;
  EXPECT_EQ(Parse(r, text), kStructTXTOk);
  StructTXTReader* big = r.FindObjectStruct("big");
  ASSERT_NE(big, nullptr);
  // The count is exact, so it also proves that the extra semicolon before the closing brace adds
  // no entry.
  EXPECT_EQ(big->holder.count, 2000);
  EXPECT_EQ(Value(*big, "k0"), "0");
  EXPECT_EQ(Value(*big, "k1999"), "1999");
}

TEST(StructTXTReader, DeepNestingStopsCleanly) {
  std::string text;
  const int depth = kStructTXTMaxDepth + 10;
  // The statement keeps the innermost body from being empty, since an empty object would be
  // dropped for another reason than depth.
  for (int i = 0; i < depth; ++i) text += "O{a=1;";
  for (int i = 0; i < depth; ++i) text += "}n;";
  StructTXTReader r;
  EXPECT_EQ(Parse(r, text), kStructTXTTooDeep);
  int levels = 0;
  for (StructTXTReader* at = &r; at->children.count > 0; at = at->children.GetItem(0)) ++levels;
  // The top reader is not counted as a level, so one object more than the limit is kept. What lies
  // deeper is left out without losing the objects around it.
  EXPECT_EQ(levels, kStructTXTMaxDepth + 1);
}

TEST(StructTXTReader, AppendAndReuse) {
  StructTXTReader r;
  EXPECT_EQ(Parse(r, "objectName=first;a=1;X{b=1;}x;"), kStructTXTOk);
  // The second flag appends, so the statements and objects of the first text remain.
  EXPECT_EQ(r.ParseText("c=3;Y{d=4;}y;", true, true, true), kStructTXTOk);
  EXPECT_EQ(Value(r, "a"), "1");
  EXPECT_EQ(Value(r, "c"), "3");
  EXPECT_EQ(r.children.count, 2);
  // Without append the contents go; the name of the first text stays.
  EXPECT_EQ(Parse(r, "objectName=second;e=5;"), kStructTXTOk);
  // The name is not replaced by a later objectName, so a reused reader keeps the first one. Clear
  // below leaves it as well.
  EXPECT_EQ(r.name, "first");
  EXPECT_EQ(r.children.count, 0);
  EXPECT_EQ(Value(r, "a"), "");
  // A fault is forgotten by the next parse.
  EXPECT_EQ(Parse(r, "A{x=1;}n"), kStructTXTNoSemicolonAfterObject);
  EXPECT_EQ(Parse(r, "a=1;"), kStructTXTOk);
  EXPECT_EQ(r.ErrorText(), "");

  r.Clear();
  EXPECT_EQ(r.holder.count, 0);
  EXPECT_EQ(r.name, "first");
  EXPECT_EQ(r.typeName, "");
}

TEST(StructTXTReader, WithoutPreparation) {
  StructTXTReader r;
  EXPECT_EQ(r.ParseText("a = 1;A{b=2;}x, y;", false, false, false), kStructTXTOk);
  // Without cleaning, blanks belong to the key, the value and the names, so a lookup has to spell
  // them out.
  EXPECT_EQ(Value(r, "a "), " 1");
  ASSERT_NE(r.FindObjectStruct(" y"), nullptr);
  // Preparation without blank removal keeps blanks but drops comments and breaks.
  StructTXTReader p;
  EXPECT_EQ(p.ParseText("a=1 // note\n;b=2;", true, false, false), kStructTXTOk);
  // Comment and line break turn into blanks instead of vanishing: one blank before the comment,
  // seven for "// note" and one for the break make nine.
  EXPECT_EQ(Value(p, "a"), "1" + std::string(9, ' '));
}

TEST(StructTXTReader, MarkerBytesAreOrdinaryCharacters) {
  StructTXTReader r;
  EXPECT_EQ(Parse(r, std::string("a='x\x01y\x02z\x04';b=2;")), kStructTXTOk);
  EXPECT_EQ(Value(r, "a"), "x\x01y\x02z\x04");
  EXPECT_EQ(Value(r, "b"), "2");
}

TEST(StructTXTReader, EmptyAndZeroTerminated) {
  StructTXTReader r;
  EXPECT_EQ(Parse(r, ""), kStructTXTOk);
  // The length 9 is passed so that the string really holds the zero byte and the statement after
  // it. Reading ends at the zero without reporting a fault.
  EXPECT_EQ(Parse(r, std::string("a=1;\0b=2;", 9)), kStructTXTOk);
  EXPECT_EQ(Value(r, "a"), "1");
  EXPECT_EQ(Value(r, "b"), "");
}

// A file saved by an editor that marks UTF-8 begins with the mark; its first
// object keeps its kind, and a fault is placed in the file as it is.
TEST(StructTXTReader, AByteOrderMarkAtTheStartIsPassedOver) {
  const std::string mark = "\xEF\xBB\xBF";
  StructTXTReader r;
  ASSERT_EQ(Parse(r, mark + "Disk {a=1;} s0;\nFTP {b=2;} s1;"), kStructTXTOk) << r.ErrorText().str();
  ASSERT_EQ(r.children.count, 2);
  EXPECT_EQ(r.children.GetItem(0)->typeName, "Disk");
  EXPECT_EQ(Value(*r.children.GetItem(0), "a"), "1");
  EXPECT_EQ(Parse(r, mark + "k='it's';"), kStructTXTUnclosedQuote);
  // The offending quote is at 7 in the text and the three bytes of the mark come before it.
  // Offsets and columns count bytes of the file, mark included.
  EXPECT_EQ(r.LastError().offset, 10);
  EXPECT_EQ(r.ErrorText(), "line 1, column 11: a quoted text is not closed");
  // Only at the start: elsewhere it is a character like any other.
  ASSERT_EQ(Parse(r, "a=1;" + mark + "Disk {a=1;} s0;"), kStructTXTOk);
  EXPECT_EQ(r.children.GetItem(0)->typeName, mark + "Disk");
}

TEST(StructTXTReader, StatementScan) {
  char text[] = "a='x;{';b{c;";
  int pos = 0;
  // The result 1 means that a statement ends first, and the position moves to its semicolon at 7.
  // The semicolon at 4 and the brace at 5 are quoted and do not count.
  EXPECT_EQ(IsItVarDef(text, &pos), 1);
  EXPECT_EQ(pos, 7);
  pos = 8;
  // From b onward a brace comes before the next semicolon, so the result is 2 and the position is
  // that of the brace.
  EXPECT_EQ(IsItObjDef(text, &pos), 2);
  EXPECT_EQ(pos, 9);
  pos = 12;
  EXPECT_EQ(IsItVarDef(text, &pos), 0);
  // When nothing is found the position stays as it was, even if it lies past the end, as with the
  // empty text below.
  EXPECT_EQ(pos, 12);
  char empty[] = "";
  pos = 3;
  EXPECT_EQ(IsItVarDef(empty, &pos), 0);
  EXPECT_EQ(pos, 3);
}

TEST(StructTXTReader, WriterFormatReadsBack) {
  // As the settings writers put it: one statement per line, texts between
  // apostrophes, free text in the six-bit encoding, objects closed by ";} ".
  const std::string filterText = "a;b'c\"d{e}=f // g /* h */ \\x41 \r\n";
  // The apostrophe in the filter text would end the quoted value early if written as it is, so the
  // text is encoded first.
  const std::string text = "objectName='proj';\r\n"
                           "FILTER {\r\n"
                           "pos='" + EncodeMIMEStr(filterText).str() + "';\r\n"
                           "zoneText='';  // the zone\r\n"
                           "caseSens=true;\r\n"
                           ";} filter;\r\n";
  StructTXTReader r;
  ASSERT_EQ(Parse(r, text), kStructTXTOk) << r.ErrorText().str();
  EXPECT_EQ(r.name, "proj");
  StructTXTReader* filter = r.FindObjectStruct("filter");
  ASSERT_NE(filter, nullptr);
  bool ok = false;
  // Reading takes two steps: GetValue strips the quotes, then the decoder restores the text. The
  // reader itself does not decode it.
  EXPECT_EQ(DecodeMIMEStr(filter->holder.GetValue("pos"), &ok), filterText);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Value(*filter, "zoneText"), "");
  EXPECT_TRUE(filter->holder.GetAsBoolE("caseSens,false"));
}

TEST(StructTXTReader, ArbitraryTextsNeverBreakTheReader) {
  // Texts made of the format's own characters in every order: each parse ends
  // with a known result, and a reported place lies inside the text.
  const char alphabet[] = "{};=,'\"/*\n\r\t ab\\x1";
  // The fixed seed makes every run try the same texts, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const size_t length = next() % 48;
    // The low bits of such a generator repeat after short cycles, so the shift picks higher ones.
    // Subtracting 1 leaves out the terminating zero, which would cut the text short.
    for (size_t i = 0; i < length; ++i) text += alphabet[(next() >> 8) % (sizeof(alphabet) - 1)];
    StructTXTReader r;
    const int rc = r.ParseText(text, true, false, true);
    ASSERT_GE(rc, kStructTXTOk) << text;
    // The range check relies on the codes being numbered without gaps and on this one being the
    // last. A code added after it must take its place here.
    ASSERT_LE(rc, kStructTXTMarkupInNames) << text;
    ASSERT_LE(r.LastError().offset, int32_t(text.size())) << text;
    if (rc != kStructTXTOk) {
      // A fault must come with a message, so that a caller can show ErrorText without a check of
      // its own.
      ASSERT_FALSE(r.ErrorText().IsEmpty()) << text;
    }
  }
}
