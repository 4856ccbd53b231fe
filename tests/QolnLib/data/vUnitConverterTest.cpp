// The unit converter: definitions merged from text, expressions rewritten
// into fundamental units, and coefficients computed by a math engine.
#include "QolnLib/data/vUnitConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One group with metres, seconds and hours, and the kilo prefix.
constexpr const char* kDefinitions =
    "GROUP{ name='base';\n"
    "  m{ info='metre'; rus='м'; f='m'; } m;\n"
    "  s{ info='second'; rus='с'; f='s'; } s;\n"
    "  h{ info='hour'; rus='ч'; f='3600*s'; } h;\n"
    "} base;\n"
    "PREFIX{ e=3; rus='к'; } k;\n"
    "OTHER{ e=6; } M;\n";

struct Converter : vUnitConverter {
  Converter() { ParseText(zvar(kDefinitions)); }
};

double Coeff(vUnitConverter& c, const char* from, const char* to) {
  return double(c.GenerateCoeff(zvar(from), zvar(to)));
}

}  // namespace

TEST(vUnitConverter, DefinitionsAreReadAndMerged) {
  Converter c;
  ASSERT_EQ(c.groups.count, 1);
  ASSERT_EQ(c.prefixes.count, 1);
  EXPECT_EQ(c.prefixes.first->item->e, 3);
  EXPECT_EQ(c.prefixes.first->item->rus, "к");
  vUnitConverter::vUnit* h = c.FindUnit(zvar("ч"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->name, "h");
  EXPECT_EQ(h->info, "hour");
  EXPECT_EQ(h->f, "3600*s");
  EXPECT_EQ(c.currentGroup, c.groups.first->item);
  EXPECT_EQ(c.FindUnit(zvar("h")), h);
  EXPECT_EQ(c.FindUnit(zvar("x")), nullptr);
  EXPECT_EQ(c.FindUnit(zvar("")), nullptr);

  FOBJLIST<zvar> symbols;
  c.CreateListOfUnits(symbols);
  EXPECT_EQ(symbols.Join(",").str(), "м,m,с,s,ч,h");

  // A group of a known name replaces the old one and its units.
  c.ParseText(zvar("GROUP{name='extra';g{f='g';}g;}x; GROUP{name='base';ft{rus='фт';f='0.3048*m';}ft;}b;"));
  ASSERT_EQ(c.groups.count, 2);
  EXPECT_EQ(c.groups.last->item->name, "base");
  EXPECT_EQ(c.FindUnit(zvar("h")), nullptr);
  EXPECT_NE(c.FindUnit(zvar("фт")), nullptr);
}

TEST(vUnitConverter, TokensAndExpressionsBecomeFundamental) {
  Converter c;
  vUnitConverter::vUnit* unit = nullptr;
  EXPECT_EQ(c.ReplaceToFundamentals(zvar("км"), &unit), "((10^3)*m)");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->name, "m");
  EXPECT_EQ(c.ReplaceToFundamentals(zvar("kh"), &unit), "((10^3)*3600*s)");
  EXPECT_EQ(c.ReplaceToFundamentals(zvar("ч"), &unit), "(3600*s)");
  EXPECT_EQ(c.ReplaceToFundamentals(zvar("42"), &unit), "42");
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(c.ReplaceToFundamentals(zvar("к"), &unit), "к");

  EXPECT_EQ(c.ConvertUnitSeqToFundamental(zvar("км/ч")), "((10^3)*m)/(3600*s)");
  EXPECT_EQ(c.ConvertUnitSeqToFundamental(zvar("(m/s)^2")), "((m)/(s))^2");
  EXPECT_EQ(c.ConvertUnitSeqToFundamental(zvar("")), "");
}

TEST(vUnitConverter, CoefficientsOfTheDefinitions) {
  Converter c;
  const struct {
    const char* from;
    const char* to;
    double coefficient;
  } cases[] = {
      {"км/ч", "м/с", 0.277777778},  // nine decimals, as the engine gives its numbers
      {"km/h", "m/s", 0.277777778},
      {"м", "км", 0.001},
      {"км", "м", 1000},
      {"ч", "s", 3600},
      {"2*3", "2*3", 1},
      {"C", "F", 1.8},  // temperature differences: the scale factor alone
      {"F", "C", 5.0 / 9.0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Coeff(c, k.from, k.to), k.coefficient) << k.from << " to " << k.to;
    EXPECT_FALSE(c.error) << k.from << " to " << k.to;
  }
  EXPECT_EQ(c.lastExpression, "__coefficient=(2*3)/(2*3);");
  EXPECT_EQ(Coeff(c, "", "1/с"), 1);
  // Below the ninth decimal nothing is left.
  EXPECT_EQ(Coeff(c, "m", "km*km*km*km"), 0);
}

TEST(vUnitConverter, UnknownSymbolsAndRefusedExpressions) {
  Converter c;
  EXPECT_EQ(Coeff(c, "furlong", "m"), 0);
  EXPECT_TRUE(c.error);
  EXPECT_FALSE(c.IsUnitExprValid(zvar("furlong/h")));
  EXPECT_TRUE(c.IsUnitExprValid(zvar("км/ч")));
  EXPECT_TRUE(c.IsUnitExprValid(zvar("2*3")));

  // Text that would end the statement or start another never reaches the engine.
  for (const char* bad : {"m);x=(1", "m;", "m=1", "{m}", "'m'", "\"m\""}) {
    c.lastExpression = zvar("untouched");
    EXPECT_EQ(Coeff(c, bad, "m"), 0) << bad;
    EXPECT_TRUE(c.error) << bad;
    EXPECT_EQ(c.lastExpression, "untouched") << bad;
    EXPECT_EQ(Coeff(c, "m", bad), 0) << bad;
    EXPECT_FALSE(c.IsUnitExprValid(zvar(bad))) << bad;
  }
  // The next good pair clears the flag.
  EXPECT_EQ(Coeff(c, "км", "м"), 1000);
  EXPECT_FALSE(c.error);
}
