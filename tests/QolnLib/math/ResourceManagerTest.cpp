// The resource manager with the test plug-ins built beside this program:
// math_plugin_a offers triple(x) and origin() giving 'a', math_plugin_b
// quadruple(x) and origin() giving 'b', math_plugin_noentry lacks the entry
// point that makes functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/math/ResourceManager.h"
#include "platform/ui/UiService.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

std::string PluginFile(const char* kind) { return std::string(MATH_PLUGIN_DIR) + "/math_plugin_" + kind + ".so"; }

// A copy of a test plug-in under another name in folder.
void CopyPlugin(const char* kind, const std::string& to) {
  fs::copy_file(PluginFile(kind), to, fs::copy_options::overwrite_existing);
}

// The value's text form after "r=<formula>;" on a fresh engine.
std::string Eval(const char* formula) {
  ResourceManager engine;
  engine.ParseSource(AnsiString(std::string("r=") + formula + ";"));
  AnsiString text;
  engine.GetTextValueByName("r", text);
  return text.str();
}

bool Registered(const char* name) { return GlobalFunctionLibrary.Find(name) != nullptr; }

class CurrentFolderGuard {
public:
  explicit CurrentFolderGuard(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~CurrentFolderGuard() { fs::current_path(old_); }

private:
  fs::path old_;
};

TEST(ResourceManager, ProjectWithTwoLibrariesAndTwoSheets) {
  TempFolder dir;
  CopyPlugin("a", dir / "liba.so");
  CopyPlugin("b", dir / "libb.so");
  dir.Write("one.MATH_SRC", "x=triple(2);y=origin();");
  OneSheet two;
  two.Set("keep=x;z=quadruple(3)+triple(1);");
  ASSERT_EQ(two.SaveSheet(AnsiString(dir / "two.src")), 1);
  const std::string project =
      "name='Demo'; remark='a demo'; ver=2; author='me'; face='main.MATH_SRC';\n"
      "dll_lib_0='liba.dll'; dll_lib_3='libb.so';\n"
      "math_lib_0='" + (dir / "one.MATH_SRC") + "'; math_lib_5='" + (dir / "two.src") + "';\n";
  dir.Write("demo.prj", project);

  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  ResourceManager engine;
  ASSERT_EQ(engine.LoadProject(AnsiString(dir / "demo.prj")), 1);
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(engine.projectName, "'Demo'");
  EXPECT_EQ(engine.remark, "'a demo'");
  EXPECT_EQ(engine.version, "2");
  EXPECT_EQ(engine.author, "'me'");
  EXPECT_EQ(engine.face, "main.MATH_SRC");
  EXPECT_EQ(engine.projectPath, AnsiString(dir / "demo.prj"));
  EXPECT_STREQ(engine.GetPrjInitials(), project.c_str());
  EXPECT_EQ(engine.libraryCount, 2);
  EXPECT_EQ(engine.sheetCount, 2);
  EXPECT_STREQ(engine.GetSheetByNum(0), "x=triple(2);y=origin();");
  EXPECT_STREQ(engine.GetSheetByNum(1), "keep=x;z=quadruple(3)+triple(1);");
  EXPECT_EQ(engine.GetSheetByNum(2), nullptr);
  // The project's own script left nothing in the engine.
  AnsiString name, value;
  EXPECT_FALSE(engine.GetVarNameAndValueByNum(0, name, value));

  // The later library's origin replaced the earlier one's.
  engine.CalcSheet(AnsiString(dir / "one.MATH_SRC"));
  AnsiString text;
  EXPECT_EQ(engine.GetTextValueByName("x", text), 0);
  EXPECT_EQ(text, "6");
  engine.GetTextValueByName("y", text);
  EXPECT_EQ(text, "'b'");
  // Each sheet runs on an empty engine.
  engine.CalcSheet(AnsiString(dir / "two.src"));
  engine.GetTextValueByName("z", text);
  EXPECT_EQ(text, "15");
  engine.GetTextValueByName("keep", text);
  EXPECT_EQ(text, "'#Unknown identifier: x...'");
  // Every engine finds the libraries' functions.
  EXPECT_EQ(Eval("triple(quadruple(1))"), "12");

  // Names are compared exactly.
  EXPECT_EQ(engine.GetSheetByName(AnsiString(dir / "ONE.MATH_SRC")), nullptr);
  engine.UnloadSheets();
  EXPECT_EQ(engine.sheetCount, 0);
  EXPECT_EQ(engine.GetSheetByName(AnsiString(dir / "one.MATH_SRC")), nullptr);
  engine.ParseSource("w=1;");
  engine.CalcSheet(AnsiString(dir / "one.MATH_SRC"));
  EXPECT_GE(engine.GetTextValueByName("w", text), 0);
  EXPECT_EQ(engine.GetTextValueByName("x", text), -1);

  engine.UnloadProject();
  EXPECT_EQ(engine.libraryCount, 0);
  EXPECT_FALSE(Registered("triple"));
  EXPECT_FALSE(Registered("origin"));
  EXPECT_EQ(engine.GetPrjInitials(), nullptr);
  EXPECT_TRUE(engine.projectName.IsEmpty());
  EXPECT_TRUE(engine.face.IsEmpty());
  EXPECT_TRUE(engine.projectPath.IsEmpty());
}

TEST(ResourceManager, FailedLibraryOrSheetGivesABoxAndTheLoadGoesOn) {
  TempFolder dir;
  CopyPlugin("a", dir / "liba.so");
  dir.Write("p.prj", "dll_lib_0='nothere.dll';dll_lib_1='liba.so';math_lib_0='nosheet.MATH_SRC';");
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  ResourceManager engine;
  const AnsiString path(dir / "p.prj");
  EXPECT_EQ(engine.LoadProject(path), 1);
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Caption, "Стоп");
  EXPECT_EQ(boxes[0].Text, "Ошибка загрузки библиотеки : nothere.dll для модуля " + path);
  EXPECT_EQ(boxes[1].Text, "Ошибка загрузки библиотеки : nosheet.MATH_SRC для модуля " + path);
  EXPECT_EQ(engine.libraryCount, 1);
  EXPECT_EQ(Eval("triple(5)"), "15");
  EXPECT_FALSE(fs::exists("nosheet.MATH_SRC"));
}

