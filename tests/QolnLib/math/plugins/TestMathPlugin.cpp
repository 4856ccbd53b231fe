// A plug-in library of math functions, as a third party would write one: it
// includes the engine's headers, links nothing of it, and makes its function
// objects with new for the program to own.
#include <cstdint>

#include "QolnLib/math/SMathFunction.h"

extern "C" int32_t DLLLibGetNumFunctionsContains() { return 2; }

#if defined(MATH_PLUGIN_A) || defined(MATH_PLUGIN_B)
namespace {

// x times the library's factor.
class Scaled : public SMathFunction {
public:
  explicit Scaled(long double f) : factor(f) {}
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    result.SetNumber(params[0].AsNumber() * factor);
    return true;
  }
  long double factor;
};

// The text that names the library it came from.
class Origin : public SMathFunction {
public:
  explicit Origin(const char* text) : origin(text) {}
  bool Calc(VARCONTAINER& result, ResourceManager*) override {
    result.SetText(origin);
    return true;
  }
  const char* origin;
};

SMathFunction* Named(SMathFunction* f, const char* name, int32_t paramCount) {
  f->SetName(name);
  f->paramCount = paramCount;
  return f;
}

}  // namespace
#endif

#if defined(MATH_PLUGIN_A)
extern "C" SMathFunction* DLLLibAllocateAndGetFuncByNum(int32_t index) {
  switch (index) {
    case 0: return Named(new Scaled(3), "triple", 1);
    case 1: return Named(new Origin("a"), "origin", 0);
    default: return nullptr;
  }
}
#elif defined(MATH_PLUGIN_B)
extern "C" SMathFunction* DLLLibAllocateAndGetFuncByNum(int32_t index) {
  switch (index) {
    case 0: return Named(new Scaled(4), "quadruple", 1);
    case 1: return Named(new Origin("b"), "origin", 0);
    default: return nullptr;
  }
}
#endif
