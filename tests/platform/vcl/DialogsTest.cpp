/*
 * Drives the open, save, folder and colour dialogs with a scripted user interface service in place
 * of a real display. A test installs the service through a UiServiceGuard, queues replies with
 * Choose, ChooseColor or Answer, and then runs Execute or SelectDirectory, which use them up in
 * order. Replies have to be queued first, because the dialog call returns only once it has its
 * result. Afterwards the test compares what the dialog kept with what the service recorded in
 * Calls and Boxes. The fixture provides a real folder, since the existence checks need files on
 * disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ui/UiService.h"
#include "platform/vcl/Dialogs.h"

namespace {

namespace fs = std::filesystem;

class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("orv_dialogs_" + std::to_string(::getpid()));
    // Creates the folder and its child in one call; it has to come before the file, because an
    // output stream makes no folders.
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "exists.txt") << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  AnsiString Dir() const { return AnsiString(dir.string()); }
  AnsiString In(const char* name) const { return AnsiString((dir / name).string()); }

  fs::path dir;
  ScriptedUiService ui;
};

TEST_F(DialogsTest, OpenDialogPassesItsSettingsAndTakesTheAnswer) {
  UiServiceGuard guard(ui);
  TOpenDialog dialog(nullptr);
  dialog.Title = "Open log";
  dialog.Filter = "Logs (*.log)|*.log|All files|*";
  dialog.FilterIndex = 2;
  dialog.InitialDir = Dir();
  dialog.FileName = "start.log";
  ui.Choose(AnsiString("exists.txt"));
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  // For a file dialog the recorded Text is the title and Caption is the proposed file name.
  EXPECT_EQ(ui.Calls[0].Text, "Open log");
  EXPECT_EQ(ui.Calls[0].Caption, "start.log");
  EXPECT_EQ(dialog.FileName, In("exists.txt"));  // a bare name is taken in InitialDir
  EXPECT_EQ(dialog.Files().Count(), 1);
}

TEST_F(DialogsTest, CancelLeavesTheFileNameAlone) {
  UiServiceGuard guard(ui);
  TOpenDialog dialog(nullptr);
  dialog.FileName = "keep.log";
  ui.Choose(std::nullopt);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "keep.log");
  HeadlessUiService headless;  // without a display every dialog is cancelled
  // The guards nest: this one puts the headless service in front of the scripted one, and being a
  // later local it is undone first.
  UiServiceGuard quiet(headless);
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(DialogsTest, MultiSelectGivesFilesAndSingleSelectTheFirstOnly) {
  UiServiceGuard guard(ui);
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = Dir();
  // Several names come back in one string, one per line. Without ofAllowMultiSelect the second is
  // dropped.
  ui.Choose(AnsiString("a.log\nb.log\n"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Files().Count(), 1);
  dialog.Options << ofAllowMultiSelect;
  ui.Choose(AnsiString("a.log\nb.log\n"));
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(dialog.Files().Count(), 2);
  EXPECT_EQ(dialog.Files()[1], In("b.log"));
  EXPECT_EQ(dialog.FileName, In("a.log"));
}

TEST_F(DialogsTest, FileMustExistRefusesAndAsksAgain) {
  UiServiceGuard guard(ui);
  TOpenDialog dialog(nullptr);
  dialog.Options << ofFileMustExist;
  ui.Choose(In("missing.txt"));
  // The second answer is needed because the refusal of the first shows a message box and then
  // opens the dialog again.
  ui.Choose(In("exists.txt"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("exists.txt"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_NE(ui.Boxes()[0].Text.view().find("File not found"), std::string_view::npos);
}

TEST_F(DialogsTest, SaveDialogAddsTheExtensionAndAsksBeforeOverwriting) {
  UiServiceGuard guard(ui);
  TSaveDialog dialog(nullptr);
  dialog.DefaultExt = "txt";
  dialog.InitialDir = Dir();
  dialog.Options << ofOverwritePrompt;
  ui.Choose(AnsiString("exists"));  // becomes exists.txt, which is there
  ui.Answer(IDNO);
  // Answering No leads back to the dialog, so a second name is needed. It becomes new.txt, which
  // does not exist, and no further question is put: one box in total.
  ui.Choose(AnsiString("new"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("new.txt"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // The mask drops the icon and default button bits, leaving just the set of buttons to compare.
  EXPECT_EQ(ui.Boxes()[0].Flags & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(ui.Boxes()[0].Caption, "Save As");
  ui.Choose(AnsiString("exists"));
  ui.Answer(IDYES);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, In("exists.txt"));
}

TEST_F(DialogsTest, AServiceThatKeepsAnsweringARefusedNameIsGivenUp) {
  UiServiceGuard guard(ui);
  TOpenDialog dialog(nullptr);
  dialog.Options << ofFileMustExist;
  for (int i = 0; i < 100; ++i) ui.Choose(In("missing.txt"));
  EXPECT_FALSE(dialog.Execute());
  // Fewer than 100 answers left shows that the dialog did ask, while the exact number of tries
  // stays open.
  EXPECT_LT(ui.DialogAnswers.size(), 100u);
}

TEST_F(DialogsTest, SelectDirectoryChecksTheAnswer) {
  UiServiceGuard guard(ui);
  AnsiString folder = Dir();
  ui.Choose(In("sub"));
  ASSERT_TRUE(SelectDirectory("Pick", Dir(), folder));
  EXPECT_EQ(folder, In("sub"));
  ui.Choose(In("nowhere"));
  // A refused folder makes the call return false and leaves the variable as it was, still holding
  // sub from the first call.
  EXPECT_FALSE(SelectDirectory("Pick", "", folder));
  ui.Choose(AnsiString("/"));
  EXPECT_FALSE(SelectDirectory("Pick", Dir(), folder));  // outside the root
  EXPECT_EQ(folder, In("sub"));
  ui.Choose(std::nullopt);
  EXPECT_FALSE(SelectDirectory("Pick", "", folder));
  EXPECT_EQ(ui.Calls.back().Kind, ScriptedUiService::CallKind::FolderDialog);
  EXPECT_EQ(ui.Calls.back().Text, "Pick");
}

TEST_F(DialogsTest, ColorDialogStartsFromTheColourAndTakesOnlyAChoice) {
  UiServiceGuard guard(ui);
  TColorDialog dialog(nullptr);
  dialog.Color = clBtnFace;  // a system colour reaches the service resolved
  ui.ChooseColor(0x123456u);
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::ColorDialog);
  // For a colour dialog the starting colour travels in Flags.
  EXPECT_EQ(TColor(ui.Calls[0].Flags), ColorToRGB(clBtnFace));
  EXPECT_EQ(dialog.Color, 0x123456);
  ui.ChooseColor(std::nullopt);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Color, 0x123456);
  HeadlessUiService headless;  // without a display the dialog is cancelled
  UiServiceGuard quiet(headless);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Color, 0x123456);
}

}  // namespace
