// Function types: defined from parsed text, written back, stored in their
// pockets of a package file; function libraries and the generated time group.
#include "QolnLib/data/DFuncType.h"

#include <gtest/gtest.h>

#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/StructTXTReader.h"

using namespace ZVAR;

namespace {

// One text feeds most of the tests here, so its order and its faults matter. twice names U two
// times, broken names a parameter that does not exist, and lib lists both broken and missing to
// provoke one failure of each kind. The doubled quote in the unit of P is kept as two characters,
// not read as one.
constexpr const char* kText =
    "PARAMETER{type=DOUBLE;size=8;unit='s';}U;\n"
    "PARAMETER{type=INT32;size=4;unit='it''s';canbeInterpolated=false;}P;\n"
    "PARAMETER{type=FIXFLOAT;size=4;}Q;\n"
    "FUNCTION{info='pressure over time';inputArgs='U';outputArgs='P,Q';growSpeed='1024';isGeneric=true;}PBYU;\n"
    "FUNCTION{inputArgs='U,Q,U';}twice;\n"
    "FUNCTION{info='';}bare;\n"
    "FUNCTION{inputArgs='U,nowhere';}broken;\n"
    "FUNCLIB{items='PBYU,broken,missing,bare';info='a library';}lib;\n";

void Parse(StructTXTReader& reader, const std::string& text) { reader.ParseText(AnsiString(text), true, false, true); }

std::string Names(FOBJLIST<DParameter>& list) { return list.Join(",").str(); }

}  // namespace

TEST(DFuncType, DefineReadsTheFunctionAndItsParameters) {
  StructTXTReader reader;
  Parse(reader, kText);
  DFuncType f;
  ASSERT_TRUE(f.Define(reader, "PBYU"));
  EXPECT_EQ(f.name, "PBYU");
  EXPECT_EQ(f.info, "pressure over time");
  EXPECT_EQ(f.growSpeed, 1024);
  EXPECT_TRUE(f.isGeneric);
  EXPECT_EQ(Names(f.inputs), "U");
  EXPECT_EQ(Names(f.outputs), "P,Q");
  EXPECT_EQ(f.inputNames, "U");
  EXPECT_EQ(f.outputNames, "P,Q");
  EXPECT_EQ(f.outputs.GetItem(1)->type, FIXFLOAT);
  EXPECT_FALSE(f.outputs.GetItem(0)->canbeInterpolated);

  // A name listed twice is one parameter, at the place of its last mention.
  ASSERT_TRUE(f.Define(reader, "twice"));
  EXPECT_EQ(Names(f.inputs), "Q,U");
  // The same f held PBYU until this call, so 1024, the true flag and the outputs P,Q must have
  // been reset by Define itself.
  EXPECT_EQ(f.growSpeed, 0) << "a missing growSpeed is 0";
  EXPECT_FALSE(f.isGeneric);
  EXPECT_EQ(Names(f.outputs), "");
  EXPECT_EQ(f.outputNames, "");

  ASSERT_TRUE(f.Define(reader, "bare"));
  EXPECT_EQ(f.inputs.count + f.outputs.count, 0);
  // The full text is the parameter part, a ";" and the function part. With no parameters the first
  // part is empty, which leaves the leading ";". growSpeed is written even when 0, while isGeneric
  // is left out when false.
  EXPECT_EQ(f.GetFullBodyAsText().str(), ";FUNCTION{info='';inputArgs='';outputArgs='';growSpeed='0';}bare");

  EXPECT_FALSE(f.Define(reader, "broken"));
  // In 'U,nowhere' U is resolved before the lookup of nowhere fails, so a false result does not
  // mean that the object is unchanged.
  EXPECT_EQ(Names(f.inputs), "U") << "the parameters found so far stay";
  EXPECT_FALSE(f.Define(reader, "absent"));
  // An object that is not in the text fails before the name is taken over, so the name from the
  // previous call stays.
  EXPECT_EQ(f.name, "broken");
}

TEST(DFuncType, TooManyArgumentsAreRefused) {
  std::string names;
  for (int i = 0; i < 513; ++i) names += (i ? ",a" : "a") + std::to_string(i);
  StructTXTReader reader;
  Parse(reader, "FUNCTION{inputArgs='" + names + "';}many;");
  DFuncType f;
  EXPECT_FALSE(f.Define(reader, "many"));
}

