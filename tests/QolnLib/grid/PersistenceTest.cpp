// Sheets and books in package files: a sheet read back equal in every
// respect, the settings text byte for byte, cells holding TABs and line
// ends, books through "sheetsList", copies that leave their source alone,
// the file-name forms, and damaged or hostile packages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellImgDrawerObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "tests/QolnLib/grid/GridTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"

namespace {

// Sends sheets and books through packages and checks what comes back, mostly by comparing texts.
// Look flattens a sheet into lines with the settings text first, Body fetches the bytes of one
// stored entry, and Furnish fills a sheet so that a loss in storing shows up as a changed line. A
// sheet's entries are stored under its name, as in "S.setData", so a sheet that loads them must
// carry the name they were saved under. That is why some tests add a sheet under another name and
// set Name to "S" before LoadFrom.
constexpr const char* kDefaultSettings =
    "fixXCount=0;fixYCount=0;firstCellX=0;firstCellY=0;leftNumerate=false;topNumerate=false;needHGrid=true;"
    "needVGrid=true;allowVertMoving=false;allowHorzMoving=false;allowFixedSelect=true;allowFixedLProect=true;"
    "allowFixedTProect=true;allowFixedCLProect=true;allowFixedCTProect=true;allowColSizing=true;"
    "allowRowSizing=true;allowVSort=false;allowParser=true;allowSelect=true;autoResizeLastColumn=false;"
    "allowMultiSelect=true;allowMoveSelectionWithMouseDown=true;notifyClpPasteCell=true;allowTabGoing=true;"
    "allowEdit=true;allowF2Edit=true;allowKeybClipboard=true;lineSelect=false;rowCount=10;colCount=10;"
    "defaultCellH=16;defaultCellW=20;xPos=1;yPos=1;";

// The raw bytes of a stored body (unpacked), without a trailing zero.
std::string Body(FPACK& pack, const AnsiString& name) {
  const ONEOBJECTDESCRIPTOR* d = pack.GetObjectRecByName(name);
  // An absent entry and one that fails to read give different marker texts, so a failed comparison
  // shows which of the two happened.
  if (!d) return "<missing>";
  std::string bytes(size_t(d->unpackedSize), '\0');
  // An empty body skips the read and gives "", not a marker. The check of "S.ObjLst" in a sheet
  // without objects depends on that difference.
  if (!bytes.empty() && !pack.GetObjectA(name, bytes.data(), int64_t(bytes.size()))) return "<unreadable>";
  return bytes;
}

// Works by running ConfigureFrom against an empty holder in record mode, so the name=value text
// can only come from the sheet itself. Look puts it in front of its other lines.
std::string Settings(vCellEngine& s) {
  OBJEQU_HOLDER holder;
  holder.recordMode = true;
  s.ConfigureFrom(holder, false);
  return holder.GetAllAsText("=", ";").c_str();
}

// Everything a person sees of a sheet, as one text per line.
std::vector<std::string> Look(vCellEngine& s) {
  std::vector<std::string> look{Settings(s)};
  for (int c = 0; c < s.ColCount; ++c)
    look.push_back("col " + std::to_string(s.ColWidth(c)) + (s.IsColHidden(c) ? " hidden" : ""));
  for (int r = 0; r < s.RowCount; ++r) {
    std::string line = "row " + std::to_string(s.RowHeight(r)) + (s.IsRowHidden(r) ? " hidden" : "") + ":";
    // Text and value are both written, so a formula replaced by its result is noticed: a cell with
    // "=5" reads [=5|5], and would read [5|5] if only the result had survived.
    for (int c = 0; c < s.ColCount; ++c) line += "[" + Text(s, c, r) + "|" + std::string(s.GetValue(c, r).View()) + "]";
    look.push_back(line);
  }
  // Objects are written in list order, so two objects that swap places count as a difference even
  // if each is intact.
  for (int i = 0; i < s.Objects.count; ++i) {
    vCellObject* o = s.Objects.itemPtrs.data[i];
    std::string line = std::string(o->TypeName.c_str()) + " " + o->name.c_str() + " " + o->GetConfigText().c_str();
    // The casts below are tried one after another on every object. Each adds the fields that only
    // its own kind has, and an object that fits none keeps just type, name and config text.
    if (auto* b = dynamic_cast<vCellButtonObject*>(o))
      line += " kind " + std::to_string(b->kind) + " sort " + std::to_string(b->srtOrdr) + " " + b->imgName.c_str();
    if (auto* t = dynamic_cast<vCellSheetSelectObject*>(o)) line += " kind " + std::to_string(t->kind);
    if (auto* n = dynamic_cast<vCellNumeratorObject*>(o))
      line += " " + std::to_string(n->fromGridBegin) + std::to_string(n->isVertical) + " " +
              std::to_string(n->numberShift) + " " + std::to_string(n->step) + " " + n->oFrmt.c_str();
    if (auto* a = dynamic_cast<vCellCrArrayObject*>(o))
      line += std::string(" ") + a->aParams.GetBodyDef(";").c_str() + " " + std::to_string(a->color) + " " +
              a->path.c_str();
    look.push_back(line);
  }
  return look;
}

// A sheet with something of everything: fixed cells, sizes, hidden rows and
// columns, a moved column, settings off their defaults, awkward cell texts,
// a formula and an object of every kind.
void Furnish(vCellEngine& s) {
  // The size is set first because the steps below address columns 0 to 5 and rows 0 to 6.
  s.SetGridSize(6, 7);
  s.FixedRows = 1;
  s.FixedCols = 1;
  s.NeedHGrid = false;
  s.AllowVSort = true;
  s.ChangeColsWidth(55, 2, 2);
  s.ChangeRowsHeight(30, 4, 4);
  s.ChangeColsHidden(true, 4, 4);
  s.ChangeRowsHidden(true, 5, 5);
  // Each cell gets a text made of its own column and row, such as c3r0, so a cell that lands in
  // the wrong place can be recognised by what it says.
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 7; ++r) s.SetCellText(c, r, zvar(("c" + std::to_string(c) + "r" + std::to_string(r)).c_str()));
  // TABs and line ends separate cells and rows in a stored table, so these texts survive only if
  // they are escaped. The third holds a real backslash followed by a t, which must not come back
  // as a TAB.
  s.SetCellText(1, 1, zvar("tab\there"));
  s.SetCellText(2, 1, zvar("two\r\nlines"));
  s.SetCellText(3, 1, zvar("back\\slash\\t"));
  s.SetCellText(4, 2, zvar("hidden column"));
  s.SetCellText(1, 5, zvar("hidden row"));
  s.SetCellText(2, 6, zvar(""));
  s.SetCellText(3, 6, zvar("=6*7"));
  s.AllowVertMoving = true;
  s.InitVertMovingSystem(true);
  // Moving comes after the texts are set, so they travel with their columns: column 3 goes to
  // place 1, and the former columns 1 and 2 shift to 2 and 3. The round-trip test expects its
  // texts at those places.
  s.MoveColumn(3, 1);
  s.SetLeftNumerate(true, 0);
  s.CreateButtonCell(5, 0, zvar("sortIt"), zvar(), cbkVSort, "TVGLEFT1");
  s.CreateSheetSelectCell(2, 0, zvar("tab"), zvar(), 1);
  s.CreateExtDrawCell(5, 3, zvar("rich"), zvar());
  vRect<int> range(2, 2, 3, 3);
  s.CreateCrArrayObject(zvar("arr"), zvar("type=INT16;size=2;unit='mV';"), TColor(0x30A0F0), zvar("p/q"), &range);
  // A second numerator beside the one made by SetLeftNumerate. Its own name matters, since
  // PlaceObject replaces an object of the same name. It runs along row 0 from column 1 to 5, with
  // a shift and a format that must both survive storing.
  auto* n = new vCellNumeratorObject;
  n->name = "counter";
  n->Engine = &s;
  n->isVertical = false;
  n->rect = vRect<int>(1, 0, 5, 0);
  n->numberShift = -5;
  n->oFrmt = "%03d";
  s.PlaceObject(n);
}

