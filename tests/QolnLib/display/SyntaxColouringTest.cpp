// Syntax colouring: rules in priority order, the first match wins, and the
// text of a match is not examined again.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "QolnLib/display/vEditEngine.h"

namespace {

// (holder, start, end) of each coloured range, read back from the packed form.
using Range = std::tuple<int, int, int>;

std::vector<Range> Ranges(const vEditLine& line) {
  std::vector<Range> out;
  const auto& p = line.packedAppear;
  for (int i = 0; i + 2 < p.count; i += 3) {
    EXPECT_EQ(p.data[i + 1], vacFont);
    if (p.data[i + 2] & kAppearEndMark) continue;
    const int end = i + 5 < p.count ? p.data[i + 3] : line.Length();
    out.emplace_back(p.data[i + 2], p.data[i], end);
  }
  return out;
}

// Words, comment, symbols and strings, in this order (fonts 1 to 4).
void AddCodeHolders(vEditEngine& e, std::initializer_list<const char*> words) {
  auto* w = new vWordsColoringInfoHolder;
  for (const char* word : words) w->words.Add(zvar(word));
  w->delimiters = " ;()";
  e.ColoringHolders.Add(w);
  e.ColoringHolders.Add(new vELCommentColoringInfoHolder);
  auto* s = new vSymbolColoringInfoHolder;
  s->symbols = ";()";
  e.ColoringHolders.Add(s);
  auto* q = new vSBrColoringInfoHolder;
  q->firstQuote = '\'';
  q->secondQuote = '"';
  e.ColoringHolders.Add(q);
}

TEST(SyntaxColouring, RangesOfATableOfLines) {
  vEditEngine e;
  AddCodeHolders(e, {"int", "if"});
  struct Case {
    const char* line;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      {"int x;", {{1, 0, 3}, {3, 5, 6}}},
      {"printf(x)", {{3, 6, 7}, {3, 8, 9}}},
      {"ifx", {}},
      {"a = \"b;c\";", {{4, 4, 9}, {3, 9, 10}}},  // the string's ";" is inside the string
      {"x; // int", {{3, 1, 2}, {2, 3, 9}}},      // no keyword inside the comment
      {"x '", {}},                                // a quote in the last column opens nothing
      {"'abc", {{4, 0, 4}}},                      // unclosed: to the end of the line
      {"(int)", {{3, 0, 1}, {1, 1, 4}, {3, 4, 5}}},  // ranges that touch: the next start replaces the end
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto* line = new vEditLine(zvar(c.line));
    line->packedAppear.Add(7);  // whatever was stored before goes
    e.Lines.DeleteAll();
    e.Lines.Add(line);
    e.DoSyntaxHighLight(0);
    EXPECT_FALSE(line->HasUnpackedAppear());
    EXPECT_EQ(Ranges(*line), c.ranges);
  }
}

TEST(SyntaxColouring, AWordThatMatchesButStandsInAnotherHidesLaterWords) {
  vEditEngine e;
  AddCodeHolders(e, {"in", "int"});
  e.Lines.Add(new vEditLine(zvar("int x")));
  e.Lines.Add(new vEditLine(zvar("in x")));
  e.DoSyntaxHighLightAt(0, 5);  // a range past the last line stops there
  EXPECT_EQ(Ranges(*e.Lines.GetItem(0)), std::vector<Range>{});
  EXPECT_EQ(Ranges(*e.Lines.GetItem(1)), (std::vector<Range>{{1, 0, 2}}));
}

}  // namespace
