#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"

using namespace controltest;

namespace {

using ApplicationTest = ControlFixture;

class TMainWindow : public TForm {
public:
  using TForm::TForm;
};

TEST_F(ApplicationTest, CreateFormMakesTheFirstFormMainAndRunEndsWhenItCloses) {
  TMainWindow* main = nullptr;
  TForm* second = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), main);
  EXPECT_EQ(main->Owner(), Application);
  int idles = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;  // another turn, please
    if (++idles == 3) main->Close();
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(idles, 3);
  delete second;
  delete main;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, RunWithoutADisplayReturnsWhenNothingIsLeft) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  Application->Run();
  EXPECT_TRUE(main->Visible());
  delete main;
}

TEST_F(ApplicationTest, ProcessMessagesHandlesWhatWaitsAndOnMessageCanTakeIt) {
  TForm form(nullptr);
  auto* a = Add<TSwatch>(&form, 10, 10, 50, 50);
  int clicks = 0;
  a->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  TApplicationEvents events(nullptr);
  int swallowed = 0;
  events.OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.message == WM_LBUTTONUP && swallowed == 0) {
      handled = true;
      ++swallowed;
    }
  };
  sim.Click(a->Handle(), 5, 5);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 0);
  sim.Click(a->Handle(), 5, 5);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ApplicationTest, ExceptionsGoToOnExceptionElseToAMessageBox) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  Application->SetTitle("Orvanta");
  try {
    throw Exception("Disk full");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  try {
    throw std::runtime_error("odd.");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Disk full.");
  EXPECT_EQ(ui.Boxes()[1].Text, "odd.");

  std::vector<std::string> heard;
  TApplicationEvents events(nullptr);
  events.OnException = [&](TObject*, const Exception& e) { heard.push_back(e.Message.str()); };
  try {
    throw Exception("quiet");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"quiet"}));
  EXPECT_EQ(ui.Boxes().size(), 2u);

  // A handler that throws itself still ends in a box, not a crash.
  events.OnException = [](TObject*, const Exception&) { throw Exception("again"); };
  try {
    throw Exception("first");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  ASSERT_EQ(ui.Boxes().size(), 3u);
  EXPECT_EQ(ui.Boxes()[2].Text, "again.");
}

TEST_F(ApplicationTest, MessageBoxGoesThroughTheUiServiceWithTheTitle) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  ui.Answer(IDYES);
  Application->SetTitle("Orvanta");
  EXPECT_EQ(Application->MessageBox("Save?", "", MB_YESNO), IDYES);
  EXPECT_EQ(Application->MessageBox("Gone", "Files", MB_OK), IDOK);
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].Caption, "Orvanta");
  EXPECT_EQ(ui.Boxes()[1].Caption, "Files");
  EXPECT_FALSE(Application->ExeName().IsEmpty());
  EXPECT_TRUE(IsWindow(Application->Handle()));
}

TEST_F(ApplicationTest, HintFollowsThePointerOverControlsWithHints) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* patch = Add<TPatch>(&form, 10, 10, 50, 50);
  patch->SetHint("Start the analysis");
  std::vector<std::string> hints;
  Application->OnHint = [&](TObject*) { hints.push_back(Application->Hint().str()); };
  form.Show();
  sim.MoveTo(form.Handle(), 20, 20);
  sim.MoveTo(form.Handle(), 200, 150);
  ProcessPendingMessages();
  EXPECT_EQ(hints, (std::vector<std::string>{"Start the analysis", ""}));
}

}  // namespace
