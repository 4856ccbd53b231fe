// Recognising and running one statement of a script.
#include <cmath>
#include <cstring>
#include <string>

#include "QolnLib/math/MATHENGINE.h"
#include "QolnLib/math/ScriptText.h"

namespace {

enum class AssignOperator {
  None,
  Assign,      // "=" or ":="
  Compound,    // "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=": consumed without effect
  Comparison,  // "<=", ">=", "!=", "==": a statement without effect, never an assignment
};

AssignOperator TypeOfAssignOperator(const char* p) {
  if (!p[0] || !p[1]) return AssignOperator::None;
  if (p[1] == '=') {
    if (p[0] == ':') return AssignOperator::Assign;
    if (std::strchr("%&*+-/^|", p[0])) return AssignOperator::Compound;
    if (std::strchr("<>!=", p[0])) return AssignOperator::Comparison;
    return AssignOperator::None;
  }
  return p[0] == '=' ? AssignOperator::Assign : AssignOperator::None;
}

// Where the value of an assignment operator at p begins.
const char* AfterOperator(const char* p) { return p + (p[0] == '=' ? 1 : 2); }

// Characters from statement up to end, the ";" there included.
int Consumed(const char* statement, const char* end) { return int(end - statement) + (*end == ';' ? 1 : 0); }

// The characters of the words between an if statement's parts; ":" counts.
bool IsIfWordChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u >= 0x80 || c == '_' ||
         c == ':';
}

// Whether text begins with a word other than "else".
bool StartsWordOtherThanElse(const char* text) {
  const char* w = text;
  while (IsIfWordChar(*w)) ++w;
  return w != text && std::string_view(text, size_t(w - text)) != "else";
}

// The ";" that ends the statement from text on, outside quotes and braces, or
// the terminating zero.
const char* StatementEndOutsideBraces(const char* text) {
  bool quoted = false;
  int depth = 0;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == '"' || *p == '\'') quoted = !quoted;
    if (quoted) continue;
    if (*p == '{') ++depth;
    else if (*p == '}' && depth > 0) --depth;
    else if (*p == ';' && depth == 0) break;
  }
  return p;
}

}  // namespace

int MATHENGINE::ParseBlock(const char* position) {
  if (!position) return 0;
  const char* c = position;
  while (*c && !IsScriptNameChar(*c)) {
    if (*c == ';') return int(c - position) + 1;
    ++c;
  }
  if (!*c) return int(c - position);
  const char* nameStart = c;
  while (IsScriptNameChar(*c)) ++c;
  const std::string name(nameStart, c);
  if (!*c || *c == ';') return int(c - position);

  for (;;) {
    switch (TypeOfAssignOperator(c)) {
      case AssignOperator::Assign: {
        // The value runs to the statement's real end, so a ";" inside quotes stays in it.
        const char* end = FindStatementEnd(c);
        const char* value = AfterOperator(c);
        SetQuerryVarByName(name.c_str(), AnsiString(std::string_view(value, size_t(end - value))));
        return Consumed(position, end);
      }
      case AssignOperator::Compound:
      case AssignOperator::Comparison:
        return Consumed(position, FindStatementEnd(c));
      case AssignOperator::None:
        break;
    }
    if (*c == '(') {
      if (const char* close = FindBlockEnd(c + 1, '(', ')')) {
        const std::string part(c, close + 1);
        c = close + 1;
        if (name == "if") return RunIf(position, c, part);
        while (*c && *c != ';' && TypeOfAssignOperator(c) == AssignOperator::None) ++c;
        if (!*c || *c == ';') {
          SetQuerryVarByName("__lastReturnValue", AnsiString(name + part));
          return Consumed(position, c);
        }
        if (TypeOfAssignOperator(c) == AssignOperator::Assign && *AfterOperator(c) == '{') {
          const char* bodyStart = AfterOperator(c) + 1;
          if (const char* bodyEnd = FindBlockEnd(bodyStart, '{', '}')) {
            functions.CreateNewTextFunc((name + part).c_str(), std::string(bodyStart, bodyEnd).c_str(), this);
            const char* after = bodyEnd + 1;
            return int(after - position) + (*after == ';' ? 1 : 0);
          }
        }
        // Neither a call nor a definition: the statement has no effect.
        return Consumed(position, FindStatementEnd(c));
      }
    }
    if (*c) ++c;
    if (!*c || *c == ';') return int(c - position);
  }
}

