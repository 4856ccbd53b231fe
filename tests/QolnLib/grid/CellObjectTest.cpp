// Cell objects: defaults and their configuration text, parsing of the
// configuration values, package keys written and read back, the copy, the
// clipped rectangle, the computed text, the order of a sort and the
// registry of kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellButtonObject.h"
#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/grid/vCellSheetSelectObject.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

// Checks what the cell object kinds share: defaults, configuration text, package keys, copying,
// clipping, computed text, sorting and the registry. The configuration text is the centre of it:
// GetConfigText writes it, ConfigureFrom reads single statements of it, and SaveTo stores it under
// the key cfgSet for LoadFrom. The registry is one list for the whole program and outlives each
// test, so its tests depend on registering twice being harmless, and the last one has to leave the
// list filled and started as it found it.
constexpr const char* kDefaultConfig =
    "sortStyle=0;rect.left=0;rect.top=0;rect.right=0;rect.bottom=0;likeButton=false;ownerDraw=false;"
    "ownerCalc=false;preDraw=true;postDraw=true;mouseActive=false;allowDblClick=true;allowInplaceEdit=false;"
    "autoGrowSize=false;skipPopupMenu=true;minimizeW=false;minimizeH=false;formatStyle=0;";

TEST(CellObject, ANewObjectHasTheDefaultsAndTheirConfigurationText) {
  vCellObject o;
  EXPECT_EQ(o.rect, vRect<int>(0, 0, 0, 0));
  EXPECT_TRUE(o.preDraw && o.postDraw && o.allowDblClick && o.skipPopupMenu);
  EXPECT_FALSE(o.likeButton || o.ownerDraw || o.ownerCalc || o.mouseActive || o.allowInplaceEdit ||
               o.autoGrowSize || o.minimizeW || o.minimizeH);
  // -1 stands for no parent, since 0 would be a usable index.
  EXPECT_EQ(o.ParentIndex, -1);
  EXPECT_EQ(std::string(o.TypeName.View()), "vCellObject");
  EXPECT_TRUE(o.oFrmt.IsEmpty() && o.exprsn.IsEmpty() && o.hntTxt.IsEmpty());
  // Compares the whole text, so a change in the order of the keys, in their spelling or in a
  // default shows here.
  EXPECT_EQ(std::string(o.GetConfigText().c_str()), kDefaultConfig);
}

TEST(CellObject, ConfigurationValuesAreParsedAsTheKeysSay) {
  struct Case {
    const char* statements;
    const char* field;
    int value;
  };
  // Only "True" and "true" are true; any other spelling, "1" included, reads as false. The two
  // styles are kept in one signed byte: 300 is 256 + 44 and becomes 44, and 257 becomes 1. Numbers
  // may be hexadecimal with 0x or $, fractions are cut, and text that is no number gives 0.
  const Case cases[] = {
      {"ownerDraw=True;", "ownerDraw", 1},
      {"ownerDraw=true;", "ownerDraw", 1},
      {"ownerDraw=1;", "ownerDraw", 0},
      {"ownerDraw=TRUE;", "ownerDraw", 0},
      {"sortStyle=300;", "sortStyle", 44},
      {"sortStyle=-1;", "sortStyle", -1},
      {"rect.left=0x10;", "rect.left", 16},
      {"rect.left=$1F;", "rect.left", 31},
      {"rect.left=7.9;", "rect.left", 7},
      {"rect.left=abc;", "rect.left", 0},
      {"formatStyle=257;", "formatStyle", 1},
  };
  for (const Case& c : cases) {
    vCellObject o;
    // Starts away from the default, so that a value read as false can be told from one that was
    // never read.
    o.ownerDraw = true;  // a value not given stays; one given is read as it is
    o.rect.left = 99;
    OBJEQU_HOLDER holder;
    holder.AddBreaked(c.statements);
    o.ConfigureFrom(holder, false);
    const std::string f = c.field;
    // The fields have different types, bool and one-byte numbers among them; the conditional turns
    // them all into int, so the styles compare as numbers and not as characters.
    const int got = f == "ownerDraw" ? o.ownerDraw : f == "sortStyle" ? o.sortStyle
                                                   : f == "formatStyle" ? o.formatStyle
                                                                        : o.rect.left;
    EXPECT_EQ(got, c.value) << c.statements;
    // Nothing else changed.
    if (f != "ownerDraw") {
      EXPECT_TRUE(o.ownerDraw) << c.statements;
    }
    if (f != "rect.left") {
      EXPECT_EQ(o.rect.left, 99) << c.statements;
    }
    // No case names preDraw, so it must keep its default of true.
    EXPECT_TRUE(o.preDraw) << c.statements;
  }
}