// Two libraries offering origin(), loaded by two managers and unloaded in
// either order, or by one manager in either load order: nothing throws, the
// function still registered works, and no object outlives its library.
TEST(ResourceManager, SameNameInTwoLibrariesUnloadsInEitherOrder) {
  for (const bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "first unloaded first" : "second unloaded first");
    auto first = std::make_unique<ResourceManager>();
    auto second = std::make_unique<ResourceManager>();
    ASSERT_TRUE(first->LoadDllLibrary(AnsiString(PluginFile("a"))));
    ASSERT_TRUE(second->LoadDllLibrary(AnsiString(PluginFile("b"))));
    EXPECT_EQ(Eval("origin()"), "'b'");
    if (firstGoesFirst) {
      EXPECT_NO_THROW(first->UnloadDlls());
      EXPECT_FALSE(Registered("triple"));
      EXPECT_EQ(Eval("origin()+quadruple(1)"), "'b'");
      EXPECT_EQ(Eval("quadruple(2)"), "8");
      EXPECT_NO_THROW(second.reset());
    } else {
      EXPECT_NO_THROW(second->UnloadDlls());
      EXPECT_FALSE(Registered("origin"));
      EXPECT_EQ(Eval("triple(2)"), "6");
      EXPECT_NO_THROW(first.reset());
    }
    EXPECT_FALSE(Registered("triple"));
    EXPECT_FALSE(Registered("quadruple"));
    EXPECT_FALSE(Registered("origin"));
  }
  for (const bool aFirst : {true, false}) {
    ResourceManager engine;
    ASSERT_TRUE(engine.LoadDllLibrary(AnsiString(PluginFile(aFirst ? "a" : "b"))));
    ASSERT_TRUE(engine.LoadDllLibrary(AnsiString(PluginFile(aFirst ? "b" : "a"))));
    EXPECT_EQ(Eval("origin()"), aFirst ? "'b'" : "'a'");
    EXPECT_NO_THROW(engine.UnloadDlls());
    EXPECT_FALSE(Registered("origin"));
    EXPECT_FALSE(Registered("triple"));
  }
}

