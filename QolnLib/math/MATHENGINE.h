// The script interpreter: the formula evaluator with variables, run over a
// text of statements separated by ";". It executes as it reads: every
// statement is recognised from its text when it runs, and each step answers
// how many characters it consumed.
//
//   name=value;  name:=value;          the variable gets the value
//   name(arguments);                   the call's value goes to "__lastReturnValue"
//   if(c){...;}else{...;};  if(c)s;    the body for the condition runs
//   name(parameters)={...;};           defines the script function name
//   anything else up to ";"            skipped: a bare name, an expression, a
//                                      comparison (a<=b, a==b), "+=" and its kin
//
// Blanks, line breaks and comments go before a run; "||" and "&&" outside
// quotes become "+" and "*", so truth values add and multiply. Values live in
// the engine's own table of 500 variables, then the shared table; script
// functions in its own table of 200 functions. A run keeps what earlier runs
// left and empties only the error list; so does every call of a script
// function, which keeps only the lines of the limits that tripped in the run
// that made the call.
#pragma once

#include <string>
#include <string_view>

#include "QolnLib/math/SFastMathParser.h"

class TMEM;

// What a script debugger hears: ("debugStart", the prepared script), ("debug",
// the next statement, at most 199 characters) before each statement, and
// ("debugEnd", "").
class MathDebugObserver {
public:
  virtual ~MathDebugObserver() = default;
  virtual void DebugEvent(const AnsiString& kind, const AnsiString& content) = 0;
};

class MATHENGINE : public SFastMathParser {
public:
  MathDebugObserver* debugObserver = nullptr;  // not owned; nothing in the library sets it

  // Points the shared libraries and the shared variable table at the process-wide ones.
  MATHENGINE();
  ~MATHENGINE() override;

  // Runs a script. quiet keeps the observer from hearing it. An exception that
  // escapes the evaluator ends the run; statements already run keep their effect.
  void ParseSource(const AnsiString& text, bool quiet = false);
  // The same for the zero-terminated script in buffer, without the "||" and
  // "&&" rewriting and always heard by the observer.
  void ParseSource(TMEM& buffer);
  // Runs the statements of a prepared text (an if or else body) without
  // emptying the error list.
  void ParseSourceInternal(std::string_view text);
  // Runs the one statement that starts at position and answers the number of
  // characters it consumed (at least one unless position is at the end).
  int ParseBlock(const char* position);
  // Finds the bodies of an if statement in the text after its condition. A
  // body is braced and ends with ";" inside its braces, or, after the
  // condition, a single statement; "else" takes a braced body only. Other
  // characters before the body are passed over, so in if(0);x=1; the body is
  // x=1;. next is where the statement ends (null when the text ended with no
  // body). False for a syntax error.
  bool DetectIfBody(const char* position, const char*& ifStart, const char*& ifEnd, const char*& elseStart,
                    const char*& elseEnd, const char*& next);

  // The number 0 unless the name is a variable of the own or the shared table.
  bool GetVar(const AnsiString& name, VARCONTAINER& value) override;
  // Copies the variable (name included) from the own table, else the shared
  // one; the slot where it was found, or -1 (value untouched).
  int GetNumValueByName(const char* name, VARCONTAINER& value);
  // The same lookup giving the value's text form: a number with at most nine
  // decimals, a text in apostrophes.
  int GetTextValueByName(const char* name, AnsiString& text);
  // Own table only: sets the variable from a text as an assignment does,
  // creating it first when needed; its slot, or -1 when the table is full.
  int SetQuerryVarByName(const char* name, const AnsiString& valueText);
  // Sets the variable to the number with the given kind and an empty text.
  int SetQuerryVarByName(const char* name, const long double& number, meTypeOfVar kind);
  // A copy of value in the first free slot, whatever names the table holds; -1 when full.
  int CreateNewVar(const VARCONTAINER& value);
  // Slot 0 to 499 of the own table: its name and text form; false when empty or out of range.
  bool GetVarNameAndValueByNum(int slot, AnsiString& name, AnsiString& valueText);
  // A function of the shared script-function library: its name and "(a,b)".
  bool GetFuncNameAndArgListByNum(int slot, AnsiString& name, AnsiString& params);

private:
  // Prepares the text (and with rewriteLogical turns "||" and "&&" into "+"
  // and "*") and runs it as a new run.
  void RunScript(const AnsiString& text, bool rewriteLogical, bool notify);
  void RunStatements(std::string_view text, bool notify);
  void Notify(const char* kind, std::string_view content);
  int RunIf(const char* statement, const char* afterCondition, std::string_view condition);
  // Stores an evaluated value into the variable of that name, which the
  // evaluation may have moved, deleted or replaced; the slot, or -1.
  int StoreValue(const char* name, const VARCONTAINER& value, int slot);

  int32_t runsUnderWay_ = 0;  // runs of this engine under way, nested ones included
};