int MATHENGINE::RunIf(const char* statement, const char* afterCondition, std::string_view condition) {
  const char *ifStart, *ifEnd, *elseStart, *elseEnd, *next;
  if (!DetectIfBody(afterCondition, ifStart, ifEnd, elseStart, elseEnd, next)) {
    const size_t shown = strnlen(afterCondition, 20);
    errors.AddCopy(zvar(AnsiString("Error in syntax of if operator : if=") + AnsiString(condition) +
                        AnsiString(std::string_view(afterCondition, shown))));
    // A whole braced body followed by a statement without the ";" between
    // them, as in if(a){b=1;}c=2;: the if runs as written, then the statement.
    const bool statementFollows = ifStart && ifEnd && !elseStart && next && StartsWordOtherThanElse(next);
    // Any other malformed if runs nothing, not even its condition: the whole
    // statement is passed over.
    if (!statementFollows) return Consumed(statement, StatementEndOutsideBraces(afterCondition));
  }
  const std::string assignment = "if=" + std::string(condition);
  ParseBlock(assignment.c_str());
  VARCONTAINER truth;
  const bool holds = GetNumValueByName("if", truth) >= 0 && !std::isnan(truth.number) && truth.number != 0;
  const char* bodyStart = holds ? ifStart : elseStart;
  const char* bodyEnd = holds ? ifEnd : elseEnd;
  if (bodyStart && bodyEnd > bodyStart) ParseSourceInternal(std::string_view(bodyStart, size_t(bodyEnd - bodyStart)));
  return next ? int(next - statement) : int(std::strlen(statement));
}

bool MATHENGINE::DetectIfBody(const char* position, const char*& ifStart, const char*& ifEnd,
                              const char*& elseStart, const char*& elseEnd, const char*& next) {
  ifStart = ifEnd = elseStart = elseEnd = next = nullptr;
  if (!position) return false;
  bool elseSeen = false;
  const char* c = position;
  while (*c && !elseStart) {
    if (*c == '{') {
      const bool forIf = !ifStart;
      if (!forIf && !elseSeen) return false;
      // A braced body ends with ";" just inside its closing brace.
      const char* close = FindBlockEnd(c + 1, '{', '}');
      if (!close || close[-1] != ';') return false;
      (forIf ? ifStart : elseStart) = c + 1;
      (forIf ? ifEnd : elseEnd) = close - 1;
      next = close + 1;
      c = close + 1;
      continue;
    }
    if (ifStart) {
      if (*c == ';') return true;
      const char* w = c;
      while (IsIfWordChar(*w)) ++w;
      if (w != c) {
        if (std::string_view(c, size_t(w - c)) != "else") return false;
        elseSeen = true;
        c = w;
        continue;
      }
      ++c;
      continue;
    }
    if (IsIfWordChar(*c)) {
      // A single statement, up to its ";" outside all three kinds of quote.
      ifStart = c;
      bool inDouble = false, inSingle = false, inBack = false;
      for (const char* s = c; *s; ++s) {
        if (*s == '"') inDouble = !inDouble;
        else if (*s == '\'') inSingle = !inSingle;
        else if (*s == '`') inBack = !inBack;
        else if (*s == ';' && !inDouble && !inSingle && !inBack) {
          ifEnd = next = s + 1;
          return true;
        }
      }
      return false;
    }
    ++c;
  }
  return true;
}
