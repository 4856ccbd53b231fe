#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/math/ElementaryFunctions.h"
#include "QolnLib/math/MATHENGINE.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/SMathTextFunction.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/FloatFormat.h"

namespace {

constexpr const char* kNone = "<none>";

// The text form of a variable of the engine, or kNone.
std::string ValueOf(MATHENGINE& engine, const char* name) {
  AnsiString text;
  return engine.GetTextValueByName(name, text) >= 0 ? text.str() : kNone;
}

std::vector<std::string> ErrorLines(MATHENGINE& engine) {
  std::vector<std::string> lines;
  for (int i = 0; i < engine.errors.count; ++i) lines.push_back(engine.errors.GetItem(i)->AsAnsiString().str());
  return lines;
}

int VariableCount(const MATHENGINE& engine) {
  int n = 0;
  for (int i = 0; i < engine.variables.capacity; ++i) n += engine.variables.At(i) != nullptr;
  return n;
}

struct ScriptCase {
  const char* script;
  std::vector<std::pair<const char*, const char*>> expect;  // variable, text form or kNone
  int errorLines = 0;
};

TEST(MATHENGINE, ScriptTable) {
  const ScriptCase cases[] = {
      // Assignments; ":=" is "="; compound operators do nothing.
      {"a=2;b=a*3;", {{"a", "2"}, {"b", "6"}}},
      {"a=2;b:=a*3;", {{"b", "6"}}},
      {"b=6;b+=1;b-=1;b*=2;b/=2;b%=2;b&=0;b|=1;b^=3;", {{"b", "6"}}},
      {"x = 1 + 2 ; // three\n y = 'a b' /* c=1; */;", {{"x", "3"}, {"y", "'a b'"}, {"c", kNone}}},
      {"x=;", {{"x", "'no expression'"}}},
      {";;;", {{"x", kNone}}},
      {"x+1;abc;", {{"x", kNone}, {"abc", kNone}}},
      // A ";" or "||" inside quotes stays in the text.
      {"x='a;b';", {{"x", "'a;b'"}}},
      {"x='p||q&&r';", {{"x", "'p||q&&r'"}}},
      {"x=\"a'||'b\";y=1||1;", {{"x", "'a'||'b'"}, {"y", "2"}}},
      {"a=1;b=0;c=a||b;d=a&&b;e=(a>0)&&(b<1);", {{"c", "1"}, {"d", "0"}, {"e", "1"}}},
      // Comparisons are statements without effect, never assignments.
      {"a=1;b=2;a<=b;a>=b;a!=b;a==b;", {{"a", "1"}, {"b", "2"}}},
      {"a=1;a+1<=3;", {{"a", "1"}}},
      {"a=1;b=a==1;", {{"b", "1"}}},
      // if and else, with the variable "if" left behind.
      {"a=2;if(a>1){b=1;}else{b=2;};", {{"b", "1"}, {"if", "1"}}},
      {"a=0;if(a>1){b=1;}else{b=2;};", {{"b", "2"}, {"if", "0"}}},
      {"a=0;if(a>1){b=1;};", {{"b", kNone}}},
      {"a=2;if(a>1)b=1;c=3;", {{"b", "1"}, {"c", "3"}}},
      {"a=0;if(a>1)b=1;c=3;", {{"b", kNone}, {"c", "3"}}},
      {"a=1;b=1;if(a){if(b){c=1;};};", {{"c", "1"}}},
      {"a=1;b=0;if(a){if(b){c=1;};d=2;};", {{"c", kNone}, {"d", "2"}}},
      {"if(1){a=1;}else{a=2;}b=3;", {{"a", "1"}, {"b", "3"}}},
      {"a=2;if(a=='x'){b=1;}else{b=2;};", {{"b", "2"}}},
      // Before its body an if passes over a ";": the statement after it is the body.
      {"if(1);", {{"x", kNone}}},
      {"if(0);x=1;y=2;", {{"x", kNone}, {"y", "2"}}},
      {"if(1);x=1;y=2;", {{"x", "1"}, {"y", "2"}}},
      // A braced body followed by a statement without a ";" between them is a
      // syntax error, but the if runs as written and so does the statement.
      {"a=1;if(a){b=1;}c=2;", {{"b", "1"}, {"c", "2"}}, 1},
      {"a=0;if(a){b=1;}c=2;", {{"b", kNone}, {"c", "2"}}, 1},
      // Any other malformed if runs nothing and the script goes on after it.
      {"a=1;if(a){b=1};c=2;", {{"b", kNone}, {"c", "2"}}, 1},
      {"a=1;if(a){b=1;}else(c=1);d=2;", {{"b", kNone}, {"c", kNone}, {"d", "2"}}, 1},
      {"a=1;if(a){b=1;};c=2;", {{"b", "1"}, {"c", "2"}}},
      {"a=1;b=1;if(a){if(b){c=1;}};d=4;", {{"c", kNone}, {"d", "4"}}, 1},
      {"a=1;if(a){b=1;", {{"b", kNone}, {"if", kNone}}, 1},
      // Script functions return by assigning to their own name.
      {"sq(a)={sq=a*a;};y=sq(4);", {{"y", "16"}, {"a", kNone}}},
      {"sq(a)={sq=a*a;};sq(a)={sq=a+a;};y=sq(4);", {{"y", "8"}}},
      {"sq(a)={sq=a*a;};y=sq(3)+1;", {{"y", "10"}}},
      {"sum(a,b,c)={sum=a+b+c;};y=sum(1,2,3)*2;", {{"y", "12"}}},
      {"f()={f=7;};y=f()+1;", {{"y", "8"}}},
      {"k=10;f(x)={f=x+k;t=1;};y=f(1);", {{"y", "11"}, {"t", "1"}}},
      {"f(x)={t=x;};y=f(1);", {{"y", "''"}, {"t", "1"}}},
      {"fact(n)={if(n>1){fact=n*fact(n-1);}else{fact=1;};};y=fact(6);", {{"y", "720"}, {"n", kNone}}},
      {"f(a)={f=a;};g(b)={g=b;};y=f(1)+g(2);", {{"y", "3"}}},
      {"f(a)={f=a;}y=2;", {{"y", "2"}}},
      // An argument that defines the called function anew: the call still
      // goes to the function it found, later calls to the new one.
      {"f(x)={f=x;};g(x)={f(y)={f=y*10;};g=x;};r=f(g(1));s=f(2);", {{"r", "1"}, {"s", "20"}}},
      // Parameters hold for the call only: what they shadow comes back.
      {"a=5;f(a)={f=a*2;};y=f(3);", {{"y", "6"}, {"a", "5"}}},
      // A call statement leaves its value in "__lastReturnValue".
      {"sq(a)={sq=a*a;};sq(3);", {{"__lastReturnValue", "9"}}},
      {"f(1,2);", {{"__lastReturnValue", "'#Unknown identifier: f(1,2)...'"}}, 1},
      {"x+(y);", {{"__lastReturnValue", "'#Unknown identifier: x(y)...'"}}, 1},
      // An assignment whose value fails keeps the message as its text.
      {"a=1+;", {{"a", "'#Unknown identifier: 1+...'"}}, 1},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    ResourceManager engine;
    engine.ParseSource(c.script);
    for (const auto& [name, text] : c.expect) EXPECT_EQ(ValueOf(engine, name), text) << name;
    EXPECT_EQ(engine.errors.count, c.errorLines);
  }
}

TEST(MATHENGINE, ErrorLines) {
  ResourceManager engine;
  engine.ParseSource("a=1;if(a){b=1};");
  EXPECT_EQ(ErrorLines(engine), std::vector<std::string>{"Error in syntax of if operator : if=(a){b=1};"});
  engine.ParseSource("f(1,2);q=1+;");
  EXPECT_EQ(ErrorLines(engine), (std::vector<std::string>{"#Unknown identifier: f(1,2)...(error in function)",
                                                          "#Unknown identifier: 1+...(see :q)"}));
  // The condition is cut after 20 characters of what follows it.
  engine.ParseSource("if(x){y=1;z=2;w=3;v=4;u=5}");
  EXPECT_EQ(ErrorLines(engine),
            std::vector<std::string>{"Error in syntax of if operator : if=(x){y=1;z=2;w=3;v=4;u=5"});
  // A new run empties the list.
  engine.ParseSource("ok=1;");
  EXPECT_EQ(engine.errors.count, 0);
}

TEST(MATHENGINE, RunsKeepVariablesAndFunctions) {
  ResourceManager engine;
  engine.ParseSource("a=2;sq(x)={sq=x*x;};");
  engine.ParseSource("b=sq(a);");
  EXPECT_EQ(ValueOf(engine, "b"), "4");
  // An if statement is one statement over runs of the body too.
  engine.ParseSource("if(b>3){c='big';};");
  EXPECT_EQ(ValueOf(engine, "c"), "'big'");
}

// Calling a script function neither piles up copies of the caller's
// variables nor leaves its parameters behind, however often it is called.
TEST(MATHENGINE, CallsDoNotFillTheVariableTable) {
  ResourceManager engine;
  std::string script;
  for (int i = 0; i < 150; ++i) script += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
  script += "inc(p)={inc=p+1;};";
  engine.ParseSource(AnsiString(script));
  const int before = VariableCount(engine);
  for (int i = 0; i < 10; ++i) engine.ParseSource("r=inc(v7);");
  EXPECT_EQ(VariableCount(engine), before + 2);  // r and inc
  engine.ParseSource("late=5;");
  EXPECT_EQ(ValueOf(engine, "late"), "5");
  EXPECT_EQ(ValueOf(engine, "r"), "8");
  EXPECT_EQ(ValueOf(engine, "p"), kNone);
}

// A function defined in one engine and called from another runs in its own
// engine and sees the caller's variables that its engine lacks.
TEST(MATHENGINE, CallFromAnotherEngine) {
  ResourceManager home;
  home.ParseSource("k=100;f(x)={f=x+k+m;};");
  ResourceManager caller;
  caller.SetGlobalFunctionLibrary(&home.functions, nullptr);
  caller.ParseSource("k=1;m=10;y=f(1);");
  EXPECT_EQ(ValueOf(caller, "y"), "111");
  EXPECT_EQ(ValueOf(home, "m"), "10");
  EXPECT_EQ(ValueOf(home, "k"), "100");
  const int homeVariables = VariableCount(home);
  caller.ParseSource("y=f(2);y=f(3);");
  EXPECT_EQ(ValueOf(caller, "y"), "113");
  EXPECT_EQ(VariableCount(home), homeVariables);
}

// A function without an engine runs each call in a fresh engine that sees the
// caller's variables; nothing of the call stays anywhere.
TEST(MATHENGINE, FunctionWithoutEngine) {
  UserFuncContainer library;
  ASSERT_GE(library.CreateNewTextFunc("twice(x)", "twice=x*2+bias;", nullptr), 0);
  ResourceManager engine;
  engine.SetGlobalFunctionLibrary(&library, nullptr);
  engine.ParseSource("bias=1;y=twice(4);");
  EXPECT_EQ(ValueOf(engine, "y"), "9");
  EXPECT_EQ(static_cast<SMathTextFunction*>(library.Find("twice"))->engine, nullptr);
  EXPECT_EQ(ValueOf(engine, "x"), kNone);
}

// Deep and branching recursion that ends gives its value, with no error.
TEST(MATHENGINE, OrdinaryRecursionMeetsNoLimit) {
  const ScriptCase cases[] = {
      {"fib(n)={if(n<2){fib=n;}else{fib=fib(n-1)+fib(n-2);};};a=fib(16);b=fib(20);", {{"a", "987"}, {"b", "6765"}}},
      {"f(n)={if(n>0){f=f(n-1)+1;}else{f=0;};};y=f(100);z=f(1000);", {{"y", "100"}, {"z", "1000"}}},
      {"f(n)={if(n>0){f=(((f(n-1))))+1;}else{f=0;};};y=f(1000);", {{"y", "1000"}}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    ResourceManager engine;
    engine.ParseSource(c.script);
    for (const auto& [name, text] : c.expect) EXPECT_EQ(ValueOf(engine, name), text) << name;
    EXPECT_EQ(ErrorLines(engine), std::vector<std::string>{});
  }
}

// Runs work on a thread whose stack is far too small for it.
void OnSmallStack(void (*work)(void*), void* argument) {
  struct Job {
    void (*work)(void*);
    void* argument;
  } job{work, argument};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 << 10);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* j) -> void* {
                  static_cast<Job*>(j)->work(static_cast<Job*>(j)->argument);
                  return nullptr;
                },
                &job),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

