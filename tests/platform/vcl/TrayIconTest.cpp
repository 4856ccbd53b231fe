/*
 * Checks that a tray icon fires its click events only while visible, keeps an icon object, and
 * opens its popup menu on a context click until that menu is deleted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Menus.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win32/WindowSystem.h"

namespace {

TEST(TrayIconTest, HoldsStateAndClicksOnlyWhenShown) {
  TTrayIcon tray(nullptr);
  int clicks = 0, doubles = 0;
  tray.OnClick = [&](TObject* s) {
    EXPECT_EQ(s, &tray);
    ++clicks;
  };
  tray.OnDblClick = [&](TObject*) { ++doubles; };
  tray.SetHint("Orvanta");
  EXPECT_EQ(tray.Hint(), "Orvanta");
  EXPECT_FALSE(tray.Visible());
  tray.Click();
  EXPECT_EQ(clicks, 0);
  tray.SetVisible(true);
  tray.Click();
  tray.DblClick();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 1);
  ASSERT_NE(tray.Icon(), nullptr);
  TIcon icon;
  // Assigning null afterwards must not leave Icon() null.
  tray.SetIcon(&icon);
  tray.SetIcon(nullptr);
  EXPECT_NE(tray.Icon(), nullptr);
}

TEST(TrayIconTest, RightClickOpensItsMenuAndAFreedMenuIsDropped) {
  ResetInputState();
  auto owner = std::make_unique<TComponent>(nullptr);
  TTrayIcon* tray = new TTrayIcon(owner.get());
  // Has no owner, so the test deletes it itself. The tray has to notice that and drop its pointer,
  // or the second ContextClick would use a dead menu.
  auto* menu = new TPopupMenu(nullptr);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Show");
  menu->Items()->Add(item);
  tray->SetPopupMenu(menu);
  tray->SetVisible(true);
  tray->ContextClick(300, 200);
  ASSERT_NE(menu->Window(), nullptr);
  EXPECT_EQ(menu->PopupComponent, tray);
  delete menu;
  EXPECT_EQ(tray->PopupMenu(), nullptr);
  tray->ContextClick(300, 200);  // nothing left to show
  owner.reset();
  ProcessPendingMessages();
}

}  // namespace
