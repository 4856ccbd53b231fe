/*
 * Registry calls yield no key here: path requests return 0 without a dialog being expected, while
 * a forced value returns 0 and shows exactly one message box.
 */
#include "QolnLib/services/Registry.h"

#include <gtest/gtest.h>

#include "platform/ui/UiService.h"

TEST(Registry, NoKeysAndTheFailureIsShown) {
  EXPECT_EQ(ForceRegPath(zvar("Software\\Orvanta\\Settings"), HKEY_LOCAL_MACHINE), 0u);
  EXPECT_EQ(ForceRegPath(zvar(""), HKEY_CURRENT_USER), 0u);

  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  EXPECT_EQ(ForceRegistryValue("Software\\Orvanta", "Path", "/opt/orvanta", REG_SZ), 0);
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Inst error");
  EXPECT_EQ(boxes[0].Caption, "Stop");
}