// However little stack the calling thread has, the depth is the limit's.
TEST(MATHENGINE, DeepRecursionOnASmallStack) {
  ResourceManager engine;
  OnSmallStack(
      [](void* e) {
        static_cast<ResourceManager*>(e)->ParseSource(
            "f(n)={if(n>0){f=f(n-1)+1;}else{f=0;};};y=f(1000);g(n)={g=g(n+1);};z=g(1);");
      },
      &engine);
  EXPECT_EQ(ValueOf(engine, "y"), "1000");
  EXPECT_EQ(ValueOf(engine, "z"), "'#Nesting too deep.'");
}

// Endless recursion ends at the nesting limit: the statement that started it
// gets the limit's error, never a number, however the calls combine their
// values, and the run goes on with the next statement.
TEST(MATHENGINE, EndlessRecursionEndsWithTheLimitsError) {
  const char* const scripts[] = {
      "f(n)={f=1+f(n+1)+f(n+1);};y=1+f(1);ok=2*3;",
      "f(n)={f(n+1);f=1;};y=f(1);ok=2*3;",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ResourceManager engine;
    engine.ParseSource(script);
    EXPECT_EQ(ValueOf(engine, "y"), "'#Nesting too deep.'");
    EXPECT_EQ(ErrorLines(engine), std::vector<std::string>{"#Nesting too deep.(see :y)"});
    EXPECT_EQ(ValueOf(engine, "ok"), "6");
  }
  // A call statement keeps the error as its value.
  ResourceManager engine;
  engine.ParseSource("f(n)={f=f(n+1);};f(1);");
  EXPECT_EQ(ValueOf(engine, "__lastReturnValue"), "'#Nesting too deep.'");
  EXPECT_EQ(ErrorLines(engine), std::vector<std::string>{"#Nesting too deep.(error in function)"});
  EXPECT_EQ(GlobalParseCurrentError, "#Nesting too deep.");
}

