// TVItemBox with its built-in vFileBox: the columns' geometry and texts, the
// selection and focus, the manager's items, the swallowed wheel, FieldInd
// and the press position.
#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Vitembox.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win32/SysColors.h"
#include "platform/win32/TestFixedFont.h"

namespace {

using ctltest::Rgb;

const TColor kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0);

// Draws one file-box item 200 x 20 on a white bitmap in the test face, whose
// characters are boxes 8 apart (x + 2 .. x + 7 of each): a column's text can
// be told by its pixels.
class FileBoxDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    files.AddFile("ABCDEFGHIJKLMNOPQRS", "x", 1536, TDateTime(2024, 3, 5) + TDateTime(14, 30, 0, 0));
    bitmap.SetSize(220, 20);
  }
  void Draw(TOwnerDrawState state = {}, int index = 0) {
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(kWhite);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(TRect(0, 0, 220, 20));
    c->Font()->SetName(kTestFixedFace);
    c->Font()->SetColor(kBlack);
    TRect item(0, 0, 200, 20);
    files.DrawItem(c, index, item, files.GetItemRef(index < 0 ? 0 : index), state);
  }
  TColor At(int x, int y = 10) { return bitmap.Canvas()->Pixels(x, y); }

  vFileBox files;
  TBitmap bitmap;
};

TEST_F(FileBoxDrawTest, DefaultColumnsShareTheItemByTheirFractions) {
  EXPECT_EQ(files.GetCountOfFields(), 3);
  Draw();
  struct Case {
    int x;
    bool text;
  } cases[] = {
      // Each text keeps 2 pixels from its cell's sides.
      {3, false},   // the name starts at the left edge + 1 + 2
      {4, true},
      {97, true},   // and runs to the end of its 100 pixels,
      {98, false},  // clipped 2 pixels before it
      {103, false},
      {115, false}, // the size "1.5" is right-aligned in the next 40, 2 pixels from their end
      {116, true},  {137, true},  {138, false}, {140, false},
      {143, false}, // the date fills the last 60, up to 2 pixels before the item's edge
      {144, true},  {197, true},  {199, false}, {202, false},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.x) == kBlack, c.text) << c.x;
}

TEST_F(FileBoxDrawTest, AColumnOfFractionZeroGivesUpItsPlace) {
  files.fractions[0] = 0;
  files.fractions[1] = 0.1f;
  EXPECT_EQ(files.GetCountOfFields(), 3);
  Draw();
  // The second text, right-aligned in 20 pixels, then the size in 40 and the date.
  for (int x : {4, 10}) EXPECT_EQ(At(x), kWhite) << x;
  for (int x : {16, 56, 66}) EXPECT_EQ(At(x), kBlack) << x;
  files.fractions[1] = 0;
  EXPECT_EQ(files.GetCountOfFields(), 2);
}

TEST_F(FileBoxDrawTest, TextsThatFillTheirColumnsKeepAGapBetweenThem) {
  // A second text that fills its column, right-aligned, against a size and a
  // name that fill theirs.
  files.fractions[1] = 0.2f;  // 40 pixels: 101 .. 141
  files.fractions[2] = 0.2f;  // 141 .. 181
  files.fractions[3] = 0;
  files.files.GetItem(0)->secondText = "SSSSSSSSSSSS";
  files.files.GetItem(0)->size = 1024u * 123456u;  // "123456.0", wider than its column
  files.fractions[0] = 0.5f;
  Draw();
  // Between the columns' texts: the margins of both, untouched.
  for (int x : {99, 100, 101, 102}) EXPECT_EQ(At(x), kWhite) << x;
  for (int x : {139, 140, 141, 142}) EXPECT_EQ(At(x), kWhite) << x;
  EXPECT_EQ(At(137), kBlack);
  EXPECT_EQ(At(177), kBlack);
}

TEST_F(FileBoxDrawTest, ColumnTexts) {
  struct Case {
    uint32_t size;
    const char* text;
  } cases[] = {{1536, "1.5"}, {100, "0.1"}, {0, "0.0"}, {1048576, "1024.0"}, {4294967295u, "4194304.0"}};
  vFileBox::VONEFILE file;
  file.name = "access.log";
  file.secondText = "second";
  for (const Case& c : cases) {
    file.size = c.size;
    EXPECT_EQ(vFileBox::ColumnText(file, 2), c.text) << c.size;
  }
  file.dateTime = TDateTime(2024, 3, 5) + TDateTime(14, 30, 0, 0);
  EXPECT_EQ(vFileBox::ColumnText(file, 0), "access.log");
  EXPECT_EQ(vFileBox::ColumnText(file, 1), "second");
  EXPECT_EQ(vFileBox::ColumnText(file, 3), DateTimeToStr(file.dateTime));
}

