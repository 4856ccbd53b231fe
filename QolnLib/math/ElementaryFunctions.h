// The elementary function set of cell formulas: conditions and extremes.
// Names are case-sensitive. A function whose parameter count was changed from
// its own gives a text saying so instead of a result.
#pragma once

#include "QolnLib/math/SMathFunction.h"

// IFEQUAL(a, b, then, else): compares the text forms, so 2 equals '2'.
class FIFEQUAL : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

// IFINRANGE(x, bound, bound, then, else): the bounds in either order, both inside.
class FIFINRANGE : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

// IFSMALLER(a, b, then, else): a < b as numbers.
class FIFSMALLER : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

// IFGREATER(a, b, then, else): a > b as numbers.
class FIFGREATER : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

class FMax : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

class FMin : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override;
};

// Registers IFEQUAL, IFINRANGE, IFSMALLER, IFGREATER, Max and Min, in that
// order, each replacing a function of its name; a full library skips the rest
// of what does not fit.
void FillFunctionLibByElementary(UserFuncContainer* library);
