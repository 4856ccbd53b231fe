/*
 * Computes conditions and extremes from the parameter values already held in params. Each Calc
 * first compares paramCount with its own count, which guards the fixed indexes it reads, then puts
 * a chosen parameter or number into result. A wrong count also returns true, so its message
 * reaches the caller as an ordinary result.
 */
#include "QolnLib/math/ElementaryFunctions.h"

#include <algorithm>

namespace {

// True when the count is the function's own; otherwise result says it is not.
bool CountIs(const SMathFunction& f, int32_t wanted, VARCONTAINER& result, const char* message) {
  if (f.paramCount == wanted) return true;
  result.SetText(message);
  return false;
}

}  // namespace

bool FIFEQUAL::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 4, result, "IFEQUAL, param count must be 4")) return true;
  const AnsiString none;
  result = params[0].GetAsText(none) == params[1].GetAsText(none) ? params[2] : params[3];
  return true;
}

bool FIFINRANGE::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 5, result, "IFINRANGE,param count must be 5")) return true;
  const long double x = params[0].AsNumber();
  const long double a = params[1].AsNumber();
  const long double b = params[2].AsNumber();
  // With x 5 and bounds 10 and 1, min gives 1 and max 10, so params[3] is chosen; an x that is not
  // a number fails the comparison and gives params[4].
  result = std::min(a, b) <= x && x <= std::max(a, b) ? params[3] : params[4];
  return true;
}

bool FIFSMALLER::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 4, result, "IFSMALLER,param count must be 4")) return true;
  result = params[0].AsNumber() < params[1].AsNumber() ? params[2] : params[3];
  return true;
}

bool FIFGREATER::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 4, result, "IFGREATER, param count must be 4")) return true;
  result = params[0].AsNumber() > params[1].AsNumber() ? params[2] : params[3];
  return true;
}

bool FMax::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 2, result, "Max,param count must be 2")) return true;
  const long double a = params[0].AsNumber();
  const long double b = params[1].AsNumber();
  // When either value is not a number the comparison is false, so the first parameter is the
  // result; Min does the same.
  result.SetNumber(b >= a ? b : a);
  return true;
}

bool FMin::Calc(VARCONTAINER& result, ResourceManager*) {
  if (!CountIs(*this, 2, result, "Min,param count must be 2")) return true;
  const long double a = params[0].AsNumber();
  const long double b = params[1].AsNumber();
  result.SetNumber(b <= a ? b : a);
  return true;
}

void FillFunctionLibByElementary(UserFuncContainer* library) {
  if (!library) return;
  // Each count here must equal the one its Calc tests, or the function answers with its count
  // message.
  RegisterFunction<FIFEQUAL>(*library, "IFEQUAL", 4);
  RegisterFunction<FIFINRANGE>(*library, "IFINRANGE", 5);
  RegisterFunction<FIFSMALLER>(*library, "IFSMALLER", 4);
  RegisterFunction<FIFGREATER>(*library, "IFGREATER", 4);
  RegisterFunction<FMax>(*library, "Max", 2);
  RegisterFunction<FMin>(*library, "Min", 2);
}
