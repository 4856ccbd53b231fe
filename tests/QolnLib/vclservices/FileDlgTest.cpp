/*
 * Checks FileDlg without a real dialog: a ScriptedUiService, put in place through a
 * UiServiceGuard, gives the answer set with Choose, and its Calls tell afterwards what was asked.
 * The answer has to be set before the call that uses it.
 */
#include <gtest/gtest.h>

#include "QolnLib/vclservices/FileDlg.h"
#include "platform/ui/UiService.h"

namespace {

TEST(FileDlg, ChosenNameOrEmptyWhenCancelled) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  ui.Choose(AnsiString("/tmp/orv_filedlg_open.txt"));
  EXPECT_EQ(FileDlg(true, "Open log", "txt", "Text|*.txt", "/tmp"), AnsiString("/tmp/orv_filedlg_open.txt"));
  ui.Choose(std::nullopt);
  EXPECT_EQ(FileDlg(false, "Save as", "prj", "Projects|*.prj", "/tmp"), AnsiString());
  ASSERT_EQ(ui.Calls.size(), 2u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_EQ(ui.Calls[0].Text, AnsiString("Open log"));
  EXPECT_EQ(ui.Calls[0].Answer, 1);
  EXPECT_EQ(ui.Calls[1].Text, AnsiString("Save as"));
  EXPECT_EQ(ui.Calls[1].Answer, 0);
}

TEST(FileDlg, SaveGetsTheDefaultExtension) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  ui.Choose(AnsiString("/tmp/orv_filedlg_no_such_dir/report"));
  // The chosen name has no extension, so "prj" is added: report becomes report.prj.
  EXPECT_EQ(FileDlg(false, "Save", "prj", "", "/tmp"), AnsiString("/tmp/orv_filedlg_no_such_dir/report.prj"));
}

TEST(FileDlg, HeadlessCancels) {
  EXPECT_EQ(FileDlg(true, "Open", "", "", ""), AnsiString());
}

}  // namespace
