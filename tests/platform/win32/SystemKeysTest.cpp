/*
 * Sends simulated clicks and keys to small window trees and checks which window receives what,
 * then does the same for keyboard layouts, window shapes and update regions. After simulated input
 * the tests run ProcessPendingMessages before they read the fixture's message log or the window
 * state.
 */
#include "platform/win32/InputSimulator.h"
#include "platform/win32/KeyboardLayout.h"
#include "platform/win32/Regions.h"
#include "platform/win32/GdiObjects.h"
#include "tests/platform/win32/WindowTestSupport.h"

namespace {

using SystemKeysTest = WindowSystemTest;

TEST_F(SystemKeysTest, RightClickAndMenuKeyAskTheParentForAContextMenu) {
  HWND form = TopLevel(10, 20, 200, 100);
  HWND child = Child(form, 30, 40, 50, 50);
  SetFocus(child);
  Settle();
  InputSimulator sim;
  sim.Click(child, 5, 6, MouseButton::Right);
  sim.KeyPress(VK_APPS);
  ProcessPendingMessages();
  // The input goes to the child, yet the requests are counted at the form: default handling passes
  // WM_CONTEXTMENU up to the parent and keeps the child in wParam.
  auto asks = log.Of(form, {WM_CONTEXTMENU});
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(HWND(asks[0].wParam), child);
  // The position is in screen coordinates: form corner, child offset and click point add up to
  // (45, 66).
  EXPECT_EQ(GET_X_LPARAM(asks[0].lParam), 10 + 30 + 5);
  EXPECT_EQ(GET_Y_LPARAM(asks[0].lParam), 20 + 40 + 6);
  // A request from the keyboard has no pointer position and carries -1 instead.
  EXPECT_EQ(asks[1].lParam, -1);
}

TEST_F(SystemKeysTest, AltF4ClosesTheTopLevelWindow) {
  HWND form = TopLevel(0, 0, 200, 100);
  HWND child = Child(form, 0, 0, 50, 50);
  SetFocus(child);
  Settle();
  InputSimulator sim;
  // Ctrl+F4 is the counter-case: the window must survive it, so the later close is due to Alt.
  sim.KeyPress(VK_F4, kModCtrl);
  ProcessPendingMessages();
  EXPECT_TRUE(IsWindow(form));
  sim.KeyPress(VK_F4, kModAlt);
  ProcessPendingMessages();
  EXPECT_EQ(log.Count(form, WM_CLOSE), 1u);
  EXPECT_FALSE(IsWindow(form));
}

TEST_F(SystemKeysTest, KeyboardLayoutsAreOnlyNames) {
  char name[KL_NAMELENGTH];
  ASSERT_TRUE(GetKeyboardLayoutName(name));
  EXPECT_STREQ(name, "00000409");
  HKL saved = GetKeyboardLayout(0);
  HKL russian = LoadKeyboardLayout("00000419", KLF_ACTIVATE);
  ASSERT_NE(russian, 0u);
  GetKeyboardLayoutName(name);
  EXPECT_STREQ(name, "00000419");
  // The return value is the layout that was active before the call, here the Russian one.
  EXPECT_EQ(ActivateKeyboardLayout(saved, 0), russian);
  GetKeyboardLayoutName(name);
  EXPECT_STREQ(name, "00000409");
  // Four digits are too few and G is no hexadecimal digit, so both names yield 0.
  EXPECT_EQ(LoadKeyboardLayout("0419", 0), 0u);
  EXPECT_EQ(LoadKeyboardLayout("0000041G", 0), 0u);
  EXPECT_EQ(ActivateKeyboardLayout(0x12345678, 0), 0u);
}

TEST_F(SystemKeysTest, AWindowShapeLimitsWhereThePointerReachesIt) {
  HWND form = TopLevel(0, 0, 200, 200);
  HWND round = Child(form, 100, 100, 50, 50);
  // After a successful call the window owns the region, which is why the handle is neither kept
  // nor deleted here.
  ASSERT_TRUE(SetWindowRgn(round, CreateEllipticRgn(0, 0, 50, 50), TRUE));
  EXPECT_EQ(WindowFromPoint(POINT{125, 125}), round);
  EXPECT_EQ(WindowFromPoint(POINT{101, 101}), form);  // a corner outside the ellipse
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that must already exist, hence the empty one. ERROR means
  // that the window has no shape.
  EXPECT_NE(GetWindowRgn(round, copy), ERROR);
  EXPECT_TRUE(PtInRegion(copy, 25, 25));
  SetWindowRgn(round, 0, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{101, 101}), round);
  EXPECT_EQ(GetWindowRgn(round, copy), ERROR);
  // Taken while copy is still alive, so copy is in both counts and only the region handed to the
  // window can make them differ.
  const size_t regions = GdiLiveObjectCount(OBJ_REGION);
  SetWindowRgn(round, CreateRectRgn(0, 0, 5, 5), FALSE);
  DestroyWindow(round);  // the window's region goes with it
  EXPECT_EQ(GdiLiveObjectCount(OBJ_REGION), regions);
  DeleteObject(copy);
}

TEST_F(SystemKeysTest, UpdateRegionAsARegion) {
  HWND form = TopLevel(0, 0, 100, 100);
  Settle();
  HRGN area = CreateRectRgn(10, 10, 20, 30);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(form, got, FALSE), NULLREGION);
  InvalidateRgn(form, area, FALSE);
  EXPECT_EQ(GetUpdateRgn(form, got, FALSE), SIMPLEREGION);
  RECT box;
  GetRgnBox(got, &box);
  EXPECT_EQ(box.bottom, 30);
  ValidateRgn(form, area);
  EXPECT_EQ(GetUpdateRgn(form, got, FALSE), NULLREGION);
  DeleteObject(area);
  DeleteObject(got);
}

}  // namespace