TEST(CellObject, SavedIntoAPackageAndReadBack) {
  FPACK pack(true);
  vCellObject o;
  o.name = "Obj";
  o.rect = vRect<int>(1, 2, 3, 4);
  o.sortStyle = 2;
  o.likeButton = o.ownerCalc = o.allowInplaceEdit = o.minimizeH = true;
  o.preDraw = false;
  o.formatStyle = -3;
  o.oFrmt = "%d";
  o.exprsn = "x1y1*2";
  o.hntTxt = "Подсказка";
  o.vlsLst = "a;b";
  o.vldLst = "";
  // These run-time values are set away from their defaults so that the checks after loading can
  // show they were left out of the package.
  o.StateFlags = vCellObject::kPressed | vCellObject::kHover;
  o.MeasuredWidth = 40;
  o.ParentIndex = 3;
  ASSERT_TRUE(o.SaveTo(pack, "Sheet", false));

  // The package keys under the stem "Sheet.Obj".
  EXPECT_EQ(std::string(pack.GetStringValue("Sheet.Obj.name").View()), "Obj");
  EXPECT_EQ(std::string(pack.GetStringValue("Sheet.Obj.type").View()), "vCellObject");
  EXPECT_EQ(std::string(pack.GetStringValue("Sheet.Obj.exprsn").View()), "x1y1*2");
  ASSERT_NE(pack.GetObjectRecByName("Sheet.Obj.vldLst"), nullptr);  // an empty text is still stored
  const ONEOBJECTDESCRIPTOR* cfg = pack.GetObjectRecByName("Sheet.Obj.cfgSet");
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(cfg->valueType, ZVAR::STRING);
  // The stored size counts the closing zero byte, which makes the body usable as a C string below
  // without adding one.
  std::vector<char> body(size_t(cfg->unpackedSize));
  ASSERT_TRUE(pack.GetObjectA("Sheet.Obj.cfgSet", body.data(), int64_t(body.size())));
  EXPECT_EQ(body.back(), '\0');
  // The literal has 62 characters, so the first 60 end with "rect.bottom=". The bottom value
  // itself is covered by the comparison of the rectangles after loading.
  EXPECT_EQ(std::string(body.data()).substr(0, 60),
            std::string("sortStyle=2;rect.left=1;rect.top=2;rect.right=3;rect.bottom=4;").substr(0, 60));

  vCellObject back;
  // The name is the only thing set by hand, because the keys are looked up under "Sheet." and this
  // name.
  back.name = "Obj";
  ASSERT_TRUE(back.LoadFrom(pack, "Sheet", false));
  EXPECT_EQ(back.name, AnsiString("Obj"));
  EXPECT_EQ(back.rect, o.rect);
  EXPECT_EQ(back.sortStyle, 2);
  EXPECT_TRUE(back.likeButton && back.ownerCalc && back.allowInplaceEdit && back.minimizeH);
  EXPECT_FALSE(back.preDraw);
  EXPECT_EQ(back.formatStyle, -3);
  // Covers every key of the configuration at once, also the flags not checked singly above.
  EXPECT_EQ(back.GetConfigText(), o.GetConfigText());
  // Pairs each loaded text with its source. vldLst was saved empty and must come back empty.
  for (auto [a, b] : {std::pair{&back.oFrmt, &o.oFrmt}, {&back.exprsn, &o.exprsn}, {&back.hntTxt, &o.hntTxt},
                      {&back.vlsLst, &o.vlsLst}, {&back.vldLst, &o.vldLst}})
    EXPECT_EQ(std::string(a->View()), std::string(b->View()));
  // What the mouse and the sheet set is not stored.
  EXPECT_EQ(back.StateFlags, 0);
  EXPECT_EQ(back.MeasuredWidth, 0);
  EXPECT_EQ(back.ParentIndex, -1);
  EXPECT_EQ(back.Engine, nullptr);

  // A name without stored keys loads no name and keeps its configuration.
  vCellObject missing;
  missing.name = "Nobody";
  // The default is false, so a load that reset the configuration would be noticed.
  missing.ownerDraw = true;
  missing.LoadFrom(pack, "Sheet", false);
  EXPECT_TRUE(missing.name.IsEmpty());
  EXPECT_TRUE(missing.ownerDraw);
}

