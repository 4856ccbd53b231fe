// The formula evaluator: one formula text to one value. It computes while it
// reads, by recursive descent over the prepared text and a current position;
// there are no tokens and no tree.
//
// Three levels, each left-associative: Calculate takes "+", "-" and the
// comparisons ">", ">=", "<", "<=", "=", "==", "!=" and the negation "!", all
// on one level; SubTerm takes "*", "/" and "^", all on one level; Term takes
// parenthesised parts and operands. So 1<2+3 is (1<2)+3 = 4, 2*3^2 is 36 and
// 2^3^2 is 64. This is not the usual precedence, but it is the language's own:
// grid formulas are written for it, so it stays.
//
// Errors are exceptions of the run time's class with "#" messages (MathErrors.h).
#pragma once

#include <cstdint>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/math/MathErrors.h"
#include "QolnLib/math/MathLimits.h"
#include "QolnLib/math/MathObjectContainer.h"
#include "QolnLib/math/SMathFunction.h"
#include "QolnLib/math/VARCONTAINER.h"
#include "platform/rtl/AnsiString.h"

// The built-in functions, in the order their names are tried.
enum TParserFunc : uint8_t {
  pfAtan, pfCos, pfSin, pfTan, pfAbs, pfExp, pfLn, pfLog10, pfSqrt,
  pfSqr, pfInt, pfFrac, pfTrunc, pfRound, pfAsin, pfAcos, pfSign, pfNot,
};
constexpr int kParserFuncCount = 18;

class SFastMathParser {
public:
  static constexpr int32_t kVariableCapacity = 500;
  // Ends the prepared formula.
  static constexpr char kEndChar = '\x01';

  int32_t position = 1;  // in source, counted from 1
  AnsiString source;     // the prepared formula: no blanks, then kEndChar
  UserFuncContainer* sharedFunctions = nullptr;      // not owned; may be null
  UserFuncContainer* sharedTextFunctions = nullptr;  // not owned; may be null
  UserFuncContainer functions;
  MathObjectContainer* sharedVariables = nullptr;  // not owned; read by the script engine only
  MathObjectContainer variables{kVariableCapacity};  // read by the script engine only
  FOBJLIST<zvar> errors;
  // What function objects get as their calling engine: a resource manager
  // points it at itself; a bare evaluator has none.
  ResourceManager* callingEngine = nullptr;

  SFastMathParser() = default;
  SFastMathParser(const SFastMathParser&) = delete;
  SFastMathParser& operator=(const SFastMathParser&) = delete;
  virtual ~SFastMathParser();

  // Resolves a variable name; a bare evaluator knows none.
  virtual bool GetVar(const AnsiString& name, VARCONTAINER& value);

  // Appends a line to the error list. The line of a tripped limit is noted
  // apart as well: a script run nested in the one under way empties the list
  // but puts those lines back (MATHENGINE).
  void AddError(const AnsiString& line, bool limitTripped);

  // Null switches a library off.
  void SetGlobalFunctionLibrary(UserFuncContainer* functionLibrary, UserFuncContainer* textFunctionLibrary);

  // Prepares and evaluates formula; the result is anonymous. What follows the
  // point where the evaluation stops (a ")", ",", "&", "|", quote or the end)
  // is not examined. An evaluation started while another runs on this evaluator
  // (from a function object) leaves the outer one where it was.
  VARCONTAINER Exec(const AnsiString& formula);

  VARCONTAINER Calculate();
  VARCONTAINER SubTerm();
  VARCONTAINER Term();

  // The operand recognisers: each leaves position after what it read on
  // success and where it was on failure.
  bool GetNumber(VARCONTAINER& out);
  bool GetConst(VARCONTAINER& out);
  bool GetVarByName(VARCONTAINER& out);
  // Finds a function object called here and gives it the call's arguments;
  // a call with another number of arguments than the function takes is a
  // syntax error. hold keeps the function alive until the caller lets it go,
  // whatever the arguments or the call itself define or delete.
  bool GetUserFunction(SMathFunction** out, MathObjectHold& hold);
  bool GetFunction(TParserFunc& out);

protected:
  // The lines of the limits that tripped since the list was last emptied whole.
  std::vector<AnsiString> limitErrors_;

private:
  char At(int32_t pos) const {
    return pos >= 1 && pos <= source.Length() ? source.str()[size_t(pos - 1)] : kEndChar;
  }
  void Prepare(const AnsiString& formula);
  SMathFunction* FindFunction(const char* name) const;
  VARCONTAINER CallBuiltIn(TParserFunc f);
  VARCONTAINER CalculateHere();
  [[noreturn]] void RaiseUnknownIdentifier();

  bool evaluating_ = false;
};

// The process-wide tables every engine consults: they live from program start
// to program end and are used by one thread without locks.
extern UserFuncContainer GlobalTextFunctionLibrary;
extern UserFuncContainer GlobalFunctionLibrary;
extern MathObjectContainer globalVarsLibrary;

// One formula with a temporary evaluator over the process-wide libraries: the
// number of the result (a text read as a number, another kind 0). Errors reach
// the caller.
long double GetFormulaValue(AnsiString& formula);

// False for a quoted text (and an empty one); otherwise whether the text holds
// any of "+", "-", "/", "*", ")", "^", "(".
bool IsExpression(const AnsiString& text);
