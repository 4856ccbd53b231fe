#include "QolnLib/math/SFastMathParser.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "QolnLib/math/MathFloat.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names may hold Latin letters, "_", quotes and every byte of 0x80 and above,
// so that names in any language written in UTF-8 are names.
bool IsNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80 || c == '_' || c == '"' || c == '\'';
}

bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

bool IsBlankOrEnd(char c) { return static_cast<unsigned char>(c) <= 32; }

// What may follow a constant.
bool IsConstEnd(char c) {
  return IsBlankOrEnd(c) || c == '+' || c == '-' || c == '/' || c == '*' || c == ')' || c == '^' || c == ',';
}

// What may follow a number: a constant's set and the comparison characters.
bool IsNumberEnd(char c) { return IsConstEnd(c) || c == '<' || c == '>' || c == '!' || c == '='; }

bool IsHexRunChar(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'x' || c == 'X';
}

}  // namespace

SFastMathParser::~SFastMathParser() {
  errors.DeleteAll();
  variables.FreeAll();
}

bool SFastMathParser::GetVar(const AnsiString&, VARCONTAINER&) { return false; }

void SFastMathParser::AddError(const AnsiString& line, bool limitTripped) {
  errors.AddCopy(zvar(line));
  if (limitTripped) limitErrors_.push_back(line);
}

void SFastMathParser::SetGlobalFunctionLibrary(UserFuncContainer* functionLibrary,
                                               UserFuncContainer* textFunctionLibrary) {
  sharedFunctions = functionLibrary;
  sharedTextFunctions = textFunctionLibrary;
}

void SFastMathParser::Prepare(const AnsiString& formula) {
  std::string& s = source.str();
  s.clear();
  s.reserve(size_t(formula.Length()) + 2);
  bool quoted = false;
  int64_t depth = 0;
  for (const char c : formula.view()) {
    if (!quoted) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
    }
    // Either quote opens or closes: they need not pair.
    if (c == '"' || c == '\'') quoted = !quoted;
    if (IsBlankOrEnd(c) && !quoted) continue;
    s += c;
  }
  // Only the final count is tested: ")1+2(" passes here and fails later.
  if (depth != 0) RaiseParseError(mpeMissedBracket);
  position = 1;
  s += kEndChar;
  if (s[0] == '-' || s[0] == '+') s.insert(0, 1, '0');
}

VARCONTAINER SFastMathParser::Exec(const AnsiString& formula) {
  // A function object may evaluate with this evaluator while it is inside a
  // formula: the outer formula must go on in its own text afterwards.
  struct Resume {
    SFastMathParser& p;
    bool nested;
    AnsiString savedSource;
    int32_t savedPosition;
    ~Resume() {
      if (!nested) {
        p.evaluating_ = false;
        return;
      }
      p.source = std::move(savedSource);
      p.position = savedPosition;
    }
  } resume{*this, evaluating_, evaluating_ ? source : AnsiString(), position};
  evaluating_ = true;
  const EvaluationScope underWay;

  Prepare(formula);
  VARCONTAINER result = Calculate();
  result.SetName(AnsiString());
  return result;
}

VARCONTAINER SFastMathParser::Calculate() {
  FormulaNestingScope nesting;
  return WithStackRoom([this] { return CalculateHere(); });
}

VARCONTAINER SFastMathParser::CalculateHere() {
  VARCONTAINER left = SubTerm();
  for (;;) {
    const char c = At(position);
    switch (c) {
      case '+':
      case '-': {
        ++position;
        const VARCONTAINER right = SubTerm();
        left = c == '+' ? left + right : left - right;
        continue;
      }
      case '>':
      case '<': {
        ++position;
        const bool orEqual = At(position) == '=';
        if (orEqual) ++position;
        const VARCONTAINER right = SubTerm();
        const long double a = left.number;
        const long double b = right.number;
        left.SetNumber(c == '>' ? (orEqual ? a >= b : a > b) : (orEqual ? a <= b : a < b));
        continue;
      }
      case '=': {
        ++position;
        if (At(position) == '=') ++position;
        const VARCONTAINER right = SubTerm();
        left.SetNumber(left.kind == mtText ? left.text == right.text : left.number == right.number);
        continue;
      }
      case '!': {
        ++position;
        if (At(position) == '=') {
          ++position;
          const VARCONTAINER right = SubTerm();
          left.SetNumber(left.kind == mtText ? left.text != right.text : left.number != right.number);
        } else {
          // a!b is the negation of b: the operand before "!" is dropped.
          const VARCONTAINER right = SubTerm();
          left.SetNumber(right.number == 0);
        }
        continue;
      }
      case kEndChar:
      case '\0':
      case ')':
      case ',':
      case '"':
      case '\'':
      case '&':
      case '|':
        return left;
      default:
        RaiseParseError(mpeSyntax);
    }
  }
}

