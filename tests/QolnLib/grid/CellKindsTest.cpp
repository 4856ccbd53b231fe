// The kinds of cell object at work: parameter-array bodies, numerators,
// buttons with their clicks and sort alternation, sheet tabs, menu items,
// and the kinds' own package keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/services/Dfile.h"
#include "tests/QolnLib/grid/GridTestSupport.h"

namespace {

// Drives the kinds of cell object directly and compares the bytes, cell texts, sent keys, recorded
// drawing and package values they give with fixed expectations. ArraySheet ties a parameter array
// to four known cells, so a body can be written from the cells and read back into them, while
// KeySheet logs the keys that buttons send. An object that is loaded gets its name first, because
// its package keys lie under the sheet stem and that name. For drawing, an object's Engine is
// pointed at a sheet of a second book whose driver records the calls made between the two
// BeginPaint calls.
std::string Hex(const char* data, int64_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int64_t i = 0; i < size; ++i) {
    // Plain char may be signed, and a byte such as 0xff would then be -1 and index before the
    // start of digits. As unsigned it is 255, which gives 15 and 15, so "ff".
    const auto b = static_cast<unsigned char>(data[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The count is in bytes and each byte takes two hex digits: Zeros(8) is sixteen '0' characters.
std::string Zeros(int bytes) { return std::string(size_t(bytes) * 2, '0'); }

// A sheet whose cells (2, 1) .. (3, 2) hold 1.5, 0x10, -1.5 and abc, under
// a parameter array of the description.
struct ArraySheet {
  // The four cells are filled before the array is laid over them. The sheet reference is taken
  // from the book member t, so t has to exist by then.
  explicit ArraySheet(const char* description) : s(t.AddSheet("S")) {
    s.SetCellText(2, 1, zvar("1.5"));
    s.SetCellText(3, 1, zvar("0x10"));
    s.SetCellText(2, 2, zvar("-1.5"));
    s.SetCellText(3, 2, zvar("abc"));
    // Right and bottom are inclusive: columns 2 to 3 and rows 1 to 2 make four elements, taken row
    // by row as (2, 1), (3, 1), (2, 2), (3, 2).
    vRect<int> range(2, 1, 3, 2);
    s.CreateCrArrayObject(zvar("arr"), zvar(description), TColor(0xFFFF), zvar(), &range);
    // The array just made is the last entry of the sheet's object list. The cast is unchecked, so
    // this line must directly follow the creation, and the pointer is good only while the sheet
    // keeps the object.
    array = static_cast<vCellCrArrayObject*>(s.Objects.itemPtrs.data[s.Objects.count - 1]);
  }
  // Must stay declared before s: members are initialised in the order of declaration, whatever the
  // initialiser list says, and s refers to a sheet made by this book.
  TestBook t;
  vCellEngine& s;
  vCellCrArrayObject* array;
};

// Each case makes the round trip from cells to bytes to cells, so a change in the layout shows in
// the hex and a change in the reading shows in the texts.
TEST(ParameterArray, BodiesOfEveryElementTypeByteForByte) {
  struct Case {
    const char* description;
    std::string body;  // elements 1.5, 16, -1.5, 0 in row order
  };
  // Bytes are low end first. For the integer types 1.5 is cut to 1, 0x10 is 16, -1.5 is cut to -1
  // and abc counts as 0, hence 01 10 ff 00 for one-byte elements. The unsigned types give the same
  // bytes, since -1 wraps to all ones. In 16.16 fixed point -1.5 is -0x18000, or 0xfffe8000,
  // stored as 00 80 fe ff.
  const Case cases[] = {
      {"type=INT8;size=1;", "0110ff00"},
      {"type=UINT8;size=1;", "0110ff00"},
      {"type=INT16;size=2;", "01001000ffff0000"},
      {"type=UINT16;size=2;", "01001000ffff0000"},
      {"type=INT32;size=4;", "0100000010000000ffffffff00000000"},
      {"type=UINT32;size=4;", "0100000010000000ffffffff00000000"},
      {"type=INT64;size=8;", "0100000000000000" "1000000000000000" "ffffffffffffffff" + Zeros(8)},
      {"type=UINT64;size=8;", "0100000000000000" "1000000000000000" "ffffffffffffffff" + Zeros(8)},
      {"type=FLOAT;size=4;", "0000c03f000080410000c0bf00000000"},
      {"type=DOUBLE;size=8;", "000000000000f83f" "0000000000003040" "000000000000f8bf" + Zeros(8)},
      {"type=LDOUBLE;size=10;",
       "000000000000 00c0ff3f" "0000000000000080 0340" "000000000000 00c0ffbf" + Zeros(10)},
      // Fixed point is 16.16: 1.5 is 0x18000 and reads back as 1.5.
      {"type=FIXFLOAT;size=4;", "00800100000010000080feff00000000"},
      {"type=SFIXFLOAT;size=4;", "00800100000010000080feff00000000"},
      // A wider element keeps its type's bytes first, zeros after.
      {"type=INT16;size=4;", "0100000010000000ffff000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ArraySheet a(c.description);
    TMEM buffer;
    ASSERT_TRUE(a.array->CreateArrayTo(buffer));
    std::string expected = c.body;
    // The blanks in the ten-byte case only split the digits for the reader, so they are dropped
    // before the comparison.
    std::erase(expected, ' ');
    EXPECT_EQ(Hex(buffer.data, buffer.size), expected);
    // Read back into the cells: integers cut, abc is 0.
    ASSERT_TRUE(a.array->ReloadArrayFrom(buffer));
    // "INT" also matches the UINT types and none of the floating or fixed ones; "=U" then picks
    // out the unsigned types.
    const bool integral = std::string(c.description).find("INT") != std::string::npos;
    const bool unsignedType = std::string(c.description).find("=U") != std::string::npos;
    EXPECT_EQ(Text(a.s, 2, 1), integral ? "1" : "1.5");
    // The spelling of the source cell is not kept: 0x10 comes back as decimal 16.
    EXPECT_EQ(Text(a.s, 3, 1), "16");
    EXPECT_EQ(Text(a.s, 3, 2), "0");
    // The negative cell is checked only where the type gives the sign back. The rfind from
    // position 0 is a test for a prefix, so it skips FIXFLOAT but not SFIXFLOAT, whose description
    // starts with "type=S".
    if (!unsignedType && std::string(c.description).rfind("type=FIXFLOAT;", 0) != 0) {
      EXPECT_EQ(Text(a.s, 2, 2), integral ? "-1" : "-1.5");
    }
  }
}

// INT32 needs 4 bytes and gets 2, and a zero or negative size is refused in the same way. Refusal
// works in both directions: the buffer stays empty and the cells keep their texts.
TEST(ParameterArray, ElementsTooSmallForTheirTypeAreRefused) {
  for (const char* description : {"type=INT32;size=2;", "type=DOUBLE;size=0;", "type=INT8;size=-4;"}) {
    SCOPED_TRACE(description);
    ArraySheet a(description);
    TMEM buffer;
    EXPECT_FALSE(a.array->CreateArrayTo(buffer));
    EXPECT_EQ(buffer.size, 0);
    EXPECT_FALSE(a.array->ReloadArrayFrom(buffer));
    EXPECT_EQ(Text(a.s, 2, 1), "1.5");
    FPACK pack(true);
    // Saving does not fail along with the body: the entry S.arr is still made, with no bytes in
    // it.
    EXPECT_TRUE(a.array->SaveTo(pack, "S", false));
    ASSERT_NE(pack.GetObjectRecByName("S.arr"), nullptr);
    EXPECT_EQ(pack.GetObjectRecByName("S.arr")->unpackedSize, 0);
  }
}

// Formulas are put into the second and third cells so that one falls inside the buffer and the
// other on the cut element.
TEST(ParameterArray, AShortBufferEmptiesTheCellsBeyondItAndKeepsFormulasInside) {
  ArraySheet a("type=INT16;size=2;");
  a.s.SetCellText(3, 1, zvar("=7"));
  a.s.SetCellText(2, 2, zvar("=8"));
  TMEM buffer;
  ASSERT_TRUE(buffer.Set(5, 0));  // two whole elements and half of the third
  // Sets the low byte of the first two-byte element, which then reads as 9. The second element is
  // 0, but its cell holds a formula and is not overwritten.
  buffer.data[0] = 9;
  ASSERT_TRUE(a.array->ReloadArrayFrom(buffer));
  EXPECT_EQ(Text(a.s, 2, 1), "9");
  EXPECT_EQ(Text(a.s, 3, 1), "=7");
  EXPECT_EQ(Text(a.s, 2, 2), "");  // the cut element counts as missing, formula or not
  EXPECT_EQ(Text(a.s, 3, 2), "");
  // A range starting outside the sheet does nothing.
  a.array->rect = vRect<int>(10, 0, 12, 1);
  // The sheet has ten columns, 0 to 9, so a range starting at column 10 lies wholly outside. The
  // buffer keeps its five bytes, which shows that a refused call does not clear what the caller
  // passed in.
  EXPECT_FALSE(a.array->CreateArrayTo(buffer));
  EXPECT_EQ(buffer.size, 5);
}

TEST(ParameterArray, StoredKeysAndTheDarkenedSelection) {
  ArraySheet a("type=INT16;size=2;unit='mV';");
  a.array->color = TColor(0xFF9030);  // blue 255, green 144, red 48
  a.array->path = "data/x";
  FPACK pack(true);
  ASSERT_TRUE(a.array->SaveTo(pack, "S", false));
  EXPECT_EQ(pack.GetStringValue("S.arr.aParams").AsAnsiString(), AnsiString("type=INT16;size=2;unit='mV';"));
  // The colour is stored as the decimal text of the whole number: 0xFF9030 is 16748592.
  EXPECT_EQ(pack.GetStringValue("S.arr.color").AsAnsiString(), AnsiString("16748592"));
  EXPECT_EQ(pack.GetStringValue("S.arr.path").AsAnsiString(), AnsiString("data/x"));
  // Keys carry the sheet stem, so the bare object name finds nothing.
  EXPECT_EQ(pack.GetObjectRecByName("arr"), nullptr);
  // Four elements of two bytes each.
  EXPECT_EQ(pack.GetObjectRecByName("S.arr")->unpackedSize, 8);
  vCellCrArrayObject back;
  // LoadFrom looks under "S." and the object's name, so a nameless object would not find these
  // keys.
  back.name = "arr";
  back.LoadFrom(pack, "S", false);
  EXPECT_EQ(back.aParams.GetBodyDef(";"), AnsiString("type=INT16;size=2;unit='mV';"));
  EXPECT_EQ(back.color, TColor(0xFF9030));
  EXPECT_EQ(back.path.AsAnsiString(), AnsiString("data/x"));

  TestBook drawn;
  RecordingDriver& d = drawn.UseRecordingDriver();
  vCellEngine& ds = drawn.AddSheet("D");
  // The array now draws through another book's sheet, whose driver records the calls; its cells
  // and stored keys are no longer needed here.
  a.array->Engine = &ds;
  d.BeginPaint(true, drawn.window.hwnd);
  zvar text("1");
  vCellStateSet state;
  a.array->OwnerDraw(2, 1, vRect<int>(0, 0, 30, 16), text, state, false);
  // The same state object is reused, so the second drawing differs from the first only by the
  // selection.
  state.Include(csSelected);
  a.array->OwnerDraw(2, 1, vRect<int>(0, 0, 30, 16), text, state, false);
  d.BeginPaint(false, 0);
  // Red 48, green 144, blue 255 become 32, 96, 170 when selected.
  // The state's own paper comes first, then the array's.
  const std::vector<std::string> papers = d.Only({"paper"});
  // Two papers for each of the two drawings, which puts the array's own at 1 and 3. This must hold
  // before those entries are read.
  ASSERT_EQ(papers.size(), 4u);
  // The log writes red first, the reverse of the TColor literal: 0xFF9030 appears as 3090ff. The
  // selected paper is two thirds of each channel, as in 48 to 32 and 255 to 170.
  EXPECT_EQ(papers[1], "paper 3090ff");
  EXPECT_EQ(papers[3], "paper 2060aa");
}

TEST(Numerator, NumbersByDirectionBeginningShiftAndFormat) {
  struct Case {
    bool vertical;
    bool fromBegin;
    int shift;
    const char* format;
    int col, row;
    const char* shown;
  };
  // The number is the row or column index, counted from 0 at the first numbered cell when
  // fromBegin is set, plus the shift. Row 3 with shift 10 gives 13; with shift -5 it gives -2,
  // which "%03d" shows as -02.
  const Case cases[] = {
      {true, false, 0, "", 0, 1, "1"},     {true, false, 0, "", 0, 3, "3"},
      {true, true, 0, "", 0, 1, "0"},      {false, true, 0, "", 1, 0, "0"},
      {false, true, 0, "", 2, 0, "1"},     {false, false, 0, "", 4, 0, "4"},
      {true, false, 10, "", 0, 3, "13"},   {true, false, 0, "%03d", 0, 7, "007"},
      {true, false, -5, "%03d", 0, 3, "-02"}, {true, false, 0, "[%x]", 0, 12 - 3, "[9]"},
      // Formats that do not take one integer are refused: the plain number.
      {true, false, 0, "%s", 0, 7, "7"},   {true, false, 0, "%n", 0, 7, "7"},
      {true, false, 0, "%d%d", 0, 7, "7"}, {true, false, 0, "%f", 0, 7, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " at " + std::to_string(c.col) + "," + std::to_string(c.row));
    TestBook t;
    vCellEngine& s = t.AddSheet("S");
    s.SetGridSize(10, 12);
    s.FixedRows = s.FixedCols = 1;
    // The object is set up completely before PlaceObject hands it to the sheet, and nothing here
    // deletes it.
    auto* n = new vCellNumeratorObject;
    n->name = "n";
    n->Engine = &s;
    n->isVertical = c.vertical;
    n->fromGridBegin = c.fromBegin;
    n->numberShift = c.shift;
    n->oFrmt = c.format;
    // The range leaves out the fixed cell at index 0: rows 1 to 11 of twelve, or columns 1 to 9 of
    // ten, ends included.
    n->rect = c.vertical ? vRect<int>(0, 1, 0, 11) : vRect<int>(1, 0, 9, 0);
    s.PlaceObject(n);
    // No text was ever set in these cells, so what GetValue returns comes from the numerator.
    EXPECT_EQ(std::string(s.GetValue(c.col, c.row).View()), c.shown);
    // The range follows the sheet and ends at its last row or column.
    EXPECT_EQ(n->rect, c.vertical ? vRect<int>(0, 1, 0, 11) : vRect<int>(1, 0, 9, 0));
  }
}

TEST(Numerator, KeysRoundTripWithNegativeValuesExact) {
  vCellNumeratorObject n;
  n.name = "n";
  n.fromGridBegin = true;
  n.isVertical = false;
  // Both numbers have more digits than a single-precision float can hold: this one would come back
  // as -123456792, and the step below as 2147483648.
  n.numberShift = -123456789;
  n.step = 2147483647;
  FPACK pack(true);
  ASSERT_TRUE(n.SaveTo(pack, "S", false));
  EXPECT_EQ(pack.GetStringValue("S.n.nmbShft").AsAnsiString(), AnsiString("-123456789"));
  vCellNumeratorObject back;
  back.name = "n";
  back.LoadFrom(pack, "S", false);
  EXPECT_TRUE(back.fromGridBegin);
  EXPECT_FALSE(back.isVertical);
  EXPECT_EQ(back.numberShift, -123456789);
  EXPECT_EQ(back.step, 2147483647);
}

// A sheet that notes the keys it is given.
class KeySheet : public vCellEngine {
public:
  std::vector<std::string> keys;
  // Overrides without calling the base, so a key is only written down and has no effect on the
  // sheet. Key and shift come by reference and are left unchanged.
  void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet*) override {
    keys.push_back("down " + std::to_string(key) + (shift.Contains(vssShift) ? " shift" : ""));
  }
  void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet*) override {
    keys.push_back("up " + std::to_string(key) + (shift.Contains(vssShift) ? " shift" : ""));
  }
};

TEST(Button, ArrowButtonsSendTheirKeysToTheSheet) {
  TestBook t;
  // Must be set before the sheet is added, since the static_cast below is valid only if the book
  // made a KeySheet.
  t.book.SheetMaker = [] { return std::unique_ptr<vCellEngine>(new KeySheet()); };
  auto& s = static_cast<KeySheet&>(t.AddSheet("L"));
  s.CreateSheetMovementButtons(0, 0);
  ASSERT_EQ(s.Objects.count, 2);
  auto* left = static_cast<vCellButtonObject*>(s.Objects.itemPtrs.data[0]);
  auto* right = static_cast<vCellButtonObject*>(s.Objects.itemPtrs.data[1]);
  EXPECT_STREQ(left->name.c_str(), "btnToLeft");
  EXPECT_STREQ(right->name.c_str(), "btnToRight");
  EXPECT_EQ(left->rect, vRect<int>(0, 0, 0, 0));
  EXPECT_EQ(right->rect, vRect<int>(1, 0, 1, 0));
  EXPECT_STREQ(left->imgName.c_str(), "TVGLEFT1");
  EXPECT_STREQ(right->imgName.c_str(), "TVGRITE1");
  EXPECT_EQ(Text(s, 0, 0), "");
  vShiftState shift = ShiftStateOf({vssShift});
  // One click sends both the press and the release, here key 39, the right arrow, and the shift
  // state goes along with both.
  EXPECT_TRUE(right->MouseClick(0, 0, 1, 0, shift));
  vShiftState none;
  struct Kind {
    CELLBUTTONKIND kind;
    int key;
  };
  // Keys 37, 38 and 40 are the left, up and down arrows. The same button is reused, because its
  // kind is looked at when it is clicked.
  for (const Kind k : {Kind{cbkLeft, 37}, Kind{cbkUp, 38}, Kind{cbkDown, 40}}) {
    left->kind = k.kind;
    EXPECT_TRUE(left->MouseClick(0, 0, 0, 0, none));
  }
  // The click still counts as handled, but no key follows, so the list below ends with the down
  // arrow.
  left->kind = 9;  // an unknown kind swallows the click
  EXPECT_TRUE(left->MouseClick(0, 0, 0, 0, none));
  EXPECT_EQ(s.keys, (std::vector<std::string>{"down 39 shift", "up 39 shift", "down 37", "up 37", "down 38", "up 38",
                                              "down 40", "up 40"}));
  EXPECT_FALSE(s.KeepMatrix);
}

TEST(Button, SortButtonsAlternateAndMarkTheirCell) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetGridSize(2, 4);
  // The sort buttons sit in the fixed row and need one; the sheet without it at the end of this
  // test gets none.
  s.FixedRows = 1;
  s.AllowVSort = true;
  const char* values[] = {"b", "c", "a"};
  for (int r = 1; r < 4; ++r) s.SetCellText(1, r, zvar(values[r - 1]));
  s.CreateVSortButtons(1, 2);
  ASSERT_EQ(s.Objects.count, 1);
  auto* b = static_cast<vCellButtonObject*>(s.Objects.itemPtrs.data[0]);
  EXPECT_STREQ(b->name.c_str(), "btnVSort1");
  vShiftState none;
  const std::vector<std::string> sorted[] = {{"a", "b", "c"}, {"c", "b", "a"}, {"a", "b", "c"}};
  // Order 1 is ascending and 2 descending. A new button begins with 1, and each further click
  // takes the other.
  const int orders[] = {1, 2, 1};
  for (int click = 0; click < 3; ++click) {
    SCOPED_TRACE(click);
    EXPECT_TRUE(b->MouseClick(0, 0, 1, 0, none));
    EXPECT_EQ(b->srtOrdr, orders[click]);
    EXPECT_EQ(Column(s, 1, 1), sorted[click]);
  }
  // The mark is the button's own cell, column 1 in the fixed row 0, not a cell of the sorted rows.
  EXPECT_EQ(s.MarkedCells.data[miSortColumn], vPoint<int>(1, 0));
  // Stored and loaded, a button sorted descending goes on ascending.
  b->srtOrdr = 2;
  FPACK pack(true);
  ASSERT_TRUE(b->SaveTo(pack, "S", false));
  EXPECT_EQ(pack.GetStringValue("S.btnVSort1.kind").AsAnsiString(), AnsiString("5"));
  vCellButtonObject back;
  back.name = "btnVSort1";
  back.LoadFrom(pack, "S", false);
  EXPECT_EQ(back.kind, cbkVSort);
  // Loading does not attach the button to a sheet, so it needs the Engine before it can sort.
  back.Engine = &s;
  back.rect = b->rect;
  back.MouseClick(0, 0, 1, 0, none);
  EXPECT_EQ(Column(s, 1, 1), (std::vector<std::string>{"a", "b", "c"}));
  // Without fixed rows no sort buttons are made.
  vCellEngine& plain = t.AddSheet("P");
  plain.CreateVSortButtons(1, 4);
  EXPECT_EQ(plain.Objects.count, 0);
}

TEST(SheetTabs, ALineOfTabsReplacedByColumnAndDrawnSunkenAtTheCursor) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetGridSize(4, 1);
  // The fixed column gets no tab: four columns leave tabs for columns 1, 2 and 3, named from 1.
  s.FixedCols = 1;
  s.ForceSheetSelLine();
  ASSERT_EQ(s.Objects.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(s.Objects.itemPtrs.data[i]->name.c_str()), "SSelObject" + std::to_string(i + 1));
    EXPECT_EQ(s.Objects.itemPtrs.data[i]->rect, vRect<int>(i + 1, 0, i + 1, 0));
  }
  s.SetGridSize(3, 1);
  s.ForceSheetSelLine();
  // The tabs of columns 1 and 2 are replaced and not doubled; otherwise the count would be 5.
  EXPECT_EQ(s.Objects.count, 3);  // the tab of the vanished column stays
  auto* tab = static_cast<vCellSheetSelectObject*>(s.Objects.itemPtrs.data[2]);
  vShiftState none;
  // Unlike a button, a tab reports the click as not handled.
  EXPECT_FALSE(tab->MouseClick(0, 0, 1, 0, none));

