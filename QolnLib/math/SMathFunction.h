// Function objects: every function a formula calls by name apart from the
// evaluator's built-ins. The evaluator stores the call's argument values in
// the parameter slots (which keep their own names) and calls Calc. Plug-in
// libraries make objects of classes derived from SMathFunction too.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/math/MathObjectContainer.h"
#include "QolnLib/math/VARCONTAINER.h"

class ResourceManager;
class MATHENGINE;

constexpr int kMaxFunctionParams = 20;

class SMathFunction : public SMathObject {
public:
  VARCONTAINER params[kMaxFunctionParams];
  int32_t reserved = 0;
  int32_t paramCount = 0;  // the number of arguments a call gives, 0 to 20

  SMathFunction() = default;
  ~SMathFunction() override = default;

  // Computes the function of params into result; engine is the engine that
  // calls (null when the caller is a bare evaluator). The base gives the number 0.
  virtual bool Calc(VARCONTAINER& result, ResourceManager* engine);
  // Nothing calls it; the base gives an empty text.
  virtual bool CalcTextual(AnsiString& out);
};

// A function object with a text that describes it.
class VCustomFunc : public SMathFunction {
public:
  AnsiString description;
};

// A table of at most 200 function objects, which it owns.
class UserFuncContainer {
public:
  static constexpr int32_t kCapacity = 200;

  std::unique_ptr<MathObjectContainer> table;

  UserFuncContainer();
  UserFuncContainer(const UserFuncContainer&) = delete;
  UserFuncContainer& operator=(const UserFuncContainer&) = delete;
  ~UserFuncContainer();

  // Registers function under its name: any function of that name goes first,
  // then it takes the lowest free slot, which is returned. A full table
  // discards it and gives -1.
  int Register(std::unique_ptr<SMathFunction> function);
  // The first function of that name, or null.
  SMathFunction* Find(const char* name) const;
  // Registers a script function made from its head, a name and a parameter
  // list in parentheses (at most 20 parameters are kept), and its body, to run
  // in engine; the slot, or -1 when the table is full.
  int CreateNewTextFunc(const char* head, const char* body, MATHENGINE* engine);
};

// Makes a function object of type F with its name and parameter count and
// registers it in library; -1 when the library is full.
template <class F>
int RegisterFunction(UserFuncContainer& library, const char* name, int32_t paramCount) {
  auto f = std::make_unique<F>();
  f->SetName(name);
  f->paramCount = paramCount;
  return library.Register(std::move(f));
}
