// TItemList and TNamedImageSource: columns from a specification, items by
// name, refreshing in place, the drawing of colour and image cells, and the
// image cache's lifetime rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/VclutilItemList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/Paint.h"

namespace {

namespace fs = std::filesystem;
using ctltest::Rgb;

// Whether any pixel of a client rectangle of the control shows the colour.
bool AreaShows(TWinControl* control, const TRect& r, TColor colour) {
  // Invalidate and Update force a repaint before the pixels are read, so the answer shows the
  // items as they are now. The scan leaves out Right and Bottom and stops at the first match.
  control->Invalidate();
  control->Update();
  HDC dc = GetDC(control->Handle());
  bool found = false;
  for (int y = r.Top; y < r.Bottom && !found; ++y)
    for (int x = r.Left; x < r.Right && !found; ++x) found = TColor(GetPixel(dc, x, y)) == colour;
  ReleaseDC(control->Handle(), dc);
  return found;
}

// Puts a header above an owner-drawn list box on one form and joins both to a TItemList. Both
// controls start at x = 0 of the form, so a section's Left and Right also bound its cells in a
// list line.
class ItemListTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 420, 240);
    header = new THeaderControl(form.get());
    header->SetParent(form.get());
    header->SetBounds(0, 0, 400, 20);
    // The expected section widths are worked out from this size: a caption of four letters gives 4
    // * 8 + 6 = 38 pixels.
    header->Font()->SetSize(8);
    list = new TListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(0, 20, 400, 180);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    items.JoinVisualizators(list, header);
    form->Show();
    Pump();
  }
  void TearDown() override {
    // Each line's object pointer refers to a record held by items, so the lines are dropped while
    // those records still exist; items itself is destroyed only after TearDown.
    list->Clear();
    FormTest::TearDown();
  }
  // Two columns of 120 pixels.
  void TwoColumns() {
    items.SetColumns("A;20;500|B;20;500", true);
    // By the caption rule a one-letter caption would give only 1 * 8 + 6 = 14 pixels, so the
    // widths are set by hand, inside the limits of 20 and 500.
    for (int i = 0; i < 2; ++i) header->Sections()->Items(i)->SetWidth(120);
  }
  THeaderSection* Section(int i) { return header->Sections()->Items(i); }

  THeaderControl* header = nullptr;
  TListBox* list = nullptr;
  TItemList items;
};

TEST_F(ItemListTest, SetColumnsSizesSectionsFromCaptionAndFontSize) {
  // Both captions have four letters, so both sections are 38 wide. The width is not raised to the
  // minimum of 50 for Name, while the zero limits of Size are replaced by the width itself.
  items.SetColumns("Name;50;200|Size;0;0", false);
  ASSERT_EQ(header->Sections()->Count(), 2);
  struct Expected {
    const char* text;
    int width, minWidth, maxWidth;
  } expected[] = {{"Name", 38, 50, 200}, {"Size", 38, 38, 38}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Section(i)->Text(), expected[i].text);
    EXPECT_EQ(Section(i)->Width(), expected[i].width) << i;
    EXPECT_EQ(Section(i)->MinWidth(), expected[i].minWidth) << i;
    EXPECT_EQ(Section(i)->MaxWidth(), expected[i].maxWidth) << i;
  }

  // Without the clear flag the sections add up; a column without three
  // fields (an empty one counts as missing) is skipped; limits may be hex.
  items.SetColumns("Date;$40;0x80|Bad;;9|Two;1", false);
  // The two sections of the first call stay and only Date joins them, at index 2.
  ASSERT_EQ(header->Sections()->Count(), 3);
  EXPECT_EQ(Section(2)->Text(), "Date");
  // The minimum $40 is 4 * 16 = 64 and the maximum 0x80 is 8 * 16 = 128.
  EXPECT_EQ(Section(2)->MinWidth(), 64);
  EXPECT_EQ(Section(2)->MaxWidth(), 128);

  // The clear flag removes the three earlier sections. The quotes are taken off before the width
  // is worked out, otherwise six characters would give 54 instead of 38.
  items.SetColumns("\"Only\";1;2", true);
  ASSERT_EQ(header->Sections()->Count(), 1);
  EXPECT_EQ(Section(0)->Text(), "Only");
  EXPECT_EQ(Section(0)->Width(), 4 * 8 + 6);

  TItemList unjoined;
  unjoined.SetColumns("X;1;2", true);  // no header: nothing to do
}

