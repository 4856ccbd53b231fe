// Formulas over cells: values and "#" errors, the cells' variables, the
// four sheet functions, values computed by cell objects, and a sheet engine
// cut off from everything program-wide.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/SFastMathParser.h"
#include "QolnLib/math/VARCONTAINER.h"
#include "platform/rtl/Exceptions.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

std::string Value(vCellEngine& s, int col, int row) { return std::string(s.GetValue(col, row).View()); }

std::string Evaluate(vCellEngine& s, const char* formula) {
  s.SetCellText(9, 9, zvar(formula));
  return Value(s, 9, 9);
}

TEST(Formula, ValuesAndErrors) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  struct Case {
    const char* formula;
    const char* shown;
  };
  const Case cases[] = {
      {"=2+3", "5"},
      {"=", "="},
      {"=7/2", "3.5"},
      {"='text'", "'text'"},
      {"=2+", "##Unknown identifier: 2+..."},
      {"=(2+3", "##Missed )."},
      {"=nosuch+1", "##Unknown identifier: nosuch+1..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(s, c.formula), c.shown) << c.formula;
}

// An observer of the sheet's engine that fails at one of its events.
class FailingObserver : public MathDebugObserver {
public:
  explicit FailingObserver(const char* failAt) : failAt_(failAt) {}
  void DebugEvent(const AnsiString& kind, const AnsiString&) override {
    if (kind == failAt_) throw Exception(AnsiString("stopped at ") + kind);
  }

private:
  AnsiString failAt_;
};

TEST(Formula, AnEngineThatFailsShowsItsMessageAsTheValue) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  struct Case {
    const char* failAt;
    const char* formula;
    const char* shown;
  };
  const Case cases[] = {
      {"debugStart", "=2+3", "#stopped at debugStart"},
      {"debug", "=2+3", "#stopped at debug"},
      {"debugEnd", "=4*5", "#stopped at debugEnd"},
      // Failures the engine keeps among its errors, not thrown: the cell's
      // variable was never made, so the first error is shown.
      {"none", "==1;if(1)x", "#Error in syntax of if operator : if=(1)x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    s.CreateParser();  // no variable left from the case before
    FailingObserver failing(c.failAt);
    s.Parser->debugObserver = &failing;
    EXPECT_EQ(Evaluate(s, c.formula), c.shown);
    s.Parser->debugObserver = nullptr;
  }
  // The engine works on afterwards.
  EXPECT_EQ(Evaluate(s, "=6*7"), "42");
}

TEST(Formula, CellVariablesHoldTheirLastValues) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetCellText(0, 0, zvar("=21"));
  s.SetCellText(1, 0, zvar("=x0y0*2"));
  s.SetCellText(3, 12 - 3, zvar("=x1y0+1"));
  EXPECT_EQ(Value(s, 1, 0).substr(0, 2), "##");  // (0, 0) was never evaluated
  EXPECT_EQ(Value(s, 0, 0), "21");
  EXPECT_EQ(Value(s, 1, 0), "42");
  EXPECT_EQ(Value(s, 3, 9), "43");
  // A fresh engine forgets every variable.
  s.DeleteParser();
  EXPECT_EQ(Value(s, 1, 0), "=x0y0*2");
  s.CreateParser();
  EXPECT_EQ(Value(s, 1, 0).substr(0, 2), "##");
}

TEST(Formula, SheetFunctionsMeasureSheetsAndObjects) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  vCellEngine& other = t.AddSheet("Other");
  other.SetGridSize(4, 25);
  t.book.CheckBookProp(false);  // the current sheet learns its book
  s.Book = &t.book;
  vRect<int> inside(2, 1, 4, 3), beyond(8, 8, 14, 20);
  s.CreateExtDrawRange(inside, zvar("box"));
  s.CreateExtDrawRange(beyond, zvar("wide"));
  struct Case {
    const char* formula;
    const char* shown;
  };
  const Case cases[] = {
      {"=RowCount('')", "10"},         {"=ColCount('')", "10"},
      {"=RowCount('Other')", "25"},    {"=ColCount('Other')", "4"},
      {"=RowCount('Nowhere')", "0"},   {"=HSizeOf('','box')", "3"},
      {"=VSizeOf('','box')", "3"},     {"=HSizeOf('','wide')", "2"},
      {"=VSizeOf('S','wide')", "2"},   {"=HSizeOf('','none')", "0"},
      {"=HSizeOf('Nowhere','box')", "0"}, {"=RowCount('')*2+1", "21"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(s, c.formula), c.shown) << c.formula;
  // Outside a book only this sheet is known; other names give 0.
  s.Book = nullptr;
  EXPECT_EQ(Evaluate(s, "=RowCount('Other')"), "0");
  EXPECT_EQ(Evaluate(s, "=ColCount('')"), "10");
}

TEST(Formula, ACellUnderAnObjectShowsWhatTheObjectComputes) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.FixedRows = 1;
  s.SetCellText(0, 4, zvar("stored"));
  s.SetLeftNumerate(true, 100);
  int owner = 0;
  EXPECT_EQ(std::string(s.GetValue(0, 4, &owner).View()), "104");
  EXPECT_EQ(owner, 0);
  owner = -2;  // the caller knows no object is to be asked
  EXPECT_EQ(std::string(s.GetValue(0, 4, &owner).View()), "stored");
  s.RawValues = true;
  EXPECT_EQ(Value(s, 0, 4), "stored");
}

TEST(Formula, NoFormulaReachesLibrariesFilesOrProgramWideNames) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "grid-formula-probe.txt";
  std::filesystem::remove(file);
  const std::string quoted = "'" + file.string() + "'";
  for (const std::string& formula : std::initializer_list<std::string>
       {"=LoadDllLibrary(" + quoted + ")", "=LoadSheet(" + quoted + ")", "=LoadProject(" + quoted + ")",
        std::string("=DLLLibGetNumFunctionsContains()"), "=SaveSheet(" + quoted + ")"}) {
    EXPECT_EQ(Evaluate(s, formula.c_str()).substr(0, 2), "##") << formula;
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(s.Parser->libraryCount, 0);
  // A program-wide variable is not seen.
  auto shared = std::make_unique<VARCONTAINER>();
  shared->SetName("programWide");
  shared->SetNumber(5);
  const int slot = globalVarsLibrary.Add(std::move(shared));
  EXPECT_EQ(Evaluate(s, "=programWide+1").substr(0, 2), "##");
  globalVarsLibrary.DeleteByName("programWide");
  EXPECT_GE(slot, 0);
}

}  // namespace
