/*
 * Checks general control helpers: choosing and reading combo box items, resolving colours, sizing
 * bitmaps, numbering cursors, shortening text and translating shift states. Several tests run a
 * table of inputs through one call. The rows of the first combo box table share one box, so their
 * order matters: each starts from the selection the row before it left. The cursor names are
 * registered before they are loaded, because loading an unknown name throws.
 */
#include <gtest/gtest.h>

#include "QolnLib/controls/Vclutil.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/SysColors.h"

namespace {

TEST(VclutilTest, SelectComboBoxItemByText) {
  TComboBox box(nullptr);
  box.Items()->Add("one");
  box.Items()->Add("Two");
  box.Items()->Add("two");
  struct Case {
    const char* text;
    bool result;
    int index;
  } cases[] = {{"two", true, 2}, {"_first", true, 0}, {"_last", true, 2}, {"TWO", false, 2}, {"", false, 2}};
  for (const auto& c : cases) {
    // Case counts, so "two" picks index 2 and not "Two" at 1. "TWO" and the empty text match
    // nothing: they return false and leave the index at 2, where "_last" had put it.
    EXPECT_EQ(SelectComboBoxItem(c.text, &box), c.result) << c.text;
    EXPECT_EQ(box.ItemIndex(), c.index) << c.text;
    if (c.result) {
      EXPECT_EQ(GetComboBoxText(&box), (*box.Items())[c.index]);
    }
  }
}

TEST(VclutilTest, SelectComboBoxItemOnEmptyList) {
  TComboBox box(nullptr);
  // The last index of an empty list is -1, which also means no selection, yet the call reports
  // success. "_first" fails on the same list.
  EXPECT_TRUE(SelectComboBoxItem("_last", &box));
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_FALSE(SelectComboBoxItem("_first", &box));
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(VclutilTest, GetComboBoxTextWithoutSelection) {
  TComboBox plain(nullptr);
  plain.SetText("typed");
  EXPECT_EQ(GetComboBoxText(&plain), "typed");

  TComboBox list(nullptr);
  list.SetStyle(csDropDownList);
  list.Items()->Add("a");
  EXPECT_EQ(GetComboBoxText(&list), "");

  // Only a plain TComboBox answers with its edit text.
  TCustomComboBox derived(nullptr);
  derived.SetText("typed");
  EXPECT_EQ(GetComboBoxText(&derived), "");
}

TEST(VclutilTest, SysColorToRGBResolvesOnlySystemColours) {
  // The high bit marks a system colour and the low part, 5, is the index of COLOR_WINDOW. Values
  // without that bit come back unchanged.
  EXPECT_EQ(SysColorToRGB(int(0x80000005)), int(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(SysColorToRGB(0x00FF0000), 0x00FF0000);
  EXPECT_EQ(SysColorToRGB(0), 0);
}

TEST(VclutilTest, SetBitmapSize) {
  TBitmap bitmap;
  SetBitmapSize(&bitmap, 30, 20);
  EXPECT_EQ(bitmap.Width(), 30);
  EXPECT_EQ(bitmap.Height(), 20);
  // A null bitmap must be ignored; the check is that the call returns.
  SetBitmapSize(nullptr, 1, 1);
}

TEST(VclutilTest, VLoadCursorKeepsOneNumberPerCursor) {
  RegisterNamedCursor("UPDOWNTUNE", POINT{8, 8});
  RegisterNamedCursor("LEFTRIGHTTUNE", POINT{8, 8});
  const int a = VLoadCursor("UPDOWNTUNE");
  const int b = VLoadCursor("LEFTRIGHTTUNE");
  EXPECT_GE(a, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(VLoadCursor("UPDOWNTUNE"), a);
  // The number is an index into the screen's cursors, so a control can use it as its cursor value.
  EXPECT_EQ(Screen->Cursors(a), LoadCursor(0, "UPDOWNTUNE"));
}

TEST(VclutilTest, VLoadCursorOfUnknownNameThrows) {
  try {
    VLoadCursor("NOSUCHCURSOR");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Ошибка загрузки:NOSUCHCURSOR");
  }
}

TEST(VclutilTest, SafeTxtLineChange) {
  struct Case {
    const char* text;
    int maxLength, tailLength;
    const char* expected;
  } cases[] = {
      {"0123456789", 6, 2, "0123...89"},
      {"0123456789", 10, 2, "0123456789"},
      {"0123456789", 2, 3, "...789"},
      {"0123", 2, 9, "...0123"},
      {"a\tb\x1F", 10, 2, "a?b\x1F"},
      {"", 0, 0, ""},
  };
  // In the first row 10 characters exceed 6, so 6 - 2 = 4 are kept in front and 2 behind the dots;
  // the result, 9 long, may exceed the limit. With a tail of 3 over a limit of 2 no front is left,
  // and a tail longer than the text gives all of it. A tab becomes a question mark, but \x1F
  // stays.
  for (const auto& c : cases)
    EXPECT_EQ(SafeTxtLineChange(c.text, c.maxLength, c.tailLength), c.expected) << c.text;
}

TEST(VclutilTest, ShiftStateToVCL) {
  vShiftState state;
  state << vsShift << vsCtrl << vsLeft << vsRight;
  TMouseButton button = mbMiddle;
  TShiftState shift;
  shift << ssDouble;
  // With left and right both down, left decides the button and right is not reported. Flags are
  // added to what the caller's set held, so ssDouble survives.
  vShiftStateToVCL(state, button, shift);
  EXPECT_EQ(button, mbLeft);
  EXPECT_TRUE(shift.Contains(ssShift) && shift.Contains(ssCtrl) && shift.Contains(ssLeft) && shift.Contains(ssDouble));
  EXPECT_FALSE(shift.Contains(ssRight) || shift.Contains(ssAlt));

  vShiftState middle;
  middle << vsAlt << vsMiddle;
  TShiftState s2;
  vShiftStateToVCL(middle, button, s2);
  EXPECT_EQ(button, mbMiddle);
  EXPECT_TRUE(s2.Contains(ssAlt) && s2.Contains(ssMiddle));

  button = mbRight;
  TShiftState s3;
  // A state without a mouse button leaves the caller's button as it was.
  vShiftStateToVCL(vShiftState(), button, s3);
  EXPECT_EQ(button, mbRight);
  EXPECT_TRUE(s3 == TShiftState());
}

TEST(VclutilTest, ControlLinkerIsANamedMarker) {
  TComponent owner(nullptr);
  auto* linker = new TControlLinker(&owner);
  linker->SetName("Linker");
  EXPECT_EQ(linker->Value, 0);
  EXPECT_EQ(owner.FindComponent("Linker"), linker);
}

}  // namespace