TEST_F(ItemListTest, AddItemTwiceWithOneNameKeepsOneLineWithTheSecondCells) {
  items.AddItem("first", "1;2");
  items.AddItem("log", "a;b;c");
  items.AddItem("log", "x;;y");
  ASSERT_EQ(list->Items()->Count(), 2);
  ASSERT_EQ(items.items.count, 2);
  SStrings* item = items.items.FindByName("log");
  ASSERT_NE(item, nullptr);
  // The empty field between the two separators is dropped, so "x;;y" gives two cells and y moves
  // up to index 1. The three cells of the first call are gone.
  EXPECT_EQ(item->count, 2);
  EXPECT_EQ((*item)[0], "x");
  EXPECT_EQ((*item)[1], "y");
  // The number is the zero-based line of the item. It stays 1 because the second call reused the
  // line, and that line's object pointer leads back to the same record.
  EXPECT_EQ(item->number, 1);
  EXPECT_EQ(reinterpret_cast<SStrings*>(list->Items()->Objects(1)), item);

  // Past 512 cells the split fails before anything changes.
  std::string many;
  for (int i = 0; i < 513; ++i) many += "c;";
  // 513 cells are one too many. The throw is tried with a known and with a new name: the first
  // must keep its old cells, the second must not add a line.
  EXPECT_THROW(items.AddItem("log", AnsiString(many)), const char*);
  EXPECT_THROW(items.AddItem("new", AnsiString(many)), const char*);
  EXPECT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(items.items.FindByName("log"), item);
  EXPECT_EQ((*item)[0], "x");
}

TEST_F(ItemListTest, RefreshItemInvalidatesItsLineOnlyWhenTheCellsChange) {
  items.AddItem("a", "1;2");
  items.AddItem("b", "3;4");
  Pump();
  // Adding the items has left the list needing a paint. Emptying the update region here means that
  // whatever GetUpdateRect reports later comes from RefreshItem alone.
  ValidateRect(list->Handle(), nullptr);
  RECT update{};

  items.RefreshItem("b", "3;4");
  EXPECT_FALSE(GetUpdateRect(list->Handle(), &update, FALSE));
  items.RefreshItem("nobody", "5");
  EXPECT_FALSE(GetUpdateRect(list->Handle(), &update, FALSE));

  items.RefreshItem("b", "3;5");
  ASSERT_TRUE(GetUpdateRect(list->Handle(), &update, FALSE));
  const TRect line = list->ItemRect(1);
  EXPECT_EQ(update.left, line.Left);
  EXPECT_EQ(update.top, line.Top);
  EXPECT_EQ(update.right, line.Right);
  EXPECT_EQ(update.bottom, line.Bottom);
  EXPECT_EQ((*items.items.FindByName("b"))[1], "5");
}