TEST(DFuncType, TextFormsInOrder) {
  StructTXTReader reader;
  Parse(reader, kText);
  DFuncType f;
  ASSERT_TRUE(f.Define(reader, "PBYU"));
  // Inputs come before outputs, and no ";" follows the last parameter. Each of the two quotes in
  // the unit of P becomes its own \x27, and canbeInterpolated appears only where it is false.
  EXPECT_EQ(f.GetArgBodyAsText().str(),
            "PARAMETER{type=DOUBLE;size=8;unit='s';}U;"
            "PARAMETER{type=INT32;size=4;unit='it\\x27\\x27s';canbeInterpolated=false;}P;"
            "PARAMETER{type=FIXFLOAT;size=4;}Q");
  EXPECT_EQ(f.GetFuncBodyAsText().str(),
            "FUNCTION{info='pressure over time';inputArgs='U';outputArgs='P,Q';growSpeed='1024';isGeneric=true;}PBYU");
  // The text is built from the fields as they stand at the call, not from the parsed source, so
  // these two edits show up in it at once.
  f.isGeneric = false;
  f.info = "it's";
  EXPECT_EQ(f.GetFuncBodyAsText().str(),
            "FUNCTION{info='it\\x27s';inputArgs='U';outputArgs='P,Q';growSpeed='1024';}PBYU");
  EXPECT_EQ(f.GetFullName(), "PBYU.functype");
}

TEST(DFuncType, SavedAndLoadedThroughItsPocket) {
  StructTXTReader reader;
  Parse(reader, kText);
  DFuncType f;
  ASSERT_TRUE(f.Define(reader, "PBYU"));
  f.info = "P's (t)";

  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  ASSERT_TRUE(f.SaveToPacket(pack));
  // The pocket carries the full name of the function, and the definition lies in it as an object
  // called DefBody. The pocket has to be current before DefBody can be found by name.
  ASSERT_TRUE(pack.SetPocket("PBYU.functype"));
  EXPECT_EQ(pack.GetStringValue("DefBody").AsAnsiString(), f.GetFullBodyAsText());
  const ONEOBJECTDESCRIPTOR* d = pack.GetObjectRecByName("DefBody");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->valueType, STRING);
  EXPECT_FALSE(d->IsPacked());
  // Going back to the main pocket makes each load below find the function's pocket by itself.
  pack.SetPocket(nullptr);

  // The plain name and the full name lead to the same pocket. An empty name makes the load fall
  // back on the name already in the object, which is why back.name is set first.
  for (const char* name : {"PBYU", "PBYU.functype", ""}) {
    DFuncType back;
    back.name = "PBYU";
    DFuncValues values;
    // The values live on the stack here, so the load may only drop the pointer and must not delete
    // what it points to.
    back.values = &values;
    ASSERT_TRUE(back.LoadFromPacket(pack, name)) << name;
    EXPECT_EQ(back.name, "PBYU");
    EXPECT_EQ(back.values, nullptr);
    EXPECT_EQ(back.info, "P's (t)");
    EXPECT_EQ(back.growSpeed, 1024);
    EXPECT_TRUE(back.isGeneric);
    EXPECT_EQ(Names(back.inputs), "U");
    EXPECT_EQ(Names(back.outputs), "P,Q");
    EXPECT_EQ(back.outputs.GetItem(0)->unit, "it''s");
    EXPECT_EQ(back.GetFullBodyAsText(), f.GetFullBodyAsText());
  }

  DFuncType other;
  EXPECT_FALSE(other.LoadFromPacket(pack, "twice"));
  // A failed load has already taken over the requested name, unlike Define, which keeps the old
  // one for an absent function.
  EXPECT_EQ(other.name, "twice");
}