TEST(CellObject, TheCopyKeepsTheSettingsButNotTheName) {
  vCellButtonObject b;
  b.name = "B";
  b.rect = vRect<int>(2, 2, 2, 2);
  b.kind = cbkVSort;
  b.srtOrdr = 2;
  b.imgName = "TVGLEFT1";
  // Copying and storing treat run-time values differently: the state flags and the parent index go
  // into a copy but not into a package, while the measured size goes into neither.
  b.StateFlags = vCellObject::kHover;
  b.MeasuredHeight = 9;
  b.ParentIndex = 4;
  std::unique_ptr<vCellObject> copy(b.GetObjectA());
  // The copy is made through a base pointer; the checked cast shows that it has the kind of its
  // source and was not cut down to a plain vCellObject.
  auto* c = dynamic_cast<vCellButtonObject*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->name.IsEmpty());
  EXPECT_EQ(c->rect, b.rect);
  EXPECT_EQ(c->kind, cbkVSort);
  EXPECT_EQ(c->srtOrdr, 2);
  EXPECT_EQ(c->imgName, AnsiString("TVGLEFT1"));
  EXPECT_EQ(c->StateFlags, vCellObject::kHover);
  EXPECT_EQ(c->ParentIndex, 4);
  EXPECT_EQ(c->MeasuredHeight, 0);
  // A parameter array copies its parameter but not its colour and path.
  vCellCrArrayObject a;
  a.aParams.type = ZVAR::INT32;
  a.aParams.unit = "m";
  a.color = 0x123456;
  a.path = "p";
  std::unique_ptr<vCellObject> ac(a.GetObjectA());
  auto* arr = dynamic_cast<vCellCrArrayObject*>(ac.get());
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->aParams.type, ZVAR::INT32);
  EXPECT_EQ(arr->aParams.unit, AnsiString("m"));
  // The copy has the default colour instead of the 0x123456 set above.
  EXPECT_EQ(arr->color, TColor(0xFFFF));
  EXPECT_TRUE(arr->path.IsEmpty());
}

TEST(CellObject, TheRectangleClippedToTheSheet) {
  TestBook t;
  vCellEngine& s = t.AddSheet("V");
  vCellObject o;
  o.Engine = &s;
  struct Case {
    vRect<int> rect;
    vRect<int> visible;
  };
  // The object's right and bottom are inclusive, but those of the result lie one past the end: the
  // single cell (1, 1) gives {1, 1, 2, 2}. On this sheet of ten by ten, 50 and 60 are therefore
  // cut to 10 and not to 9. A rectangle starting at column or row 10 has nothing visible and gives
  // all zeros.
  const Case cases[] = {
      {{2, 3, 50, 60}, {2, 3, 10, 10}},
      {{10, 0, 12, 4}, {0, 0, 0, 0}},
      {{0, 10, 1, 12}, {0, 0, 0, 0}},
      {{1, 1, 1, 1}, {1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    o.rect = c.rect;
    EXPECT_EQ(o.GetVisRectC(), c.visible);
  }
}

TEST(CellObject, TheComputedTextGoesThroughTheFormulaEngineUnlessOnlyAFormatIsSet) {
  TestBook t;
  vCellEngine& s = t.AddSheet("F");
  s.SetCellText(1, 1, zvar("=2+3"));
  vCellObject o;
  o.Engine = &s;
  // Without format and expression the cell's own formula is worked out: 2 + 3 is 5.
  EXPECT_EQ(std::string(o.CalcValue(1, 1).View()), "5");
  o.oFrmt = "%d";
  // A format alone switches the calculation off, and the cell's text comes back as it was typed.
  EXPECT_EQ(std::string(o.CalcValue(1, 1).View()), "=2+3");
  // With an expression set, the format no longer holds the calculation back.
  o.exprsn = "x";
  EXPECT_EQ(std::string(o.CalcValue(1, 1).View()), "5");
}

TEST(CellObject, SortingKeepsTheOrderOfEachStyle) {
  struct Item {
    const char* name;
    int style;
    vRect<int> rect;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;
    const char* order;
  };
  // Style 0 puts enclosed objects first, 1 goes by top, 2 by left, 3 by name, and 4 leaves the
  // list alone. Ties keep the order in which they were added. In the name case the first byte of
  // "я" is 0xD1; compared as signed it would be -47 and come before "a", which is 97.
  const Case cases[] = {
      {"an enclosed object moves before its encloser", {{"Outer", 0, {0, 0, 5, 5}}, {"Inner", 0, {1, 1, 2, 2}}},
       "Inner Outer "},
      {"equal rectangles keep their order", {{"A", 0, {1, 1, 2, 2}}, {"B", 0, {1, 1, 2, 2}}}, "A B "},
      {"by top, equal tops kept", {{"C", 1, {0, 5, 0, 5}}, {"A", 1, {0, 2, 0, 2}}, {"B", 1, {9, 2, 9, 2}}}, "A B C "},
      {"by left", {{"C", 2, {7, 0, 7, 0}}, {"A", 2, {1, 9, 1, 9}}}, "A C "},
      {"by name, bytes unsigned", {{"я", 3, {}}, {"b", 3, {}}, {"a", 3, {}}}, "a b я "},
      {"another style never moves", {{"Z", 4, {9, 9, 9, 9}}, {"A", 4, {0, 0, 0, 0}}}, "Z A "},
  };
  for (const Case& c : cases) {
    FOBJLIST<vCellObject> list;
    for (const Item& i : c.items) {
      auto* o = new vCellObject;
      o->name = i.name;
      o->sortStyle = int8_t(i.style);
      o->rect = i.rect;
      list.Add(o);
    }
    SortCellObjects(list);
    std::string order;
    // Follows the links from the first node, so it sees the order of the list itself. Each name
    // gets a blank after it, which is why the expected strings end with one.
    for (auto* n = list.first; n; n = n->next) order += std::string(n->item->name.c_str()) + " ";
    EXPECT_EQ(order, c.order) << c.what;
  }
}

TEST(CellObjectTypes, TheRegistryHoldsTheSixKindsInOrderAndMakesThemByName) {
  // Called twice on purpose: the second call must add nothing, or the names below would appear
  // twice.
  RegisterVCellStandardObjects();
  RegisterVCellStandardObjects();
  FOBJLIST<vCellObject>* registry = GetVCellObjectTypesArray();
  ASSERT_EQ(registry, &vCellObjectTypesArray);
  std::vector<std::string> names;
  for (auto* n = registry->first; n; n = n->next) names.emplace_back(n->item->name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"vCellObject", "vCellButtonObject", "vCellSheetSelectObject",
                                             "vCellNumeratorObject", "vCellImgDrawerObject", "vCellCrArrayObject"}));

  for (const std::string& type : names) {
    // The new object belongs to the caller. A prototype carries its type as its name, but the made
    // object comes without one, as any copy does.
    std::unique_ptr<vCellObject> made(CreateVCellObjectByType(AnsiString(type.c_str())));
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(std::string(made->TypeName.View()), type);
    EXPECT_TRUE(made->name.IsEmpty()) << type;
  }
  std::unique_ptr<vCellObject> button(CreateVCellObjectByType("vCellButtonObject"));
  EXPECT_NE(dynamic_cast<vCellButtonObject*>(button.get()), nullptr);
  // The kinds change the base defaults: a plain object has ownerDraw and mouseActive off and
  // preDraw and allowDblClick on, a button the reverse.
  EXPECT_TRUE(button->ownerDraw && button->mouseActive);
  EXPECT_FALSE(button->preDraw || button->allowDblClick);
  std::unique_ptr<vCellObject> tab(CreateVCellObjectByType("vCellSheetSelectObject"));
  EXPECT_TRUE(tab->allowInplaceEdit && tab->autoGrowSize);
  EXPECT_FALSE(tab->skipPopupMenu);
  std::unique_ptr<vCellObject> numerator(CreateVCellObjectByType("vCellNumeratorObject"));
  EXPECT_TRUE(numerator->ownerCalc);
  EXPECT_TRUE(dynamic_cast<vCellNumeratorObject*>(numerator.get())->isVertical);
  // Type names are compared with regard to case, and an unknown or empty one gives null, so
  // callers have to check the result.
  EXPECT_EQ(CreateVCellObjectByType("vcellbuttonobject"), nullptr);
  EXPECT_EQ(CreateVCellObjectByType(""), nullptr);
}