TEST(SheetStore, ASheetReadBackIsEqualInEveryRespect) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  Furnish(s);
  const std::vector<std::string> before = Look(s);
  FPACK pack(true);
  s.SaveTo(pack, true);
  // Saving changed nothing.
  EXPECT_EQ(Look(s), before);

  TestBook other;
  vCellEngine& back = other.AddSheet("S");
  ASSERT_TRUE(back.LoadFrom(pack, true));
  const std::vector<std::string> after = Look(back);
  // The sizes must agree before the loop, which uses the same index in both lists and would
  // otherwise read past the end of a shorter one.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(Text(back, 1, 0), "c3r0");  // the moved column is in its shown place
  EXPECT_EQ(Text(back, 1, 1), "back\\slash\\t");
  EXPECT_EQ(Text(back, 2, 1), "tab\there");
  EXPECT_EQ(Text(back, 3, 1), "two\r\nlines");
  // Written to column 1 before the move, so it is now expected in column 2.
  EXPECT_EQ(Text(back, 2, 5), "hidden row");
}

TEST(SheetStore, TheDefaultSettingsTextIsWrittenByteForByte) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  FPACK pack(true);
  s.SaveTo(pack, false);
  // The terminating zero is part of the stored text and counts in its size, so the expected text
  // needs one as well.
  EXPECT_EQ(Body(pack, "S.setData"), std::string(kDefaultSettings) + '\0');
  // Without data no cell table; the layout arrays and an empty object list.
  EXPECT_EQ(pack.GetObjectRecByName("S.clipData"), nullptr);
  // The lengths are given explicitly because these literals contain zero bytes, at which a plain
  // string constructor would stop. Read from the low byte up, the values are 2 for the bytes of
  // one row height, 10 for the rows and 20 for the default column width.
  EXPECT_EQ(Body(pack, "S.rowH.szf"), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(Body(pack, "S.rIsHd.cnt"), std::string("\x0a\0\0\0", 4));
  EXPECT_EQ(Body(pack, "S.colW.cv"), std::string("\x14\0", 2));
  EXPECT_EQ(Body(pack, "S.ObjLst"), "");
}