TEST_F(FileBoxDrawTest, SelectionColoursAndTheFocusFrameOfTheFocusedColumn) {
  Draw({odSelected});
  EXPECT_EQ(At(195, 2), TColor(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(At(4), TColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));

  // The frame goes round the focused column's cell only (the size, 101..141).
  files.focusedColumn = 2;
  Draw({odFocused});
  auto frameRow = [&](int from, int to) {
    int changed = 0;
    for (int x = from; x < to; ++x) changed += At(x, 1) != kWhite;
    return changed;
  };
  EXPECT_GT(frameRow(101, 141), 10);
  EXPECT_EQ(frameRow(0, 100), 0);
  EXPECT_EQ(frameRow(142, 220), 0);

  // A focused column that is not drawn gets no frame anywhere.
  for (int hidden : {1, 7}) {
    files.focusedColumn = hidden;
    Draw({odFocused});
    EXPECT_EQ(frameRow(0, 220), 0) << hidden;
  }
  // Nor does an index without an entry: only the background is filled.
  files.focusedColumn = 0;
  Draw({odFocused}, 3);
  EXPECT_EQ(frameRow(0, 220), 0);
  EXPECT_EQ(At(4), kWhite);
}

// A manager of three items that counts what it is asked.
class CountingManager : public vBoxItemManager {
public:
  int Count() override { return 3; }
  vItemRef GetItemRef(int index) override { return 100 + index; }
  bool FocusField(int field) override {
    focused.push_back(field);
    return true;
  }
  void DrawItem(TCanvas*, int index, TRect&, vItemRef ref, TOwnerDrawState) override {
    drawn.push_back(int(ref) - index);
  }
  std::vector<int> focused;
  std::vector<int> drawn;
};

class ItemBoxTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 320, 240);
    box = new TVItemBox(form.get());
    box->SetBounds(10, 10, 260, 120);
    form->Show();
    Pump();
  }
  TVItemBox* box = nullptr;
};

TEST_F(ItemBoxTest, ANewBoxShowsTheEmptyFileBox) {
  EXPECT_EQ(box->Parent(), form.get());
  EXPECT_EQ(box->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(box->Items()->Count(), 0);
  EXPECT_EQ(box->ItemManager(), box->FileBox());
  EXPECT_EQ(box->FileBox()->listBox, box);
  EXPECT_EQ(box->FileBox()->GetCountOfFields(), 3);
  EXPECT_EQ(box->MouseDownScreenX(), -1);
}

TEST_F(ItemBoxTest, ReloadItemsTakesTheManagersItems) {
  for (const char* name : {"access.log", "access.log.1", "error.log"})
    box->FileBox()->AddFile(name, "", 2048, TDateTime(2024, 1, 2));
  box->ReloadItems();
  ASSERT_EQ(box->Items()->Count(), 3);
  EXPECT_EQ(reinterpret_cast<vItemRef>(box->Items()->Objects(1)), box->FileBox()->GetItemRef(1));
  EXPECT_EQ(box->FileBox()->GetItemRef(3), 0);
  box->SetItemIndex(1);
  ctltest::SaveShot(form->Handle(), "item_box");

  CountingManager manager;
  box->SetItemManager(&manager);
  box->ReloadItems();
  ASSERT_EQ(box->Items()->Count(), 3);
  UpdateWindowTree(form->Handle());
  box->Repaint();
  // Every item is drawn with its own reference.
  ASSERT_FALSE(manager.drawn.empty());
  for (int d : manager.drawn) EXPECT_EQ(d, 100);

  // FieldInd reaches the manager only when it changes.
  box->SetFieldInd(2);
  box->SetFieldInd(2);
  box->SetFieldInd(0);
  EXPECT_EQ(manager.focused, (std::vector<int>{2, 0}));

  box->SetItemManager(nullptr);
  box->ReloadItems();  // without a manager the items stay
  EXPECT_EQ(box->Items()->Count(), 3);
  box->Repaint();
  box->Items()->Clear();
}

TEST_F(ItemBoxTest, TheWheelDoesNotScrollTheBox) {
  for (int i = 0; i < 30; ++i) box->FileBox()->AddFile("file" + IntToStr(i), "", uint32_t(i), TDateTime(2024, 1, 2));
  box->ReloadItems();
  auto* plain = new TListBox(form.get());
  plain->SetParent(form.get());
  plain->SetBounds(10, 140, 260, 60);
  for (int i = 0; i < 30; ++i) plain->Items()->Add("line");
  Pump();
  for (TCustomListBox* list : {static_cast<TCustomListBox*>(box), static_cast<TCustomListBox*>(plain)}) {
    list->SetFocus();
    sim.MoveTo(list->Handle(), 20, 20);
    sim.Wheel(-2);
    Pump();
  }
  EXPECT_EQ(box->TopIndex(), 0);
  EXPECT_GT(plain->TopIndex(), 0);
}

TEST_F(ItemBoxTest, APressKeepsItsScreenPositionUntilTheRelease) {
  TPoint pressedAt(-1, -1);
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    pressedAt = TPoint(box->MouseDownScreenX(), box->MouseDownScreenY());
  };
  sim.Click(box->Handle(), 30, 40);
  Pump();
  // The screen position is taken after the handlers ran, and X is cleared at release.
  EXPECT_EQ(pressedAt, TPoint(-1, -1));
  const TPoint screen = box->ClientToScreen(TPoint(30, 40));
  EXPECT_EQ(box->MouseDownScreenY(), screen.y);
  EXPECT_EQ(box->MouseDownScreenX(), -1);
}

}  // namespace
