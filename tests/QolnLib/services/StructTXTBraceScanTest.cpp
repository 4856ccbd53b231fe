// How the reader pairs braces in texts where some are left open, and that a
// text of very many open braces is read in one pass (it used to look for the
// closing brace of each one separately, to the end of the text every time).
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/services/StructTXTReader.h"

namespace {

// The tree as text: statements, then children as type{...}names.
std::string Dump(StructTXTReader& r) {
  std::string out;
  for (auto* n = r.holder.first; n; n = n->next) out += n->item->name.str() + "=" + n->item->value.str() + ";";
  for (auto* n = r.children.first; n; n = n->next) {
    out += n->item->typeName.str() + "{" + Dump(*n->item) + "}";
    for (auto* z = n->item->names.first; z; z = z->next) out += std::string(z->item->View()) + ",";
  }
  return out;
}

struct Case {
  const char* text;
  int code;
  int offset;
  const char* tree;
};

TEST(StructTXTBraceScan, OpenBracesPairAsBefore) {
  const Case cases[] = {
      {"{{}", kStructTXTUnbalancedBrace, 0, ""},
      {"A{{}a;", kStructTXTUnbalancedBrace, 1, "=;"},
      {"x=1;A{B{y=2;}b;", kStructTXTUnbalancedBrace, 5, "x=1;=;B{y=2;}b,"},
      {"A{ {b=1;} }a;c=2;", kStructTXTNoSemicolonAfterObject, 8, "c=2;A{}a,"},
      {"A{'{'}a;B{x=1;}b;", kStructTXTOk, -1, "A{=;}a,B{x=1;}b,"},
      {"A{\"}\" {}b;", kStructTXTUnbalancedBrace, 1, "=;"},
      {"{A{x=1;}a;", kStructTXTUnbalancedBrace, 0, "A{x=1;}a,"},
      {"A{x=1;}a;{B{y=2;}b;}c;{", kStructTXTUnbalancedBrace, 22, "=;A{x=1;}a,"},
      {"{'{';x=1;A{}a;", kStructTXTUnbalancedBrace, 0, "=;x=1;"},
      {"}{A{x=1;}a;", kStructTXTUnbalancedBrace, 1, "=;A{x=1;}a,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StructTXTReader r;
    const int code = r.ParseText(c.text, false, false, false);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(r.LastError().offset, c.offset);
    EXPECT_EQ(Dump(r), c.tree);
  }
}

TEST(StructTXTBraceScan, ManyOpenBracesAreReadInOnePass) {
  // Each "{" is left open, yet the objects after them are still found.
  const std::string text = std::string(200000, '{') + "A{x=1;}a;";
  StructTXTReader r;
  EXPECT_EQ(r.ParseText(text, false, false, false), kStructTXTUnbalancedBrace);
  EXPECT_EQ(r.LastError().offset, 0);
  ASSERT_NE(r.FindObjectStruct("a"), nullptr);
  EXPECT_EQ(r.FindObjectStruct("a")->holder.GetValue("x"), "1");

  // Nested objects whose bodies open braces they never close.
  std::string nested;
  for (int i = 0; i < 2000; ++i) nested += "B{" + std::string(50, '{') + "}b;";
  StructTXTReader n;
  EXPECT_EQ(n.ParseText(nested, true, false, true), kStructTXTUnbalancedBrace);
}

}  // namespace