TEST(SheetStore, TablesWrittenWithoutEscapesStillLoad) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  FPACK pack(true);
  // Two rows of two cells. The first cell has a backslash and a t as two characters, and the
  // second row opens with a TAB, so its first cell must load as empty.
  const std::string old = "a\\tb\tc\r\n\td\r\n";  // a backslash meant nothing then
  pack.UpdateObject("S.clipData", old.c_str(), int64_t(old.size()) + 1, ZVAR::STRING, "zlib_best");
  s.LoadFrom(pack, true);
  EXPECT_EQ(Text(s, 0, 0), "a\\tb");
  EXPECT_EQ(Text(s, 1, 0), "c");
  EXPECT_EQ(Text(s, 0, 1), "");
  EXPECT_EQ(Text(s, 1, 1), "d");
}

TEST(SheetStore, LoadingPastesIntoHiddenCellsWithoutAskingTheHost) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetGridSize(3, 3);
  s.ChangeColsHidden(true, 0, 0);
  s.SetCellText(0, 0, zvar("x"));
  s.SetCellText(1, 0, zvar("y"));
  FPACK pack(true);
  s.SaveTo(pack, true);
  vCellEngine& back = t.AddSheet("T");
  // Added as "T" because the book already has an "S", then renamed so that it finds the stored
  // entries.
  back.Name = "S";
  // Earlier events are dropped here, so the loop at the end sees only what loading reported.
  t.informer.Clear();
  back.LoadFrom(pack, true);
  EXPECT_EQ(Text(back, 0, 0), "x");
  EXPECT_EQ(Text(back, 1, 0), "y");
  for (const RecordedEvent& e : t.informer.events) EXPECT_NE(e.code, ceApplyEditText);
}

