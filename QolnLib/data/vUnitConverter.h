// vUnitConverter: the factor that turns a quantity in one unit expression into
// another (км/ч to м/с gives 0.277777778). Units come in groups, each with its
// formula in fundamental units, and decimal prefixes with their powers of ten,
// all defined in the structured text:
//
//   GROUP{ name='speed'; m{rus='м';f='m';}m; h{rus='ч';f='3600*s';}h; } g;
//   PREFIX{ e=3; rus='к'; } k;
//
// Both expressions are rewritten into fundamental units and their quotient is
// evaluated by a fresh math engine in which every unit symbol is 1.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"

class vUnitConverter {
public:
  class vUnit : public vNamedObject {  // name: the unit's symbol
  public:
    zvar info;
    zvar rus;  // an alternative symbol
    zvar f;    // the formula in fundamental units, such as 3600*с
    ~vUnit() override = default;
  };

  class vPreffix : public vNamedObject {  // name: the prefix's symbol
  public:
    int32_t e = 0;  // the power of ten
    zvar rus;
    ~vPreffix() override = default;
  };

  class vGroup : public vNamedObject {
  public:
    FOBJLIST<vUnit> units;
    ~vGroup() override = default;
  };

  // Set when the last coefficient's script left errors in its engine, or its
  // expressions were refused.
  bool error = false;
  FOBJLIST<vPreffix> prefixes;
  FOBJLIST<vGroup> groups;
  vGroup* currentGroup = nullptr;  // the group of the unit FindUnit found last; not owned
  zvar lastExpression;             // the last coefficient script

  // Merges the groups and prefixes the text defines: a group or prefix of a
  // name already known replaces the old one and goes to the end of its list.
  void ParseText(const zvar& text);
  // The first unit, by group and unit order, whose alternative symbol or
  // symbol is exactly token; null for none and for an empty token.
  vUnit* FindUnit(const zvar& token);
  // A prefixed unit "((10^e)*f)" (prefixes are tried first), a unit "(f)", or
  // the token unchanged (numbers, unknown names); *unit gets the unit or null.
  zvar ReplaceToFundamentals(const zvar& token, vUnit** unit);
  // Every token between the operators / * ^ + - ( ) in fundamental form, the
  // operators kept in place.
  zvar ConvertUnitSeqToFundamental(const zvar& expression);
  // Appends every unit's alternative symbol and symbol, by group and unit order.
  void CreateListOfUnits(FOBJLIST<zvar>& list);
  // The factor by which a quantity in from is multiplied to be in to; 0 when it
  // cannot be computed (error set).
  long double GenerateCoeff(const zvar& from, const zvar& to);
  // Whether the expression converts: (expression)*2 to it gives exactly 2.
  bool IsUnitExprValid(const zvar& expression);
};
