/*
 * Exercises the message boxes and the helpers built on them: creating a folder, overwriting a file
 * and closing a document. A scripted UI service stands in for the screen; it takes its answers
 * from a queue and records each box, whose text, caption and flags are then compared. An answer
 * therefore has to be queued before the call that asks. One test uses the headless service
 * instead, which answers by itself and writes the boxes to a stream.
 */
#include "QolnLib/services/MessageBoxes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
  // Declared before the guard that receives it, so it is built first and destroyed last.
  ScriptedUiService ui;
  UiServiceGuard guard{ui};

  ScriptedUiService::Call OnlyBox() {
    const auto boxes = ui.Boxes();
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? ScriptedUiService::Call{} : boxes[0];
  }
};

struct BoxCase {
  const char* name;
  bool (*ask)(const AnsiString&, const AnsiString&);
  uint32_t flags;
};

bool CallAskYesNo(const AnsiString& t, const AnsiString& c) { return AskYesNo(t, c); }
bool CallAskYesNoRed(const AnsiString& t, const AnsiString& c) { return AskYesNoRed(t, c); }
bool CallAskYesNoWarn(const AnsiString& t, const AnsiString& c) { return AskYesNoWarn(t, c); }
// The extra output argument does not fit the signature in BoxCase, so a local takes it and its
// value is dropped.
bool CallAskYesNoCancel(const AnsiString& t, const AnsiString& c) {
  bool cancelled = true;
  return AskYesNoCancel(t, cancelled, c);
}

// The four give the same kind of answer and differ in their flags, so each is pinned to its own
// number.
const BoxCase kQuestions[] = {
    {"AskYesNo", CallAskYesNo, 36},
    {"AskYesNoRed", CallAskYesNoRed, 20},
    {"AskYesNoWarn", CallAskYesNoWarn, 52},
    {"AskYesNoCancel", CallAskYesNoCancel, 35},
};

}  // namespace

TEST_F(MessageBoxTest, StopAndWarnShowTextAndDefaultCaptions) {
  StopMessage("Файл не найден");
  // An empty caption counts as none given, so the default appears: Warning here, Stop for
  // StopMessage and MBox.
  WarnMessage("Careful", "");
  StopMessage("Own caption", "Load");
  MBox("From MBox");
  MBox("From MBox", "");
  MBox("From MBox", "Mine");
  const auto boxes = ui.Boxes();
  // Stops the test on a wrong count, as the boxes are indexed below.
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[0].Text, "Файл не найден");
  EXPECT_EQ(boxes[0].Caption, "Stop");
  EXPECT_EQ(boxes[0].Flags, 16u);
  EXPECT_EQ(boxes[1].Caption, "Warning");
  EXPECT_EQ(boxes[1].Flags, 48u);
  EXPECT_EQ(boxes[2].Caption, "Load");
  EXPECT_EQ(boxes[3].Caption, "Stop");
  EXPECT_EQ(boxes[3].Flags, 16u);
  EXPECT_EQ(boxes[4].Caption, "Stop");
  EXPECT_EQ(boxes[5].Caption, "Mine");
}

TEST_F(MessageBoxTest, QuestionsDefaultToStopAndAreTrueOnlyForYes) {
  for (const BoxCase& c : kQuestions) {
    // Clearing the record keeps the count at four for each function. The four answers queued next
    // are used up in order by the four calls, so none is left for the next round.
    ui.Calls.clear();
    ui.Answer(IDYES);
    ui.Answer(IDNO);
    ui.Answer(IDCANCEL);
    ui.Answer(IDOK);
    EXPECT_TRUE(c.ask("Go on?", "")) << c.name;
    EXPECT_FALSE(c.ask("Go on?", "Own")) << c.name;
    EXPECT_FALSE(c.ask("Go on?", "")) << c.name;
    EXPECT_FALSE(c.ask("Go on?", "")) << c.name;
    const auto boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Caption, "Stop") << c.name;
    EXPECT_EQ(boxes[0].Flags, c.flags) << c.name;
    EXPECT_EQ(boxes[1].Caption, "Own") << c.name;
  }
}

TEST_F(MessageBoxTest, YesNoCancelTellsCancelFromNo) {
  // Starts as true to show that No really writes false. No and Cancel both return false, so a
  // caller can tell them apart only by this flag.
  bool cancelled = true;
  ui.Answer(IDNO);
  EXPECT_FALSE(AskYesNoCancel("Save?", cancelled));
  EXPECT_FALSE(cancelled);
  ui.Answer(IDCANCEL);
  EXPECT_FALSE(AskYesNoCancel("Save?", cancelled));
  EXPECT_TRUE(cancelled);
  // Yes has to clear the flag that the Cancel before it set.
  ui.Answer(IDYES);
  EXPECT_TRUE(AskYesNoCancel("Save?", cancelled));
  EXPECT_FALSE(cancelled);
}

TEST_F(MessageBoxTest, ConfirmSaveAndNotRealizedAnswerTheButtonCode) {
  ui.Answer(IDNO);
  // The button code comes back here, not a bool, so callers have to compare it: IDNO and IDCANCEL
  // are not the same as false.
  EXPECT_EQ(ConfirmSave("Save the project?"), IDNO);
  ui.Answer(IDOK);
  EXPECT_EQ(NotRealized(), IDOK);
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // No default steps in here: the caption of ConfirmSave is empty.
  EXPECT_EQ(boxes[0].Caption, "");
  EXPECT_EQ(boxes[0].Flags, 35u);
  EXPECT_EQ(boxes[1].Text, "Эта функция еще не реализована");
  EXPECT_EQ(boxes[1].Caption, "Сообщение");
  EXPECT_EQ(boxes[1].Flags, 64u);
}