// Levels held as if a formula were that deep already.
std::vector<std::unique_ptr<FormulaNestingScope>> HoldLevels(int count) {
  std::vector<std::unique_ptr<FormulaNestingScope>> levels;
  for (int i = 0; i < count; ++i) levels.push_back(std::make_unique<FormulaNestingScope>());
  return levels;
}

// An if nested past the limit: its condition gets the error, its body does
// not run, and the script goes on.
TEST(MATHENGINE, IfNestedPastTheLimit) {
  const auto levels = HoldLevels(kMaxFormulaNesting - 3);
  ResourceManager engine;
  engine.ParseSource("if(1){a=1;if(1){if(1){if(1){b=1;};};};};c=1;");
  EXPECT_EQ(ValueOf(engine, "a"), "1");
  EXPECT_EQ(ValueOf(engine, "b"), kNone);
  EXPECT_EQ(ValueOf(engine, "c"), "1");
  EXPECT_EQ(ErrorLines(engine), std::vector<std::string>{"#Nesting too deep.(see :if)"});
}

// Every call of a script function empties the error list first, as every run
// does: the list holds what the last call and the statements after it left,
// never a line for each call. The line of a limit that tripped stays to the
// end of the run, and the next run empties the list whole.
TEST(MATHENGINE, ErrorListOverCalls) {
  // Levels held so that endless recursion meets the limit soon.
  constexpr int kNearTheLimit = kMaxFormulaNesting - 40;
  const struct {
    const char* script;
    int held;       // levels held as if the script ran that deep already
    const char* z;  // the value of z: the calls ran
    std::vector<std::string> lines;
  } cases[] = {
      {"a=1+;g(x)={g=x;};z=g(1);", 0, "1", {}},
      {"g(x)={q=1+;g=x;};z=g(1);a=1+;", 0, "1",
       {"#Unknown identifier: 1+...(see :q)", "#Unknown identifier: 1+...(see :a)"}},
      {"f(n)={f=f(n+1);};y=f(1);g(x)={g=x;};z=g(1);", kNearTheLimit, "1", {"#Nesting too deep.(see :y)"}},
      {"f(n)={f=f(n+1);};y=f(1);g(x)={q=1+;g=x;};z=g(1);", kNearTheLimit, "1",
       {"#Nesting too deep.(see :y)", "#Unknown identifier: 1+...(see :q)"}},
      // 16^4 = 65,536 calls of bad, each adding a line.
      {"bad(n)={bad=n;if(n){q=1};};"
       "t(n)={if(n>0){t=t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)"
       "+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1)+t(n-1);}else{t=bad(1);};};z=t(4);",
       0, "65536", {"Error in syntax of if operator : if=(n){q=1};"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto levels = HoldLevels(c.held);
    ResourceManager engine;
    engine.ParseSource(c.script);
    EXPECT_EQ(ValueOf(engine, "z"), c.z);
    EXPECT_EQ(ErrorLines(engine), c.lines);
    engine.ParseSource("ok=1;");
    EXPECT_EQ(engine.errors.count, 0);
  }
}

// The nesting limit is exact: an assignment's evaluation takes one level and
// each parenthesis one more, so 16,383 parentheses give a value and 16,384
// are too deep.
TEST(MATHENGINE, NestingLimitIsExact) {
  const struct {
    size_t parentheses;
    const char* x;
  } cases[] = {
      {16383, "1"},
      {16384, "'#Nesting too deep.'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parentheses);
    ResourceManager engine;
    engine.ParseSource(AnsiString("x=" + std::string(c.parentheses, '(') + "1" + std::string(c.parentheses, ')') + ";"));
    EXPECT_EQ(ValueOf(engine, "x"), c.x);
  }
}

// Where the calling thread's stack is short, each statement's evaluation goes
// on on a helper thread: the calls made there count toward the run's budget
// as if made here, from where the count stood and on to the next statement.
TEST(MATHENGINE, CallsOnAHelperThreadCountTowardTheBudget) {
  ResourceManager engine;
  OnSmallStack(
      [](void* e) {
        ScriptRunScope budget;
        for (int64_t i = 0; i < ScriptRunScope::kMaxCallsPerRun - 100; ++i) ScriptRunScope::CountCall();
        static_cast<ResourceManager*>(e)->ParseSource(
            "f(n)={if(n>0){f=1+f(n-1);}else{f=0;};};y=f(50);z=f(60);");
      },
      &engine);
  EXPECT_EQ(ValueOf(engine, "y"), "50");
  EXPECT_EQ(ValueOf(engine, "z"), "'#Too many calls.'");
}

// An if holds when its condition is a number other than 0; NaN is none.
TEST(MATHENGINE, IfConditionTruth) {
  const struct {
    long double condition;
    const char* b;
  } cases[] = {
      {std::numeric_limits<long double>::quiet_NaN(), "2"},
      {-std::numeric_limits<long double>::quiet_NaN(), "2"},
      {0.0L, "2"},
      {-0.0L, "2"},
      {-1.0L, "1"},
      {std::numeric_limits<long double>::denorm_min(), "1"},
      {std::numeric_limits<long double>::infinity(), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(double(c.condition));
    ResourceManager engine;
    engine.SetQuerryVarByName("c", c.condition, mtNumber);
    engine.ParseSource("if(c){b=1;}else{b=2;};if(c)d=1;");
    EXPECT_EQ(ValueOf(engine, "b"), c.b);
    EXPECT_EQ(ValueOf(engine, "d"), c.b == std::string("1") ? "1" : kNone);
  }
}

// A text that doubles with every statement stops at the longest text.
// The call budget holds for a whole run, however many statements start
// calls; each run, and each call made outside any run, starts afresh.
TEST(MATHENGINE, CallBudgetPerRun) {
  ResourceManager engine;
  engine.ParseSource("inc(x)={inc=x+1;};");
  std::string script;
  for (int i = 0; i < 120; ++i) script += "y" + std::to_string(i) + "=inc(" + std::to_string(i) + ");";
  for (int run = 0; run < 2; ++run) {
    ScriptRunScope budget;
    for (int64_t i = 0; i < ScriptRunScope::kMaxCallsPerRun - 100; ++i) ScriptRunScope::CountCall();
    engine.ParseSource(AnsiString(script));
    EXPECT_EQ(ValueOf(engine, "y0"), "1");
    EXPECT_EQ(ValueOf(engine, "y99"), "100");
    EXPECT_EQ(ValueOf(engine, "y100"), "'#Too many calls.'");
    EXPECT_EQ(ValueOf(engine, "y119"), "'#Too many calls.'");
    EXPECT_EQ(engine.errors.count, 20);
    EXPECT_EQ(ErrorLines(engine).front(), "#Too many calls.(see :y100)");
  }
  // A new run may call again.
  engine.ParseSource("z=inc(1);");
  EXPECT_EQ(ValueOf(engine, "z"), "2");
  // The budget running out deep in a recursion ends the whole statement.
  {
    ScriptRunScope budget;
    for (int64_t i = 0; i < ScriptRunScope::kMaxCallsPerRun - 100; ++i) ScriptRunScope::CountCall();
    engine.ParseSource("f(n)={if(n>0){f=1+f(n-1);}else{f=0;};};y=f(50);z=f(500);");
    EXPECT_EQ(ValueOf(engine, "y"), "50");
    EXPECT_EQ(ValueOf(engine, "z"), "'#Too many calls.'");
  }
  // Calls from a bare evaluator each start a budget of their own.
  {
    ScriptRunScope spent;
    for (int64_t i = 0; i < ScriptRunScope::kMaxCallsPerRun; ++i) ScriptRunScope::CountCall();
    EXPECT_THROW(ScriptRunScope::CountCall(), EMathLimit);
  }
  SFastMathParser bare;
  bare.SetGlobalFunctionLibrary(&engine.functions, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bare.Exec("inc(1)").number, 2) << i;
}

TEST(MATHENGINE, DoublingTextIsHeld) {
  ResourceManager engine;
  std::string script = "x='ab';";
  for (int i = 0; i < 40; ++i) script += "x=x+x;";
  engine.ParseSource(AnsiString(script));
  VARCONTAINER x;
  ASSERT_GE(engine.GetNumValueByName("x", x), 0);
  EXPECT_LE(size_t(x.text.Length()), VARCONTAINER::kMaxTextLength);
  const auto lines = ErrorLines(engine);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Out of memory(see :x)");
}

TEST(MATHENGINE, FunctionRedefinedInsideItsOwnBody) {
  ResourceManager engine;
  engine.ParseSource("f(a)={f(b)={f=b*10;};f=a;};y=f(1);z=f(2);");
  EXPECT_EQ(ValueOf(engine, "y"), "1");
  EXPECT_EQ(ValueOf(engine, "z"), "20");
}

// A sheet's cell formula, as the grid runs it: the cell's variable, "=", and
// the text after the cell's "=", in an engine of the sheet's own that sees no
// process-wide names.
TEST(MATHENGINE, FunctionRedefinedByItsArgumentsInACellFormula) {
  ResourceManager engine;
  engine.SetGlobalFunctionLibrary(nullptr, nullptr);
  engine.sharedVariables = nullptr;
  FillFunctionLibByElementary(&engine.functions);
  engine.ParseSource("x0y0=1;f(x)={f=x;};g(x)={f(y)={f=y*10;};g=x;};r=f(g(1))");
  EXPECT_EQ(ValueOf(engine, "x0y0"), "1");
  EXPECT_EQ(ValueOf(engine, "r"), "1");
  EXPECT_EQ(engine.errors.count, 0);
}

// A function object that runs the engine's first sheet, which empties the
// engine's variables and functions, in the middle of a formula.
class RunSheet : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override {
    engine->CalcSheet(engine->sheets[0].name);
    result.SetNumber(5);
    return true;
  }
};

TEST(MATHENGINE, SheetRunInsideACallLeavesTheCallWhole) {
  ResourceManager engine;
  engine.sheets[0].Set("redefine", "f(x)={f=x*100;};");
  RegisterFunction<RunSheet>(engine.functions, "runsheet", 0);
  engine.ParseSource("f(x)={f=x+1;};y=f(runsheet());z=f(1);");
  EXPECT_EQ(ValueOf(engine, "y"), "6");
  EXPECT_EQ(ValueOf(engine, "z"), "100");
  EXPECT_EQ(engine.functions.Find("runsheet"), nullptr);
}

// A call undoes only what it bound itself: after a sheet run inside it has
// emptied the table, the variable the sheet made under a parameter's name
// stays, whether or not the parameter shadowed a variable before.
TEST(MATHENGINE, SheetRunInsideACallKeepsTheSheetsVariables) {
  const struct {
    const char* script;
    const char* y;
  } cases[] = {
      {"f(x)={f=runsheet();};y=f(1);", "5"},
      {"x=5;f(x)={f=runsheet();};y=f(1);", "5"},
      {"x=5;f(x)={f=runsheet()+x;};y=f(1);", "47"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ResourceManager engine;
    engine.sheets[0].Set("setx", "x=42;");
    RegisterFunction<RunSheet>(engine.functions, "runsheet", 0);
    engine.ParseSource(c.script);
    EXPECT_EQ(ValueOf(engine, "x"), "42");
    EXPECT_EQ(ValueOf(engine, "y"), c.y);
  }
}

TEST(MATHENGINE, DefinitionKeepsTwentyParameters) {
  std::string head = "many(";
  for (int i = 0; i < 21; ++i) head += (i ? ",p" : "p") + std::to_string(i);
  head += ")";
  ResourceManager engine;
  engine.ParseSource(AnsiString(head + "={many=p19;};"));
  const SMathFunction* many = engine.functions.Find("many");
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->paramCount, 20);
  EXPECT_EQ(many->params[19].name, "p19");
  EXPECT_EQ(many->params[0].kind, mtNumber);
  EXPECT_EQ(static_cast<const SMathTextFunction*>(many)->body, "many=p19;");
}

TEST(MATHENGINE, VariableApi) {
  ResourceManager engine;
  EXPECT_EQ(engine.SetQuerryVarByName("a", "2*3"), 0);
  EXPECT_EQ(engine.SetQuerryVarByName("t", "'text'"), 1);
  EXPECT_EQ(engine.SetQuerryVarByName("a", "7"), 0);
  EXPECT_EQ(engine.SetQuerryVarByName("n", 2.5L, mtNumber), 2);

  VARCONTAINER value;
  EXPECT_EQ(engine.GetNumValueByName("a", value), 0);
  EXPECT_EQ(value.name, "a");
  EXPECT_EQ(value.number, 7);
  AnsiString text;
  EXPECT_EQ(engine.GetTextValueByName("t", text), 1);
  EXPECT_EQ(text, "'text'");
  EXPECT_EQ(engine.GetTextValueByName("n", text), 2);
  EXPECT_EQ(text, "2.5");
  text = "kept";
  EXPECT_EQ(engine.GetTextValueByName("none", text), -1);
  EXPECT_EQ(text, "kept");

  // GetVar: an unknown name reads as the number 0.
  VARCONTAINER var;
  var.SetText("x");
  EXPECT_FALSE(engine.GetVar("none", var));
  EXPECT_EQ(var.kind, mtNumber);
  EXPECT_EQ(var.number, 0);
  EXPECT_TRUE(engine.GetVar("a", var));
  EXPECT_EQ(var.number, 7);

  // CreateNewVar adds even a name that exists; lookups find the first.
  VARCONTAINER dup;
  dup.SetName("a");
  dup.SetNumber(99);
  EXPECT_EQ(engine.CreateNewVar(dup), 3);
  EXPECT_EQ(ValueOf(engine, "a"), "7");

  AnsiString name, valueText;
  EXPECT_TRUE(engine.GetVarNameAndValueByNum(3, name, valueText));
  EXPECT_EQ(name, "a");
  EXPECT_EQ(valueText, "99");
  EXPECT_FALSE(engine.GetVarNameAndValueByNum(4, name, valueText));
  EXPECT_FALSE(engine.GetVarNameAndValueByNum(500, name, valueText));
  EXPECT_FALSE(engine.GetVarNameAndValueByNum(-1, name, valueText));
}

TEST(MATHENGINE, SharedVariablesAreReadAfterOwnOnes) {
  auto shared = std::make_unique<VARCONTAINER>();
  shared->SetName("sharedScale");
  shared->SetNumber(3);
  const int slot = globalVarsLibrary.Add(std::move(shared));
  ASSERT_GE(slot, 0);
  ResourceManager engine;
  engine.ParseSource("y=sharedScale*2;");
  EXPECT_EQ(ValueOf(engine, "y"), "6");
  engine.ParseSource("sharedScale=10;z=sharedScale;");
  EXPECT_EQ(ValueOf(engine, "z"), "10");
  engine.sharedVariables = nullptr;
  engine.variables.DeleteByName("sharedScale");
  EXPECT_EQ(ValueOf(engine, "sharedScale"), kNone);
  globalVarsLibrary.DeleteAt(slot);
}

TEST(MATHENGINE, FullVariableTable) {
  ResourceManager engine;
  for (int i = 0; i < 500; ++i) ASSERT_EQ(engine.SetQuerryVarByName(("v" + std::to_string(i)).c_str(), "1"), i);
  EXPECT_EQ(engine.SetQuerryVarByName("more", "1"), -1);
  EXPECT_EQ(engine.SetQuerryVarByName("more", 1.0L, mtNumber), -1);
  EXPECT_EQ(engine.CreateNewVar(VARCONTAINER()), -1);
  engine.ParseSource("more=2;v0=3;");
  EXPECT_EQ(ValueOf(engine, "more"), kNone);
  EXPECT_EQ(ValueOf(engine, "v0"), "3");
}

TEST(MATHENGINE, FunctionListOfTheSharedLibrary) {
  UserFuncContainer library;
  ASSERT_EQ(library.CreateNewTextFunc("f(a,b)", "f=a+b;", nullptr), 0);
  ASSERT_EQ(library.CreateNewTextFunc("g()", "g=1;", nullptr), 1);
  ResourceManager engine;
  engine.SetGlobalFunctionLibrary(nullptr, &library);
  AnsiString name, params;
  EXPECT_TRUE(engine.GetFuncNameAndArgListByNum(0, name, params));
  EXPECT_EQ(name, "f");
  EXPECT_EQ(params, "(a,b)");
  EXPECT_TRUE(engine.GetFuncNameAndArgListByNum(1, name, params));
  EXPECT_EQ(params, "()");
  EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(2, name, params));
  EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(200, name, params));
  EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(-1, name, params));
  engine.ParseSource("y=f(2,3);");
  EXPECT_EQ(ValueOf(engine, "y"), "5");
}