// One file loaded by two managers: each load registers its own objects, and
// unloading one leaves the other's in place.
TEST(ResourceManager, OneLibraryTwoManagers) {
  ResourceManager first;
  ASSERT_TRUE(first.LoadDllLibrary(AnsiString(PluginFile("a"))));
  {
    ResourceManager second;
    ASSERT_TRUE(second.LoadDllLibrary(AnsiString(PluginFile("a"))));
  }
  EXPECT_FALSE(Registered("triple"));  // the second load's triple replaced the first's
  ASSERT_TRUE(first.LoadDllLibrary(AnsiString(PluginFile("a"))));
  ResourceManager third;
  ASSERT_TRUE(third.LoadDllLibrary(AnsiString(PluginFile("b"))));
  first.UnloadDlls();
  EXPECT_EQ(Eval("quadruple(1)"), "4");
}

// A function object that unloads its engine's libraries from inside a call.
class UnloadLibraries : public SMathFunction {
public:
  bool Calc(VARCONTAINER& result, ResourceManager* engine) override {
    engine->UnloadDlls();
    result.SetNumber(2);
    return true;
  }
};

// A library unloaded while a formula is calling one of its functions: the
// call completes with the function it found, and the function is gone after.
TEST(ResourceManager, LibraryUnloadedDuringACallOfItsFunction) {
  ResourceManager engine;
  ASSERT_TRUE(engine.LoadDllLibrary(AnsiString(PluginFile("a"))));
  RegisterFunction<UnloadLibraries>(engine.functions, "unload", 0);
  engine.ParseSource("r=triple(unload());");
  AnsiString text;
  engine.GetTextValueByName("r", text);
  EXPECT_EQ(text, "6");
  EXPECT_EQ(engine.libraryCount, 0);
  EXPECT_FALSE(Registered("triple"));
}