VARCONTAINER SFastMathParser::SubTerm() {
  VARCONTAINER left = Term();
  for (;;) {
    const char c = At(position);
    if (c == '*') {
      ++position;
      const VARCONTAINER right = Term();
      left = left * right;
    } else if (c == '/') {
      ++position;
      try {
        const VARCONTAINER right = Term();
        left = left / right;
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const EMathLimit&) {
        throw;
      } catch (...) {
        // Whatever failed right of "/" is reported as a division error.
        RaiseParseError(mpeDivideByZero);
      }
    } else if (c == '^') {
      ++position;
      const VARCONTAINER right = Term();
      // Unlike "*" and "/", power reads texts as numbers.
      left.SetNumber(CheckedPower(left.AsNumber(), right.AsNumber()));
    } else {
      return left;
    }
  }
}

VARCONTAINER SFastMathParser::Term() {
  if (At(position) == '(') {
    ++position;
    VARCONTAINER value = Calculate();
    if (At(position) != ')') RaiseParseError(mpeMissedBracket);
    ++position;
    return value;
  }
  VARCONTAINER value;
  if (GetNumber(value) || GetConst(value) || GetVarByName(value)) return value;
  SMathFunction* function = nullptr;
  MathObjectHold held;
  if (GetUserFunction(&function, held)) {
    value.SetNumber(0);
    function->Calc(value, callingEngine);
    return value;
  }
  TParserFunc builtIn;
  if (GetFunction(builtIn)) return CallBuiltIn(builtIn);
  RaiseUnknownIdentifier();
}

void SFastMathParser::RaiseUnknownIdentifier() {
  // The text from here, or, at the end, the text before here; never the end character.
  const int32_t count = std::min<int32_t>(20, source.Length() - position);
  if (count >= 1) RaiseParseError(mpeUnknownIdentifier, source.view().substr(size_t(position - 1), size_t(count)));
  const int32_t before = position - 1;
  position = 1;
  RaiseParseError(mpeUnknownIdentifier, source.view().substr(0, size_t(std::max<int32_t>(before, 0))));
}

bool SFastMathParser::GetNumber(VARCONTAINER& out) {
  const int32_t start = position;
  const char c0 = At(position);
  const char c1 = At(position + 1);
  long double value = 0;
  int32_t p = position + 1;
  if (c0 == '$' || (c0 == '0' && (c1 == 'x' || c1 == 'X'))) {
    std::string literal(1, c0);
    while (IsHexRunChar(At(p))) literal += At(p++);
    if (literal.size() < 2 || literal.size() > 18) return false;
    int32_t v = 0;
    // The run time's conversion: "$" or "0x", hex digits that fit 32 bits, the top bit the sign.
    if (!TryStrToInt(AnsiString(literal), v))
      throw EConvertError("'" + AnsiString(literal) + "' is not a valid integer value");
    value = v;
  } else if (IsDigit(c0) || c0 == '+' || c0 == '-' || c0 == '.') {
    std::string literal = c0 == '.' ? std::string("0.") : std::string(1, c0);
    if ((c0 == '+' || c0 == '-') && At(p) == '.') literal += '0';
    for (;;) {
      const char c = At(p);
      if (IsDigit(c) || c == '.') {
        literal += c;
        ++p;
      } else if (c == 'E' || c == 'e') {
        if (literal.back() == '.') literal += '0';
        literal += c;
        ++p;
        if (At(p) == '+' || At(p) == '-') literal += At(p++);
      } else {
        break;
      }
    }
    if (literal.back() == '.' && literal.find_first_of("Ee") == std::string::npos) literal += '0';
    value = StrToLDouble(AnsiString(std::move(literal)));
  } else {
    return false;
  }
  if (!IsNumberEnd(At(p))) {
    position = start;
    return false;
  }
  position = p;
  out.SetNumber(value);
  return true;
}