TEST(SheetStore, DamagedOrHostileValuesAreBounded) {
  struct Case {
    const char* what;
    const char* settings;
    int cols, rows, fixedCols, fixedRows;
  };
  // The first case expects 65536 columns by 16 rows, 1048576 cells in all, so the rows are cut to
  // what the columns leave. Fixed counts are held between 0 and the grid size: 9 becomes 3 in a
  // grid of three columns, and -4 becomes 0. A negative column count gives 0 columns, while the
  // rows keep their 4.
  const Case cases[] = {
      {"huge grid", "colCount=100000000;rowCount=100000000;", 1 << 16, 16, 0, 0},
      {"fixed beyond the grid", "colCount=3;rowCount=2;fixXCount=9;fixYCount=-4;", 3, 2, 3, 0},
      {"negative size", "colCount=-5;rowCount=4;", 0, 4, 0, 0},
  };
  // Without the cap the huge grid would take tens of gigabytes: under the
  // limit that fails at once instead of exhausting the machine.
  testsupport::RunWithAddressSpaceBudget(uint64_t(1) << 30, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TestBook t;
      vCellEngine& s = t.AddSheet("S");
      FPACK pack(true);
      pack.UpdateObject("S.setData", c.settings, int64_t(strlen(c.settings)) + 1, ZVAR::STRING, "zlib_best");
      s.LoadFrom(pack, false);
      EXPECT_EQ(s.ColCount, c.cols);
      EXPECT_EQ(s.RowCount, c.rows);
      EXPECT_EQ(s.FixedCols, c.fixedCols);
      EXPECT_EQ(s.FixedRows, c.fixedRows);
    }
  });
  // A count that the body does not hold, and a wrong element size, change nothing.
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  FPACK pack(true);
  const int32_t two = 2, four = 4, many = 1000000;
  const int16_t heights[4] = {5, 6, 7, 8};
  pack.UpdateObject("S.rowH.szf", &two, 4, ZVAR::INT32, "");
  // The count claims a million heights, but the body below has 6 bytes, enough for three.
  pack.UpdateObject("S.rowH.cnt", &many, 4, ZVAR::INT32, "");
  pack.UpdateObject("S.rowH", heights, 6, ZVAR::STRING, "");
  // Here the count does fit the body, two elements of 4 bytes in 8 bytes, but a stored width takes
  // 2 bytes, so the element size alone must rule it out.
  pack.UpdateObject("S.colW.szf", &four, 4, ZVAR::INT32, "");
  pack.UpdateObject("S.colW.cnt", &two, 4, ZVAR::INT32, "");
  pack.UpdateObject("S.colW", heights, 8, ZVAR::STRING, "");
  s.LoadFrom(pack, false);
  // Ten rows, height 16 and width 20 are the defaults, so neither array was taken over, not even
  // in part.
  EXPECT_EQ(s.RowHeights.count, 10);
  EXPECT_EQ(s.RowHeight(0), 16);
  EXPECT_EQ(s.ColWidth(0), 20);
}

TEST(SheetStore, UnknownObjectKindsAreSkipped) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.CreateButtonCell(1, 1, zvar("b"), zvar(), cbkDown, "");
  s.CreateExtDrawCell(2, 2, zvar("d"), zvar());
  FPACK pack(true);
  s.SaveTo(pack, false);
  // The list is rewritten after saving, so b and d still have their own entries. With the unknown
  // object between them, d is found only if loading goes on past it.
  pack.UpdateVarByTextValue("S.ObjLst", "b;ghost;d");
  pack.UpdateVarByTextValue("S.ghost.type", "NoSuchKind");
  vCellEngine& back = t.AddSheet("X");
  back.Name = "S";
  back.LoadFrom(pack, false);
  ASSERT_EQ(back.Objects.count, 2);
  EXPECT_STREQ(back.Objects.itemPtrs.data[0]->name.c_str(), "b");
  EXPECT_STREQ(back.Objects.itemPtrs.data[1]->name.c_str(), "d");
  // A loaded object must point to the sheet that loaded it, not to the one it was saved from.
  EXPECT_EQ(back.Objects.itemPtrs.data[0]->Engine, &back);
}