TEST_F(ItemListTest, AColourDefinitionColoursItsCellAndTheCellsAfterIt) {
  items.SetColumns("A;20;500|B;20;500|C;20;500|D;20;500", true);
  // Four sections of 90 pixels take 360, which fits the list's width of 400, so no probed cell is
  // cut off.
  for (int i = 0; i < 4; ++i) Section(i)->SetWidth(90);
  list->Font()->SetSize(12);
  // More and After carry no colour of their own and take that of the cell before them: red for the
  // first two cells, blue from the third on. The second item shows that the colour does not run
  // over into the next line.
  items.AddItem("line", "[Color#clRed]Error;More;[Color#clBlue]Mine;After");
  items.AddItem("plain", "Quiet;Text");
  const TRect line = list->ItemRect(0), next = list->ItemRect(1);
  // Joins a section's horizontal span with a line's top and bottom to get the rectangle of one
  // cell.
  auto cell = [&](const TRect& row, int i) {
    return TRect(row.Left + Section(i)->Left(), row.Top, row.Left + Section(i)->Right(), row.Bottom);
  };
  const TColor red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  struct Case {
    TRect area;
    TColor colour;
    bool shown;
  } cases[] = {
      {cell(line, 0), red, true},   {cell(line, 1), red, true},    {cell(line, 2), blue, true},
      {cell(line, 2), red, false},  {cell(line, 3), blue, true},   {cell(next, 0), red, false},
      {cell(next, 1), blue, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AreaShows(list, c.area, c.colour), c.shown) << c.area.Left << "," << c.area.Top;
  ctltest::SaveShot(form->Handle(), "item_list_colours");
}

TEST_F(ItemListTest, CellsBeyondTheSectionsAreNotDrawn) {
  TwoColumns();
  list->Font()->SetSize(12);
  list->Font()->SetColor(Rgb(0, 0, 0));
  // The red of the third cell would carry over to the fourth, so the red search below covers both;
  // the black search looks for text in the list's own font colour.
  items.AddItem("wide", "one;two;[Color#clRed]three;four");
  items.AddItem("short", "only");
  const TRect line = list->ItemRect(0), shortLine = list->ItemRect(1);
  // Nothing right of the last section: the third cell has no column.
  EXPECT_FALSE(AreaShows(list, TRect(line.Left + 241, line.Top, line.Right, line.Bottom - 1), Rgb(255, 0, 0)));
  EXPECT_FALSE(AreaShows(list, TRect(line.Left + 241, line.Top, line.Right, line.Bottom - 1), Rgb(0, 0, 0)));
  // Each column ends in a silver line, a column without a cell too, and the line has a silver bottom.
  const TColor silver = TColor(0xC0C0C0);
  for (const TRect& row : {line, shortLine})
    for (int x : {117, 237}) EXPECT_EQ(ctltest::ScreenPixel(list, row.Left + x, row.Top + 5), silver) << x;
  // x = 300 lies beyond the last section's end at 240, so the bottom line runs on past the
  // columns.
  EXPECT_EQ(ctltest::ScreenPixel(list, line.Left + 300, line.Bottom - 1), silver);
}

// Adds two one-colour bitmap files in a temporary folder and an image source. The process id in
// the folder name keeps test programs running at the same time apart.
class NamedImageTest : public ItemListTest {
protected:
  void SetUp() override {
    ItemListTest::SetUp();
    dir = fs::temp_directory_path() / ("orvt_item_list_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    a = Picture("a.bmp", 16, Rgb(0, 160, 0));
    b = Picture("b.bmp", 10, Rgb(200, 0, 200));
  }
  void TearDown() override {
    ItemListTest::TearDown();
    fs::remove_all(dir);
  }
  // Saves a square of one colour and returns its full path, which the tests use both as the
  // image's name and as the file to load.
  AnsiString Picture(const char* name, int size, TColor colour) {
    TBitmap bitmap;
    bitmap.SetSize(size, size);
    bitmap.Canvas()->Brush()->SetColor(colour);
    bitmap.Canvas()->FillRect(TRect(0, 0, size, size));
    const AnsiString path((dir / name).string());
    bitmap.SaveToFile(path);
    return path;
  }

  fs::path dir;
  AnsiString a, b;
  // As a member of the derived fixture it is destroyed before items, which may still point at it;
  // TearDown has cleared the list by then.
  TNamedImageSource source;
};

TEST_F(NamedImageTest, WithoutKeepLoadedTheNextFetchFreesThePreviousImage) {
  TImage* first = source.GetImage(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 16);
  EXPECT_EQ(first->Hint(), a);
  // From here on first must not be used: without keepLoaded a returned image lives only until the
  // next successful fetch.
  ASSERT_NE(source.GetImage(b), nullptr);
  ASSERT_EQ(source.images.count, 1);
  EXPECT_EQ(source.images.First()->name, b);

  // A file that cannot be read gives nothing and leaves the cache alone.
  EXPECT_EQ(source.GetImage(AnsiString((dir / "missing.bmp").string())), nullptr);
  EXPECT_EQ(source.images.count, 1);

  source.keepLoaded = 1;
  // With keepLoaded set, b stays in the cache and a is loaded beside it, which makes two. Asking
  // for a again returns the same pointer and adds nothing.
  TImage* kept = source.GetImage(a);
  EXPECT_EQ(source.GetImage(a), kept);
  EXPECT_EQ(source.images.count, 2);
}

TEST_F(NamedImageTest, ImagesOfTheControlComeFirst) {
  auto* placed = ctltest::MakePicture(form.get(), 8, 8, Rgb(1, 2, 3));
  placed->SetParent(form.get());
  placed->SetHint(a);
  // The source now looks among the form's children for a Hint equal to the name. A match is
  // returned as it is and never enters the cache, so the count stays 0.
  source.control = form.get();
  EXPECT_EQ(source.GetImage(a), placed);
  EXPECT_EQ(source.images.count, 0);
  // A name no child carries is loaded from its file.
  ASSERT_NE(source.GetImage(b), nullptr);
  EXPECT_EQ(source.images.count, 1);
}

TEST_F(NamedImageTest, AnImageCellDrawsThePictureThenItsText) {
  TwoColumns();
  items.imageSource = &source;
  list->Font()->SetSize(12);
  // An image cell is written {file|text}, and its text may start with a colour definition.
  items.AddItem("pics", "{" + a + "|[Color#clRed]Label};{" + AnsiString((dir / "none.bmp").string()) + "|Lost}");
  const TRect line = list->ItemRect(0);
  EXPECT_EQ(ctltest::ScreenPixel(list, line.Left + 3, line.Top + 3), Rgb(0, 160, 0));
  // The picture is 16 pixels wide, so the red text is looked for from 16 on and must not reach
  // into the picture. The right end, 116, stops short of the silver line at 117.
  EXPECT_TRUE(AreaShows(list, TRect(line.Left + 16, line.Top, line.Left + 116, line.Bottom), Rgb(255, 0, 0)));
  EXPECT_FALSE(AreaShows(list, TRect(line.Left, line.Top, line.Left + 16, line.Bottom - 1), Rgb(255, 0, 0)));
  // A picture that cannot be read leaves its whole cell empty (its text would be red too).
  EXPECT_FALSE(AreaShows(list, TRect(line.Left + 121, line.Top, line.Left + 236, line.Bottom - 1), Rgb(255, 0, 0)));
  ctltest::SaveShot(form->Handle(), "item_list_images");
}

}  // namespace