TEST(CellObjectTypes, TheFirstSheetFillsTheRegistry) {
  TestBook t;
  t.AddSheet("R");
  // Adding a sheet registers the kinds by itself. The count is six even if earlier tests had
  // already registered them.
  EXPECT_EQ(vCellObjectTypesArray.count, 6);
}

}  // namespace

namespace {

// Starts and ends are counted. On entry the count is 1 from the program's own start; the calls
// take it to 2, 1 and 0, and then back to 1.
TEST(CellObjectRegistry, OnlyTheLastEndEmptiesTheRegistryAndTheFirstStartEmptiesIt) {
  RegisterVCellStandardObjects();
  InitVCellObjectTypesArray();  // a second start beside the program's own
  // A start that is not the first leaves the filled list alone.
  EXPECT_EQ(vCellObjectTypesArray.count, 6);
  FreeVCellObjectTypesArray();  // its end: the program's start still holds
  EXPECT_EQ(vCellObjectTypesArray.count, 6);
  FreeVCellObjectTypesArray();  // the last end deletes the prototypes
  EXPECT_EQ(vCellObjectTypesArray.count, 0);
  // The count must stay at 0 here. If it fell below, the next start would not count as the first
  // and would not empty the list.
  FreeVCellObjectTypesArray();  // an end without a start changes nothing
  // Filled while no start is in force, so that the next call has something to empty.
  RegisterVCellStandardObjects();
  InitVCellObjectTypesArray();  // the program's start again: a fresh, empty list
  EXPECT_EQ(vCellObjectTypesArray.count, 0);
  // Puts back what the test found, one start and six kinds, for the tests that run after it in the
  // same program.
  RegisterVCellStandardObjects();
}

}  // namespace