TEST(SheetStore, AnArrayBodyStoredUnderItsBareNameStillLoads) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  vRect<int> range(0, 0, 1, 0);
  // The object deliberately bears the name of the book's own entry. Stored without the sheet's
  // name in front, its body and the list of sheets would share one entry.
  s.CreateCrArrayObject(zvar("sheetsList"), zvar("type=UINT8;size=1;"), TColor(0xFFFF), zvar(), &range);
  FPACK pack(true);
  t.book.SaveTo(pack, true);
  // The body is under the stem: the book's own list is untouched.
  EXPECT_EQ(pack.GetStringValue("sheetsList").AsAnsiString(), AnsiString("S"));
  EXPECT_EQ(Body(pack, "S.sheetsList"), std::string(2, '\0'));
  // A package from before kept the body under the bare name.
  FPACK old(true);
  s.SaveTo(old, true);
  old.DeleteObject("S.sheetsList");
  const char body[2] = {1, 2};
  old.UpdateObject("arr", body, 2, -1, "");
  // The book finds its sheets through this entry, which is set by hand because the package was
  // filled from a single sheet.
  old.UpdateVarByTextValue("sheetsList", "S");
  TestBook other;
  ASSERT_TRUE(other.book.LoadFrom(old, true));
  ASSERT_EQ(other.book.SelectedSheet->Objects.count, 1);
  EXPECT_STREQ(other.book.SelectedSheet->Objects.itemPtrs.data[0]->TypeName.c_str(), "vCellCrArrayObject");
}