TEST_F(MessageBoxTest, HeadlessAnswersAreTheSafeOnes) {
  std::ostringstream out, notices;
  HeadlessUiService headless(out, notices);
  UiServiceGuard g(headless);
  // Starts as false, so the true expected below must come from the call.
  bool cancelled = false;
  EXPECT_FALSE(AskYesNo("Delete everything?"));
  EXPECT_FALSE(AskYesNoCancel("Save?", cancelled, "Project"));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(ConfirmSave("Save?"), IDCANCEL);
  StopMessage("Broken");
  // Caption and text are joined by a colon, and a box without a caption is written as its text
  // alone.
  EXPECT_EQ(out.str(),
            "Stop: Delete everything?\n"
            "Project: Save?\n"
            "Save?\n"
            "Stop: Broken\n");
}

TEST_F(MessageBoxTest, DirExistsAsksCreatesAndReportsFailure) {
  TempFolder tmp;
  const AnsiString made = tmp / "made";
  ui.Answer(IDOK);
  // With 1 as the second argument a missing folder is created only after OK; 0 and 2 below create
  // it without asking.
  ZvarDirExists(made, 1);
  EXPECT_TRUE(DirectoryExists(made));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Папка " + made + " отсутствует, создать?");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Message");
  EXPECT_EQ(ui.Boxes()[0].Flags, 33u);

  // Present now (a file would count as well): nothing asked.
  ui.Calls.clear();
  ZvarDirExists(made, 1);
  tmp.Write("file", "x");
  ZvarDirExists(tmp / "file", 1);
  EXPECT_TRUE(ui.Calls.empty());

  // Cancel: nothing created.
  ui.Answer(IDCANCEL);
  ZvarDirExists(tmp / "kept-out", 1);
  EXPECT_FALSE(DirectoryExists(tmp / "kept-out"));

  // Any other ask: created without a question.
  ui.Calls.clear();
  ZvarDirExists(tmp / "quiet", 0);
  EXPECT_TRUE(DirectoryExists(tmp / "quiet"));
  EXPECT_TRUE(ui.Calls.empty());

  // One folder only, not its parents: the failure is shown.
  const AnsiString deep = tmp / "a/b/c";
  // The parents a and a/b are missing too, so the creation fails. The error is the only box, which
  // shows that 2 asked nothing.
  ZvarDirExists(deep, 2);
  EXPECT_FALSE(DirectoryExists(deep));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Ошибка создания " + deep);
  EXPECT_EQ(ui.Boxes()[0].Caption, "Error");
  EXPECT_EQ(ui.Boxes()[0].Flags, 16u);
}

TEST_F(MessageBoxTest, FileExistsAsksBeforeOverwriting) {
  TempFolder tmp;
  // True means that the caller may write, and an absent file needs no question.
  EXPECT_TRUE(ZvarFileExists(tmp / "absent.txt"));
  EXPECT_TRUE(ui.Calls.empty());

  tmp.Write("there.txt", "x");
  const AnsiString there = tmp / "there.txt";
  ui.Answer(IDOK);
  EXPECT_TRUE(ZvarFileExists(there));
  ui.Answer(IDCANCEL);
  EXPECT_FALSE(ZvarFileExists(there));
  EXPECT_FALSE(ZvarFileExists(there));  // no answer queued: the safe Cancel
  const auto boxes = ui.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, "Файл " + there + " уже существует , перезаписать?");
  EXPECT_EQ(boxes[0].Caption, "Message");
  EXPECT_EQ(boxes[0].Flags, 33u);
}

TEST_F(MessageBoxTest, CloseDocAsksOnlyForUnsavedDocuments) {
  TSaveDocControl doc;
  doc.Prompt = "Save changes?";
  doc.CloseResult = true;
  // A document that counts as saved closes without a box, and the result is CloseResult.
  EXPECT_TRUE(doc.CloseDoc());
  EXPECT_TRUE(ui.Calls.empty());

  doc.Saved = false;
  ui.Answer(IDCANCEL);
  EXPECT_FALSE(doc.CloseDoc());
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Save changes?");
  EXPECT_EQ(ui.Boxes()[0].Flags, 35u);

  // No closes without saving. Saved stays false, so the next call asks again.
  ui.Answer(IDNO);
  EXPECT_TRUE(doc.CloseDoc());
  EXPECT_FALSE(doc.Saved);

  // Yes without a way to save keeps the document open.
  ui.Answer(IDYES);
  EXPECT_FALSE(doc.CloseDoc());

  int saves = 0;
  bool saveWorks = false;
  // Both locals are captured by reference, so switching saveWorks later changes what the same
  // handler returns.
  doc.OnSave = [&] {
    ++saves;
    return saveWorks;
  };
  ui.Answer(IDYES);
  // A failed save keeps the document open and unsaved; only a handler that returns true sets
  // Saved.
  EXPECT_FALSE(doc.CloseDoc());
  EXPECT_FALSE(doc.Saved);
  saveWorks = true;
  ui.Answer(IDYES);
  EXPECT_TRUE(doc.CloseDoc());
  EXPECT_TRUE(doc.Saved);
  // One failed and one successful save. The earlier Yes came before the handler was set and is not
  // counted.
  EXPECT_EQ(saves, 2);

  doc.CloseResult = false;  // the owner's answer when closing may go on
  EXPECT_FALSE(doc.CloseDoc());
}