TEST(DFuncLib, DefineCollectsTheItemsAndNamesTheFailures) {
  StructTXTReader reader;
  Parse(reader, kText);
  DFuncLib lib;
  // The list starts non-empty to show that failures are appended after a comma and do not replace
  // what is there.
  AnsiString errors = "a";
  ASSERT_TRUE(lib.Define(reader, "lib", &errors));
  EXPECT_EQ(lib.name, "lib");
  EXPECT_EQ(lib.info, "a library");
  EXPECT_EQ(lib.functions.Join(",").str(), "PBYU,bare");
  // broken exists but cannot be defined, so it gets the explanation; missing is not in the text at
  // all and is listed by name alone. Neither makes Define return false.
  EXPECT_EQ(errors.str(), "a,broken - не определена (см.параметры),missing");

  AnsiString none;
  // "*" looks up no library but takes the functions of the whole text, so twice appears although
  // lib does not list it. The info of the earlier library has to be cleared.
  ASSERT_TRUE(lib.Define(reader, "*", &none));
  EXPECT_EQ(lib.name, "GLOBALFUNCLIB");
  EXPECT_TRUE(lib.info.IsEmpty());
  EXPECT_EQ(lib.functions.Join(",").str(), "PBYU,twice,bare");
  EXPECT_EQ(none.str(), "broken - не определена (см.параметры)");

  EXPECT_FALSE(lib.Define(reader, "nolib"));
  // A failed Define still empties the three functions collected before.
  EXPECT_EQ(lib.functions.count, 0);

  StructTXTReader empty;
  Parse(empty, "PARAMETER{type=INT8;}x;");
  ASSERT_TRUE(lib.Define(empty, "*"));
  EXPECT_EQ(lib.name, "GLOBALFUNCLIB");
  EXPECT_EQ(lib.functions.count, 0);
}

TEST(AutoCreateTimeGroupFuncs, GeneratesTheGroupText) {
  StructTXTReader reader;
  Parse(reader,
        "PARAMETER{type=DOUBLE;size=8;}U;PARAMETER{type=INT16;size=2;}pIn;"
        "X{a=1;}pX;PARAMETER{type=INT16;size=2;}pOut;PARAMETER{type=INT16;size=2;}q;");
  // pX is skipped because its type is X and not PARAMETER, and q because the mask does not match
  // it. Both item lists end with a separator, and reading timeFuncLib back below still gives just
  // two functions.
  EXPECT_EQ(AutoCreateTimeGroupText(reader, "p").str(),
            "FUNCTION{info='pIn(t)';inputArgs='U';outputArgs='pIn';growSpeed='1024';} pInBYU;\r\n"
            "FUNCTION{info='pOut(t)';inputArgs='U';outputArgs='pOut';growSpeed='1024';} pOutBYU;\r\n"
            "FUNCLIB{items='pInBYU,pOutBYU,';} timeFuncLib;"
            "VALDORIDATA{items='pInBYU Series_pInBYU;pOutBYU Series_pOutBYU;';} valautoTime_Lib;");
  EXPECT_EQ(AutoCreateTimeGroupText(reader, "zz").str(),
            "FUNCLIB{items='';} timeFuncLib;VALDORIDATA{items='';} valautoTime_Lib;");

  // The mask only has to fit the start of a name: "p?" takes pIn and pOut although both are longer
  // than two characters.
  ASSERT_TRUE(AutoCreateTimeGroupFuncs(reader, "p?"));
  // The five parsed objects stay, and two functions, the function library and the VALDORIDATA
  // object join them: 5 + 2 + 1 + 1 = 9.
  EXPECT_EQ(reader.children.count, 9);
  DFuncLib lib;
  AnsiString errors;
  ASSERT_TRUE(lib.Define(reader, "timeFuncLib", &errors));
  EXPECT_EQ(lib.functions.Join(",").str(), "pInBYU,pOutBYU");
  DFuncType* f = lib.functions.GetItem(1);
  EXPECT_EQ(f->info, "pOut(t)");
  EXPECT_EQ(f->growSpeed, 1024);
  EXPECT_EQ(f->inputNames, "U");
  EXPECT_EQ(f->outputNames, "pOut");
  ASSERT_NE(reader.FindObjectStruct("valautoTime_Lib"), nullptr);
  EXPECT_EQ(reader.FindObjectStruct("valautoTime_Lib")->holder.GetValue("items"),
            "pInBYU Series_pInBYU;pOutBYU Series_pOutBYU;");

  // An empty mask takes every parameter.
  StructTXTReader all;
  Parse(all, "PARAMETER{size=1;}a;PARAMETER{size=1;}b;");
  EXPECT_NE(AutoCreateTimeGroupText(all, "").str().find("items='aBYU,bBYU,'"), std::string::npos);
}