TEST(BookStore, ThreeSheetsGoThroughTheSheetList) {
  TestBook t;
  for (const char* name : {"One", "Two", "Three"}) t.AddSheet(name).SetCellText(0, 0, zvar(name));
  FPACK pack(true);
  // An entry left from earlier use must be gone after the save: the book replaces the content of
  // the package and does not add to it.
  pack.UpdateVarByTextValue("stale", "x");
  ASSERT_TRUE(t.book.SaveTo(pack, true));
  EXPECT_EQ(pack.GetObjectRecByName("stale"), nullptr);
  EXPECT_EQ(pack.GetStringValue("sheetsList").AsAnsiString(), AnsiString("One;Two;Three"));

  TestBook back;
  back.AddSheet("Old");
  // Adding "Old" is itself reported, so the record is cleared before the load whose events are
  // counted.
  back.informer.Clear();
  ASSERT_TRUE(back.book.LoadFrom(pack, true));
  EXPECT_EQ(SheetNames(back.book), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_STREQ(back.book.SelectedSheet->Name.c_str(), "One");
  EXPECT_EQ(Text(*back.book.FindSheet("Three"), 0, 0), "Three");
  // Each sheet reported made once, the first one also as the page shown.
  int created = 0, page = 0;
  for (const RecordedEvent& e : back.informer.events) {
    // The comparison adds 1 for a matching event and 0 for any other.
    created += e.code == ceSheetCreated;
    page += e.code == cePageChange;
  }
  EXPECT_EQ(created, 3);
  EXPECT_EQ(page, 1);
}

TEST(BookStore, AnEmptyOrMissingListLeavesTheBook) {
  TestBook empty;
  FPACK pack(true);
  // Saving a book without sheets succeeds and stores a list that is present but empty. A package
  // with no list at all is tried separately below.
  ASSERT_TRUE(empty.book.SaveTo(pack, true));
  ASSERT_NE(pack.GetObjectRecByName("sheetsList"), nullptr);
  EXPECT_EQ(pack.GetStringValue("sheetsList").AsAnsiString(), AnsiString(""));
  TestBook t;
  t.AddSheet("Keep");
  EXPECT_FALSE(t.book.LoadFrom(pack, true));
  FPACK nothing(true);
  EXPECT_FALSE(t.book.LoadFrom(nothing, true));
  FPACK onlyBad(true);
  // Only separators, so the list is not empty but names no sheet, and the load must fail as for an
  // empty one.
  onlyBad.UpdateVarByTextValue("sheetsList", ";;");
  EXPECT_FALSE(t.book.LoadFrom(onlyBad, true));
  EXPECT_EQ(SheetNames(t.book), (std::vector<std::string>{"Keep"}));
  ASSERT_NE(t.book.SelectedSheet, nullptr);
  // A name twice gives one sheet, at its last place.
  FPACK twice(true);
  twice.UpdateVarByTextValue("sheetsList", "A;B;A");
  ASSERT_TRUE(t.book.LoadFrom(twice, false));
  // "Keep" is gone, because a load that succeeds replaces the sheets that were there.
  EXPECT_EQ(SheetNames(t.book), (std::vector<std::string>{"B", "A"}));
}

TEST(BookStore, ACopyLeavesItsSourcesOrderAndFormulasAlone) {
  TestBook t;
  vCellEngine& src = t.AddSheet("Src");
  src.SetGridSize(3, 2);
  src.AllowVertMoving = true;
  src.InitVertMovingSystem(true);
  // Brings the last column to the front, so the shown order differs from the original one and a
  // copy that reset the order would be noticed.
  src.MoveColumn(2, 0);
  src.SetCellText(0, 0, zvar("=5"));
  src.SetCellText(1, 0, zvar("=x0y0+1"));
  EXPECT_EQ(std::string(src.GetValue(0, 0).View()), "5");
  const std::vector<std::string> before = Look(src);
  // Kept only to compare addresses after the copy. The sheet still owns the object.
  ResourceManager* engine = src.Parser.get();
  vCellEngine* copy = t.book.CreateSheetCopy("Copy", false, false, false, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(src.Parser.get(), engine);  // the engine and its variables stay
  // The formula refers to the cell at 0,0, whose value is 5, so 5 + 1 gives 6 only if that
  // reference still resolves after the copy.
  EXPECT_EQ(std::string(src.GetValue(1, 0).View()), "6");
  EXPECT_EQ(Look(src), before);
  EXPECT_EQ(Text(*copy, 1, 0), "=x0y0+1");
}

TEST(SheetStore, TheFileFormsFailWithoutMakingFiles) {
  TestBook t;
  vCellEngine& s = t.AddSheet("S");
  s.SetCellText(2, 2, zvar("kept"));
  // The process id in the name keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("grid-store-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "missing.pak").string();
  EXPECT_FALSE(s.LoadFrom(AnsiString(missing.c_str())));
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The directories on this path do not exist, so the save has nowhere to put its file and must
  // report that.
  EXPECT_FALSE(s.SaveTo(AnsiString((dir / "no" / "such" / "x.pak").string().c_str()), true));
  // A file that is no package cannot be opened.
  const std::string bad = (dir / "bad.pak").string();
  {
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<unsigned char> junk(400, 0xFF);
    std::fwrite(junk.data(), 1, junk.size(), f);
    // Closing the file puts the buffered bytes on disk before the load below opens it.
    std::fclose(f);
  }
  EXPECT_FALSE(s.LoadFrom(AnsiString(bad.c_str())));
  // Neither the failed loads nor the failed save may have touched the sheet.
  EXPECT_EQ(Text(s, 2, 2), "kept");
  const std::string good = (dir / "good.pak").string();
  ASSERT_TRUE(s.SaveTo(AnsiString(good.c_str()), true));
  vCellEngine& back = t.AddSheet("T");
  back.Name = "S";
  EXPECT_TRUE(back.LoadFrom(AnsiString(good.c_str())));
  EXPECT_EQ(Text(back, 2, 2), "kept");
  std::filesystem::remove_all(dir);
}

}  // namespace
