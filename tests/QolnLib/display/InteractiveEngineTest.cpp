// The interactive engine base: held keys, colours kept in the driver's
// presets, the hit tests and the invalidation of the view.
#include "QolnLib/display/vInteractiveEngine.h"

#include <gtest/gtest.h>

#include "platform/win32/Paint.h"
#include "platform/win32/SysColors.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

namespace {

// Runs the engine base through a subclass that only supplies the key handler the base asks for and
// declines each key. The tests set the engine's public fields by hand. A driver placed in
// DisplayDriver holds the presets behind the colour accessors, takes over the origin from
// SetXYOffset and leads through its CanvasSet to the window that gets invalidated. Whether the
// engine deletes that driver depends on OwnsDisplayDriver, so a driver on the stack is taken out
// of DisplayDriver before the test ends.
class PlainEngine : public vInteractiveEngine {
public:
  bool ProcessCommandKey(uint16_t) override { return false; }
};

TEST(InteractiveEngine, HeldKeysFollowKeyDownAndKeyUp) {
  struct Step {
    bool down;
    uint16_t key;
    bool shift, ctrl;  // held afterwards
  };
  PlainEngine e;
  // The codes are Win32 virtual keys: 17 is Ctrl, 16 is Shift and 65 is the letter A. All steps
  // run on one engine, so each row builds on those before it. The letter changes neither flag, and
  // the second release of Ctrl finds it already up.
  const Step steps[] = {
      {true, 17, false, true},  {true, 16, true, true},  {true, 65, true, true},
      {false, 16, false, true}, {false, 17, false, false}, {false, 17, false, false},
  };
  for (const Step& s : steps) {
    uint16_t key = s.key;
    vShiftState shift;
    // Only Alt is passed in, so a Shift or Ctrl found in HeldKeys must come from the key codes,
    // while ShiftState has to equal this argument.
    shift.Include(vssAlt);
    if (s.down)
      e.KeyDown(key, shift, nullptr);
    else
      e.KeyUp(key, shift, nullptr);
    EXPECT_EQ(key, s.key);  // the key is left as it came
    EXPECT_EQ(e.HeldKeys.Contains(vssShift), s.shift) << s.key;
    EXPECT_EQ(e.HeldKeys.Contains(vssCtrl), s.ctrl) << s.key;
    EXPECT_TRUE(e.ShiftState == shift);
  }
}

TEST(InteractiveEngine, ColoursLiveInTheDriversPresets) {
  PlainEngine e;
  // Without a driver: 1, and setting does nothing.
  EXPECT_EQ(e.GetColorOfSelection(), TColor(1));
  e.SetColorOfSelection(0x123456);
  EXPECT_EQ(e.GetColorOfSelection(), TColor(1));

  VCLDisplayDriver driver;
  e.DisplayDriver = &driver;
  struct Accessor {
    TColor (vInteractiveEngine::*get)();
    void (vInteractiveEngine::*set)(TColor);
    bool pen;
    int preset;
  };
  const Accessor accessors[] = {
      {&vInteractiveEngine::GetColorOfSelection, &vInteractiveEngine::SetColorOfSelection, false, 14},
      {&vInteractiveEngine::GetColorOfHGrid, &vInteractiveEngine::SetColorOfHGrid, true, 8},
      {&vInteractiveEngine::GetColorOfVGrid, &vInteractiveEngine::SetColorOfVGrid, true, 7},
      {&vInteractiveEngine::GetColorOfFocus, &vInteractiveEngine::SetColorOfFocus, false, 11},
      {&vInteractiveEngine::GetColorOfMarkedLine, &vInteractiveEngine::SetColorOfMarkedLine, false, 12},
      {&vInteractiveEngine::GetColorOfOutBk, &vInteractiveEngine::SetColorOfOutBk, false, 13},
      {&vInteractiveEngine::GetColorOfBk, &vInteractiveEngine::SetColorOfBk, false, 9},
  };
  TColor colour = 0x010203;
  for (const Accessor& a : accessors) {
    // Each row gets a colour of its own, 0x020304 for the first and 0x030405 for the second, so a
    // getter that reads another row's preset returns the wrong value.
    colour += 0x010101;
    // A GDI pen or brush cannot be recoloured in place. The old handle is kept to show that the
    // setter made a new object and did not just change the fields.
    const HGDIOBJ before = a.pen ? HGDIOBJ(driver.PenPreset(a.preset)->handle) : HGDIOBJ(driver.BrushPreset(a.preset)->handle);
    (e.*a.set)(colour);
    EXPECT_EQ((e.*a.get)(), colour) << a.preset;
    if (a.pen) {
      EXPECT_EQ(driver.PenPreset(a.preset)->color, colour);
      EXPECT_EQ(driver.PenPreset(a.preset)->logPen.lopnColor, COLORREF(colour));
      EXPECT_NE(HGDIOBJ(driver.PenPreset(a.preset)->handle), before);
    } else {
      EXPECT_EQ(driver.BrushPreset(a.preset)->color, colour);
      EXPECT_EQ(driver.BrushPreset(a.preset)->logBrush.lbColor, COLORREF(colour));
      EXPECT_NE(HGDIOBJ(driver.BrushPreset(a.preset)->handle), before);
    }
  }
  // A system colour is stored as the RGB value it has now, not as its code.
  e.SetColorOfBk(TColor(0x80000000u | COLOR_BTNFACE));
  EXPECT_EQ(e.GetColorOfBk(), TColor(GetSysColor(COLOR_BTNFACE)));
  // The driver was declared after the engine and is destroyed before it, so the engine must not
  // keep the pointer.
  e.DisplayDriver = nullptr;
}

TEST(InteractiveEngine, IsInRectsNormalisesAndAnswersWithTheListsOwnRectangle) {
  PlainEngine e;
  ObjArray<vRect<int>> rects;
  EXPECT_EQ(e.IsInRects(5, 5, rects), nullptr);
  rects.Add(vRect<int>(20, 20, 30, 30));
  rects.Add(vRect<int>(10, 10, 0, 0));  // reversed
  rects.Add(vRect<int>(0, 0, 6, 6));
  // Normalised, the second rectangle runs from 0,0 to 10,10. The third also covers 5,5, so this
  // address shows that list order decides.
  EXPECT_EQ(e.IsInRects(5, 5, rects), &rects.data[1]);  // the first match, not a copy
  EXPECT_EQ(rects.data[1].left, 10);                     // left as it was stored
  EXPECT_EQ(e.IsInRects(30, 30, rects), &rects.data[0]);  // edges count
  EXPECT_EQ(e.IsInRects(31, 5, rects), nullptr);
}

TEST(InteractiveEngine, IsInPixRectCountsEveryBorderLine) {
  PlainEngine e;
  e.SetXYOffset(10, 20);
  e.SetVisualSize(100, 50);
  struct Case {
    int x, y;
    bool inside;
  };
  // The far edges are offset plus size, 10 + 100 = 110 and 20 + 50 = 70, and both still count as
  // inside. The first values outside are one pixel further, 111 and 71, or one pixel before the
  // offset, 9 and 19.
  for (const Case& c : {Case{10, 20, true}, Case{110, 20, true}, Case{10, 70, true}, Case{110, 70, true},
                        Case{60, 45, true}, Case{9, 45, false}, Case{111, 45, false}, Case{60, 19, false},
                        Case{60, 71, false}})
    EXPECT_EQ(e.IsInPixRect(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(InteractiveEngine, InvalidateAddsTheViewSizeAtTheClientOrigin) {
  TestWindow window(300, 200);
  CANVASCOMMONSET set;
  VCLDisplayDriver driver;
  driver.CanvasSet = &set;
  PlainEngine e;
  e.DisplayDriver = &driver;
  e.SetXYOffset(40, 30);
  EXPECT_EQ(driver.OriginX, 40);
  EXPECT_EQ(driver.OriginY, 30);
  e.Invalidate();  // no window yet: nothing
  set.WindowHandle = window.hwnd;
  // Empties the window's update region, so what is read below comes from the calls that follow.
  ValidateRect(window.hwnd, nullptr);
  e.SetVisualSize(120, 60);
  e.Refresh();
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window.hwnd, &update, FALSE));
  // The view's offset is not added. With it the rectangle would run from 40,30 to 160,90.
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.right, 120);
  EXPECT_EQ(update.bottom, 60);
  e.DisplayDriver = nullptr;
}

TEST(InteractiveEngine, DeleteCanvasDeletesOnlyAnOwnedDriver) {
  VCLDisplayDriver kept;
  {
    PlainEngine e;
    e.DisplayDriver = &kept;
    e.DeleteCanvas();
    EXPECT_EQ(e.DisplayDriver, &kept);
    EXPECT_FALSE(e.OwnsDisplayDriver);
    e.DisplayDriver = nullptr;
  }
  PlainEngine e;
  auto* owned = new VCLDisplayDriver;
  owned->OwnerEngine = &e;
  e.DisplayDriver = owned;
  // The flag and the pointer belong together: the flag lets DeleteCanvas delete whatever
  // DisplayDriver points to, so it must only go with a driver made by new.
  e.OwnsDisplayDriver = true;
  e.DeleteCanvas();
  EXPECT_EQ(e.DisplayDriver, nullptr);
  EXPECT_FALSE(e.OwnsDisplayDriver);
  // An engine that still owns its driver deletes it when it goes (the sanitizer sees a leak otherwise).
  PlainEngine last;
  last.DisplayDriver = new VCLDisplayDriver;
  last.OwnsDisplayDriver = true;
}

}  // namespace
