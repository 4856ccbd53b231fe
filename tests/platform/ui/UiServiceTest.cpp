/*
 * Checks the replaceable service through which the program shows message boxes, file and folder
 * dialogs and notices. A headless service writes to two streams and answers with the safe button
 * of each box, while a scripted one takes its answers from queues filled beforehand and records
 * its calls. The current service is global state: the tests that replace it compare addresses and
 * put the earlier one back before they end.
 */
#include "platform/ui/UiService.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace {

struct SafeCase {
  uint32_t flags;
  int answer;
};

}  // namespace

TEST(UiService, SafeAnswerPerButtonSet) {
  // The answer follows the button set and not the icon: MB_YESNO gives IDNO with a warning icon as
  // with a stop icon. MB_OK has a single button, so IDOK is its only possible answer.
  const SafeCase cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, IDNO},
      {MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON1, IDNO},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const SafeCase& c : cases) {
    EXPECT_EQ(SafeMessageBoxAnswer(c.flags), c.answer) << c.flags;
    // A safe answer must also be a button that the box really has.
    EXPECT_TRUE(IsMessageBoxAnswer(c.flags, c.answer)) << c.flags;
  }
  EXPECT_FALSE(IsMessageBoxAnswer(MB_YESNO, IDOK));
  EXPECT_FALSE(IsMessageBoxAnswer(MB_OK, IDCANCEL));
}

// Flags combine by OR of separate bit groups, so each number is a sum: MB_YESNO is 4 and
// MB_ICONQUESTION 32, together 36.
TEST(UiService, FlagValuesAreTheWin32Ones) {
  EXPECT_EQ(MB_OK | MB_ICONERROR, 16u);
  EXPECT_EQ(MB_OK | MB_ICONWARNING, 48u);
  EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, 36u);
  EXPECT_EQ(MB_YESNOCANCEL | MB_ICONQUESTION, 35u);
  EXPECT_EQ(MB_YESNO | MB_ICONSTOP, 20u);
  EXPECT_EQ(MB_YESNO | MB_ICONWARNING, 52u);
  EXPECT_EQ(MB_OKCANCEL | MB_ICONQUESTION, 33u);
  EXPECT_EQ(MB_OK | MB_ICONINFORMATION, 64u);
  EXPECT_EQ(IDOK, 1);
  EXPECT_EQ(IDCANCEL, 2);
  EXPECT_EQ(IDYES, 6);
  EXPECT_EQ(IDNO, 7);
}