bool SFastMathParser::GetConst(VARCONTAINER& out) {
  if (At(position) == 'E' && IsConstEnd(At(position + 1))) {
    position += 1;
    out.SetNumber(std::exp(1.0));
    return true;
  }
  if (At(position) == 'P' && At(position + 1) == 'I' && IsConstEnd(At(position + 2))) {
    position += 2;
    out.SetNumber(3.141592653589793);
    return true;
  }
  return false;
}

bool SFastMathParser::GetVarByName(VARCONTAINER& out) {
  const char c = At(position);
  if (c == '"' || c == '\'') {
    int32_t p = position + 1;
    while (At(p) != '"' && At(p) != '\'' && At(p) != kEndChar) ++p;
    out.SetText(AnsiString(source.view().substr(size_t(position), size_t(p - position - 1))));
    position = At(p) == kEndChar ? p : p + 1;
    return true;
  }
  int32_t p = position;
  while (IsNameChar(At(p))) ++p;
  const AnsiString name(source.view().substr(size_t(position - 1), size_t(p - position)));
  // A variable cannot be followed by "(": where a function object has the
  // name, the call is meant. A script function leaves a variable of its own
  // name behind, and its next call, or a call from its own body, must still
  // reach it.
  if (At(p) == '(' && FindFunction(name.c_str())) return false;
  if (!GetVar(name, out)) return false;
  position = p;
  return true;
}

SMathFunction* SFastMathParser::FindFunction(const char* name) const {
  const UserFuncContainer* const libraries[] = {&functions, sharedTextFunctions, sharedFunctions};
  for (const UserFuncContainer* library : libraries)
    if (library)
      if (SMathFunction* f = library->Find(name)) return f;
  return nullptr;
}

bool SFastMathParser::GetUserFunction(SMathFunction** out, MathObjectHold& hold) {
  if (!IsNameStart(At(position))) return false;
  int32_t p = position;
  while (IsNameChar(At(p))) ++p;
  if (At(p) != '(') return false;
  const std::string name(source.view().substr(size_t(position - 1), size_t(p - position)));
  SMathFunction* function = FindFunction(name.c_str());
  if (!function) return false;
  // An argument may define this name anew, which takes the function out of
  // its table: the call still goes to the function that was found.
  MathObjectHold held(function);
  position = p + 1;

  // Every argument is computed before any slot is written: an argument may
  // call the same function, whose slots must not change under the outer call.
  const int32_t count = std::clamp<int32_t>(function->paramCount, 0, kMaxFunctionParams);
  std::vector<VARCONTAINER> args;
  args.reserve(size_t(count));
  if (count == 0 && At(position) != ')') RaiseParseError(mpeSyntax);
  for (int32_t i = 0; i < count; ++i) {
    args.push_back(Calculate());
    // Exactly the function's number of arguments: a shorter list would take
    // its last values from whatever text follows the call.
    if (At(position) != (i + 1 < count ? ',' : ')')) RaiseParseError(mpeSyntax);
    ++position;
  }
  if (count == 0) ++position;
  for (int32_t i = 0; i < count; ++i) function->params[i] = std::move(args[size_t(i)]);
  *out = function;
  hold = std::move(held);
  return true;
}

bool SFastMathParser::GetFunction(TParserFunc& out) {
  static constexpr std::string_view kNames[kParserFuncCount] = {
      "atan", "cos", "sin", "tan", "abs", "exp", "ln", "log10", "sqrt",
      "sqr", "int", "frac", "trunc", "round", "asin", "acos", "sign", "not",
  };
  if (!IsNameStart(At(position))) return false;
  const std::string_view rest = source.view().substr(size_t(position - 1));
  for (int i = 0; i < kParserFuncCount; ++i) {
    const std::string_view name = kNames[i];
    if (rest.substr(0, name.size()) == name && At(position + int32_t(name.size())) == '(') {
      out = TParserFunc(i);
      position += int32_t(name.size());
      return true;
    }
  }
  return false;
}