class RecordingObserver : public MathDebugObserver {
public:
  void DebugEvent(const AnsiString& kind, const AnsiString& content) override {
    events.push_back(kind.str() + ":" + content.str());
  }
  std::vector<std::string> events;
};

TEST(MATHENGINE, DebugObserver) {
  ResourceManager engine;
  RecordingObserver observer;
  engine.debugObserver = &observer;
  engine.ParseSource("a = 1;\nif(a){b=2;};");
  EXPECT_EQ(observer.events, (std::vector<std::string>{"debugStart:a=1;if(a){b=2;};", "debug:a=1;if(a){b=2;};",
                                                       "debug:if(a){b=2;};", "debug:b=2", "debug:;",
                                                       "debugEnd:"}));
  observer.events.clear();
  engine.ParseSource("c=3;", true);
  EXPECT_TRUE(observer.events.empty());
  EXPECT_EQ(ValueOf(engine, "c"), "3");
  // A long statement is shown by its first 199 characters.
  engine.ParseSource(AnsiString("s='" + std::string(300, 'x') + "';"));
  ASSERT_EQ(observer.events.size(), 3u);
  EXPECT_EQ(observer.events[1].size(), 6 + 199u);
}

TEST(MATHENGINE, ParseSourceFromBuffer) {
  ResourceManager engine;
  RecordingObserver observer;
  engine.debugObserver = &observer;
  TMEM buffer;
  buffer.Assign("a = 1||2; b='x||y';");
  engine.ParseSource(buffer);
  // The buffer's script keeps its "||", which the evaluator reads as an end.
  EXPECT_EQ(ValueOf(engine, "a"), "1");
  EXPECT_EQ(ValueOf(engine, "b"), "'x||y'");
  EXPECT_EQ(observer.events.front(), "debugStart:a=1||2;b='x||y';");
  TMEM empty;
  engine.ParseSource(empty);
  EXPECT_EQ(ValueOf(engine, "a"), "1");
}

TEST(MATHENGINE, DecimalSeparatorIsSetToPoint) {
  DecimalSeparator = ',';
  ResourceManager engine;
  EXPECT_EQ(DecimalSeparator, '.');
  DecimalSeparator = ',';
  engine.ParseSource("x=1.5*2;");
  EXPECT_EQ(DecimalSeparator, '.');
  EXPECT_EQ(ValueOf(engine, "x"), "3");
}

// Names in any language written in UTF-8 are names.
TEST(MATHENGINE, Utf8Names) {
  ResourceManager engine;
  engine.ParseSource("длина=3;площадь(а)={площадь=а*а;};s=площадь(длина);");
  EXPECT_EQ(ValueOf(engine, "s"), "9");
}

}  // namespace