TEST(UiService, HeadlessWritesCaptionAndTextAndAnswersSafely) {
  std::ostringstream boxes, notices;
  HeadlessUiService ui(boxes, notices);
  EXPECT_EQ(ui.MessageBox("Файл не найден", "Stop", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(ui.MessageBox("Overwrite?", "Message", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(ui.MessageBox("Save changes?", "", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(ui.MessageBox("Delete?", "Warning", MB_YESNO | MB_ICONWARNING), IDNO);
  // Each box is one line, caption first; the third has an empty caption and so loses the colon as
  // well.
  EXPECT_EQ(boxes.str(),
            "Stop: Файл не найден\n"
            "Message: Overwrite?\n"
            "Save changes?\n"
            "Warning: Delete?\n");
  EXPECT_EQ(notices.str(), "");
}

TEST(UiService, HeadlessMakesForeignBytesValidUtf8) {
  std::ostringstream boxes, notices;
  HeadlessUiService ui(boxes, notices);
  // 0xC4 alone is not UTF-8; it is shown as its Latin-1 reading.
  ui.MessageBox(AnsiString("a\xC4" "b"), "C", MB_OK);
  // Byte C4 read as Latin-1 is U+00C4, which UTF-8 writes as C3 84. The literal is split before
  // the b because a hex escape would otherwise take it as a further digit.
  EXPECT_EQ(boxes.str(), "C: a\xC3\x84" "b\n");
}

TEST(UiService, HeadlessCancelsDialogsAndPrintsNotices) {
  std::ostringstream boxes, notices;
  HeadlessUiService ui(boxes, notices);
  FileDialogRequest request;
  request.FileName = "start.txt";
  // A cancelled dialog returns false and must leave the caller's value as it was.
  EXPECT_FALSE(ui.FileDialog(request));
  EXPECT_EQ(request.FileName, "start.txt");
  AnsiString folder = "/tmp";
  EXPECT_FALSE(ui.FolderDialog("Choose", folder));
  EXPECT_EQ(folder, "/tmp");
  ui.Notice("Nothing started");
  EXPECT_EQ(notices.str(), "Nothing started\n");
  EXPECT_EQ(boxes.str(), "");
}

TEST(UiService, HeadlessDisplayComesFromTheEnvironment) {
  HeadlessUiService ui;
  {
    // Each block sets both variables, so the desktop the tests run on cannot decide the result.
    EnvScope d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(ui.HasDisplay());
  }
  {
    // An empty DISPLAY counts as none.
    EnvScope d("DISPLAY", ""), w("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(ui.HasDisplay());
  }
  {
    EnvScope d("DISPLAY", ":0"), w("WAYLAND_DISPLAY", nullptr);
    EXPECT_TRUE(ui.HasDisplay());
  }
  {
    EnvScope d("DISPLAY", nullptr), w("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(ui.HasDisplay());
  }
}

TEST(UiService, DefaultIsHeadlessAndGuardRestoresThePrevious) {
  UiService* original = &GetUiService();
  // Holds only if no earlier test has left its own service installed.
  EXPECT_NE(dynamic_cast<HeadlessUiService*>(original), nullptr);
  ScriptedUiService outer, inner;
  {
    UiServiceGuard g1(outer);
    EXPECT_EQ(&GetUiService(), &outer);
    {
      UiServiceGuard g2(inner);
      EXPECT_EQ(&GetUiService(), &inner);
    }
    // The inner guard puts back what it found, the outer service, and not the default.
    EXPECT_EQ(&GetUiService(), &outer);
  }
  EXPECT_EQ(&GetUiService(), original);
}

TEST(UiService, SetterReturnsThePreviousAndNullRestoresTheDefault) {
  UiService* original = &GetUiService();
  ScriptedUiService scripted;
  EXPECT_EQ(SetUiService(&scripted), original);
  EXPECT_EQ(SetUiService(nullptr), &scripted);
  EXPECT_EQ(&GetUiService(), original);
}

TEST(UiService, ScriptedRecordsBoxesAndAnswersFromTheQueue) {
  ScriptedUiService ui;
  ui.Answer(IDYES);
  ui.Answer(IDOK);  // not a button of the second box: given anyway
  EXPECT_EQ(ui.MessageBox("Go on?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(ui.MessageBox("Really?", "Question", MB_YESNOCANCEL), IDOK);
  // With both queued answers used up, the box falls back to the safe one, IDNO for MB_YESNO.
  EXPECT_EQ(ui.MessageBox("Queue is empty", "Q", MB_YESNO), IDNO);
  ui.Notice("done");

  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, "Go on?");
  EXPECT_EQ(boxes[0].Caption, "Question");
  EXPECT_EQ(boxes[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].Answer, IDYES);
  EXPECT_EQ(boxes[1].Answer, IDOK);
  EXPECT_EQ(boxes[2].Answer, IDNO);
  ASSERT_EQ(ui.Calls.size(), 4u);
  // Notices share the call list with the boxes, in call order, but Boxes() leaves them out: four
  // calls, three boxes.
  EXPECT_EQ(ui.Calls[3].Kind, ScriptedUiService::CallKind::Notice);
  EXPECT_EQ(ui.Notices(), std::vector<AnsiString>{"done"});
}

TEST(UiService, ScriptedDialogsChooseOrCancel) {
  ScriptedUiService ui;
  // One queue serves both kinds of dialog in order: the first file dialog gets the log, the second
  // is cancelled by nullopt, and the folder dialog gets the last entry.
  ui.Choose(AnsiString("/data/access.log"));
  ui.Choose(std::nullopt);
  ui.Choose(AnsiString("/reports"));

  FileDialogRequest request;
  request.Title = "Open log";
  request.FileName = "x.log";
  EXPECT_TRUE(ui.FileDialog(request));
  EXPECT_EQ(request.FileName, "/data/access.log");
  request.FileName = "y.log";
  EXPECT_FALSE(ui.FileDialog(request));
  EXPECT_EQ(request.FileName, "y.log");

  AnsiString folder = "/home";
  EXPECT_TRUE(ui.FolderDialog("Report folder", folder));
  EXPECT_EQ(folder, "/reports");
  EXPECT_FALSE(ui.FolderDialog("Again", folder));  // queue empty: cancelled
  EXPECT_EQ(folder, "/reports");

  ASSERT_EQ(ui.Calls.size(), 4u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FileDialog);
  EXPECT_EQ(ui.Calls[0].Text, "Open log");
  // The record keeps the name the dialog was opened with, not the chosen path that replaced it in
  // the request.
  EXPECT_EQ(ui.Calls[0].Caption, "x.log");
  EXPECT_EQ(ui.Calls[0].Answer, 1);
  EXPECT_EQ(ui.Calls[1].Answer, 0);
  EXPECT_EQ(ui.Calls[2].Kind, ScriptedUiService::CallKind::FolderDialog);
  EXPECT_EQ(ui.Calls[2].Caption, "/home");
  EXPECT_EQ(ui.Calls[3].Answer, 0);
  EXPECT_FALSE(ui.HasDisplay());
}