TEST(ResourceManager, LibraryNamesResolveOnlyInTrustedFolders) {
  TempFolder project, program, current;
  CopyPlugin("a", project / "inproject.so");
  CopyPlugin("b", program / "inprogram.so");
  CopyPlugin("a", current / "incurrent.so");
  CopyPlugin("a", project / "both.so");
  CopyPlugin("b", program / "both.so");
  std::filesystem::create_directories(project / "sub");
  CopyPlugin("b", project / "sub/nested.so");
  project.Write("notalib.so", "not a shared object");
  EnvScope root("ORVANTA_ROOT", program.path().c_str());
  CurrentFolderGuard cwd(current.path());

  struct Case {
    std::string name;
    bool loads;
    const char* origin;  // what origin() gives once loaded
  };
  const Case cases[] = {
      {"inproject.so", true, "'a'"},
      {"inproject.dll", true, "'a'"},
      {"INPROJECT.so", false, ""},       // the file system is case-sensitive
      {"inprogram.so", true, "'b'"},     // the program's folder comes second
      {"both.so", true, "'a'"},          // the project's folder comes first
      {"sub/nested.so", true, "'b'"},
      {"incurrent.so", false, ""},       // never the current folder
      {"./incurrent.so", false, ""},
      {"libm.so.6", false, ""},          // never the system's search path
      {PluginFile("b"), true, "'b'"},    // an absolute name as written
      {PluginFile("noentry"), false, ""},
      {project / "notalib.so", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceManager engine;
    engine.projectPath = AnsiString(project / "p.prj");
    EXPECT_EQ(engine.LoadDllLibrary(AnsiString(c.name)), c.loads);
    EXPECT_EQ(engine.libraryCount, c.loads ? 1 : 0);
    if (c.loads) {
      EXPECT_EQ(Eval("origin()"), c.origin);
    }
  }
  // Without a project only the program's folder is looked in.
  ResourceManager bare;
  EXPECT_FALSE(bare.LoadDllLibrary("inproject.so"));
  EXPECT_TRUE(bare.LoadDllLibrary("inprogram.so"));
}

TEST(ResourceManager, TablesAreBounded) {
  ResourceManager engine;
  for (int i = 0; i < ResourceManager::kMaxLibraries; ++i)
    ASSERT_TRUE(engine.LoadDllLibrary(AnsiString(PluginFile("a")))) << i;
  // A full table is a failure, and loads nothing.
  EXPECT_FALSE(engine.LoadDllLibrary(AnsiString(PluginFile("b"))));
  EXPECT_EQ(engine.libraryCount, ResourceManager::kMaxLibraries);
  EXPECT_FALSE(Registered("quadruple"));
  EXPECT_EQ(Eval("triple(1)"), "3");
  engine.UnloadDlls();
  EXPECT_FALSE(Registered("triple"));

  TempFolder dir;
  dir.Write("s.MATH_SRC", "a=1;");
  const AnsiString sheet(dir / "s.MATH_SRC");
  for (int i = 0; i < ResourceManager::kMaxSheets; ++i) ASSERT_EQ(engine.LoadSheet(sheet), 1) << i;
  EXPECT_EQ(engine.LoadSheet(sheet), 0);
  EXPECT_EQ(engine.sheetCount, ResourceManager::kMaxSheets);
  EXPECT_STREQ(engine.GetSheetByNum(99), "a=1;");
  EXPECT_EQ(engine.GetSheetByNum(100), nullptr);
  EXPECT_EQ(engine.GetSheetByNum(-1), nullptr);
  EXPECT_EQ(engine.LoadSheet(AnsiString(dir / "none.src")), 0);
}

TEST(ResourceManager, MissingOrEmptyProject) {
  TempFolder dir;
  dir.Write("good.prj", "name='Good';dll_lib_0='" + PluginFile("a") + "';");
  dir.Write("empty.prj", "");
  ResourceManager engine;
  ASSERT_EQ(engine.LoadProject(AnsiString(dir / "good.prj")), 1);
  ASSERT_TRUE(Registered("triple"));
  for (const char* name : {"missing.prj", "empty.prj"}) {
    SCOPED_TRACE(name);
    // The previous project goes even so, and nothing is created.
    EXPECT_EQ(engine.LoadProject(AnsiString(dir / name)), 0);
    EXPECT_FALSE(Registered("triple"));
    EXPECT_EQ(engine.libraryCount, 0);
    ASSERT_NE(engine.GetPrjInitials(), nullptr);
    EXPECT_STREQ(engine.GetPrjInitials(), "");
    EXPECT_TRUE(engine.projectName.IsEmpty());
    EXPECT_TRUE(engine.projectPath.IsEmpty());
  }
  EXPECT_FALSE(fs::exists(dir / "missing.prj"));
}

TEST(ResourceManager, FunctionObjectsGetTheirEngine) {
  // A function object called by this engine's formulas is handed the engine.
  class Probe : public SMathFunction {
  public:
    ResourceManager* seen = nullptr;
    bool Calc(VARCONTAINER& result, ResourceManager* engine) override {
      seen = engine;
      result.SetNumber(1);
      return true;
    }
  };
  ResourceManager engine;
  auto probe = std::make_unique<Probe>();
  Probe* raw = probe.get();
  probe->SetName("probe");
  engine.functions.Register(std::move(probe));
  engine.ParseSource("v=probe();");
  EXPECT_EQ(raw->seen, &engine);
}

}  // namespace