  vCellStateSet focused;
  focused.Include(csFocused);
  vCellStateSet plain;
  vRect<int> cell(10, 20, 60, 36);
  // Both rectangles are drawn in by one pixel at the left, right and bottom; only the tab without
  // focus also loses one at the top.
  EXPECT_EQ(tab->GetTextRect(cell, focused), vRect<int>(11, 20, 59, 35));
  EXPECT_EQ(tab->GetTextRect(cell, plain), vRect<int>(11, 21, 59, 35));

  TestBook drawn;
  RecordingDriver& d = drawn.UseRecordingDriver();
  tab->Engine = &drawn.AddSheet("D");
  d.BeginPaint(true, drawn.window.hwnd);
  zvar text("Лист1");
  tab->OwnerDraw(1, 0, cell, text, focused, false);
  tab->OwnerDraw(1, 0, cell, text, plain, false);
  d.BeginPaint(false, 0);
  const std::vector<std::string> texts = d.Only({"text"});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("@12,22"), std::string::npos) << texts[0];  // sunken: one pixel further in
  EXPECT_NE(texts[1].find("@11,21"), std::string::npos) << texts[1];

  // A stored tab keeps its kind.
  tab->kind = 7;
  FPACK pack(true);
  tab->SaveTo(pack, "S", false);
  vCellSheetSelectObject back;
  back.name = tab->name;
  back.LoadFrom(pack, "S", false);
  EXPECT_EQ(back.kind, 7);
}

TEST(MenuItem, HidesAndShowsItsNamedRows) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  // Rows are found by these names, so each row gets one that tells its index: "r2" is row 2.
  for (int r = 0; r < s.RowVNames.count; ++r) s.RowVNames.data[r] = AnsiString(("r" + std::to_string(r)).c_str());
  vCellMenuItemObject item;
  item.Engine = &s;
  item.ChildNames.Add(zvar("r2"));
  item.ChildNames.Add(zvar("r5"));
  item.HideChilds(true);
  EXPECT_TRUE(s.IsRowHidden(2));
  EXPECT_TRUE(s.IsRowHidden(5));
  // Row 3 lies between the two named rows and stays visible: the names are a list, not a range.
  EXPECT_FALSE(s.IsRowHidden(3));
  item.HideChilds(false);
  EXPECT_FALSE(s.IsRowHidden(2));
  // GetObjectA returns a new object that the caller must delete; the child names are copied with
  // it.
  std::unique_ptr<vCellObject> copy(item.GetObjectA());
  EXPECT_EQ(static_cast<vCellMenuItemObject*>(copy.get())->ChildNames.count, 2);
  EXPECT_EQ(CreateVCellObjectByType("vCellMenuItemObject"), nullptr);  // never registered
}

}  // namespace
