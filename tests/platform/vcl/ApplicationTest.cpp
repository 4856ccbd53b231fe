/*
 * Drives the global Application object with simulated input and checks its message loop, its
 * exception handling, its message boxes and its hints. Input made through sim waits until
 * ProcessMessages or ProcessPendingMessages delivers it, so checks on its effects come after such
 * a call. Message boxes go to a ScriptedUiService, which a guard puts in place and which records
 * them. The hint tests share a fixture whose clock stands still until a test advances it, so the
 * pause before a hint can be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"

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
    // With done left false, Run calls OnIdle again without a message having to arrive. The third
    // turn closes the main form, which ends the loop with idles at 3.
    done = false;  // another turn, please
    if (++idles == 3) main->Close();
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(idles, 3);
  // Run has returned but both forms still exist. Deleting the main one must also clear MainForm,
  // or Application would keep a dangling pointer.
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
    // Only the first button release is taken. Its press still arrives, but a press without a
    // release makes no click; the second click passes whole and counts.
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
    // HandleException gets no exception as an argument, so it has to be called inside the catch
    // block, while the exception is still the current one.
    Application->HandleException(nullptr);
  }
  try {
    throw std::runtime_error("odd.");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  ASSERT_EQ(ui.Boxes().size(), 2u);
  // A full stop is added where the message lacks one: "Disk full" becomes "Disk full.", while
  // "odd." stays as it is.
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
  // The count stays at 2 because a handler in OnException takes the place of the box.
  EXPECT_EQ(ui.Boxes().size(), 2u);

  // A handler that throws itself still ends in a box, not a crash.
  events.OnException = [](TObject*, const Exception&) { throw Exception("again"); };
  try {
    throw Exception("first");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  // The box tells of the handler's own exception, "again", and not of "first", which the handler
  // was given.
  ASSERT_EQ(ui.Boxes().size(), 3u);
  EXPECT_EQ(ui.Boxes()[2].Text, "again.");
}

TEST_F(ApplicationTest, MessageBoxGoesThroughTheUiServiceWithTheTitle) {
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  // This answer is used up by the first box; the second has none scripted and returns IDOK.
  ui.Answer(IDYES);
  Application->SetTitle("Orvanta");
  // An empty caption is replaced by the application's title, a given one is kept.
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
  // The point (20, 20) lies on the patch, which covers 10 to 60 both ways; (200, 150) is bare
  // form. Leaving the patch reports an empty hint, hence two entries.
  sim.MoveTo(form.Handle(), 20, 20);
  sim.MoveTo(form.Handle(), 200, 150);
  ProcessPendingMessages();
  EXPECT_EQ(hints, (std::vector<std::string>{"Start the analysis", ""}));
}

// A form with controls that have hints and controls that have none; the
// pause before a hint is driven by a clock of the test's own.
class HintTest : public ControlFixture {
protected:
  void SetUp() override {
    ControlFixture::SetUp();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 320, 200);
    open = Add<TPatch>(form.get(), 10, 10, 50, 50);
    open->SetHint("Open log file");
    open->SetShowHint(true);
    analyse = Add<TSwatch>(form.get(), 70, 10, 50, 50);
    analyse->SetHint("Analyze selected log file(s) and show report|Reads the logs and builds the report");
    analyse->SetShowHint(true);
    quiet = Add<TSwatch>(form.get(), 130, 10, 50, 50);
    quiet->SetHint("shown only with ShowHint");
    plain = Add<TSwatch>(form.get(), 190, 10, 50, 50);
    form->Show();
    // Focus sits on a known control so that a test can tell whether the hint window took it away.
    analyse->SetFocus();
    ProcessPendingMessages();
  }
  void TearDown() override {
    // The form goes while the base fixture is still set up, since its windows depend on it.
    form.reset();
    ControlFixture::TearDown();
  }
  // The pointer to the middle of a control, or to a point of the form.
  void Over(TControl* c) { At(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2); }
  void At(int x, int y) {
    sim.MoveTo(form->Handle(), x, y);
    ProcessPendingMessages();
  }
  // Advancing the clock only makes the hint's timer due; the pump after it lets the timer act.
  void Wait(uint64_t ms) {
    clock.Advance(ms);
    ProcessPendingMessages();
  }
  // The text of the hint on the screen; empty when none shows.
  static std::string Shown() {
    // There may be no hint window yet, and a hidden one keeps its caption, so both cases have to
    // count as no hint.
    THintWindow* hint = Application->HintWindow();
    return hint && IsWindowVisible(hint->Handle()) ? hint->Caption().str() : "";
  }

  // A member rather than a local of SetUp, so it exists before the form is made and outlasts it.
  ManualTickClock clock;
  std::unique_ptr<TForm> form;
  TPatch* open = nullptr;
  TSwatch* analyse = nullptr;
  TSwatch* quiet = nullptr;
  TSwatch* plain = nullptr;
};

TEST_F(HintTest, AControlsHintShowsAfterThePauseBelowThePointer) {
  Over(open);
  // 499 ms is just short of the pause and one more completes the 500, which pins the limit from
  // both sides.
  Wait(499);
  EXPECT_EQ(Shown(), "");
  Wait(1);
  ASSERT_EQ(Shown(), "Open log file");
  const HWND window = Application->HintWindow()->Handle();
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_GT(r.top, cursor.y) << "below the pointer";
  EXPECT_EQ(GetFocus(), analyse->Handle()) << "the hint takes no focus";
  EXPECT_EQ(ActiveTimerCount(), 0u) << "nothing left to wake the program";
  // The next control's hint: the first goes at once, the next comes after the
  // pause, in the same window; the text after a "|" is not the hint's.
  Over(analyse);
  EXPECT_EQ(Shown(), "");
  Wait(500);
  EXPECT_EQ(Shown(), "Analyze selected log file(s) and show report");
  EXPECT_EQ(Application->HintWindow()->Handle(), window);
  // Without ShowHint, or without a hint, nothing shows.
  for (TControl* c : std::initializer_list<TControl*>{quiet, plain}) {
    Over(c);
    Wait(1000);
    EXPECT_EQ(Shown(), "") << c->Hint().str();
  }
  // The application's switch overrides the control's own: open has a hint and ShowHint, yet shows
  // nothing.
  Application->SetShowHint(false);
  Over(open);
  Wait(1000);
  EXPECT_EQ(Shown(), "");
  Application->SetShowHint(true);
  EXPECT_TRUE(IsWindow(window)) << "the hint window is kept between hints";
}

TEST_F(HintTest, LeavingAClickAKeyOrTheWheelHidesTheHint) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"leaving", [&] { At(150, 150); }},
      {"leaving the program", [] { FeedMouseLeave(); }},
      {"a click", [&] { sim.Click(form->Handle(), 35, 35); }},
      {"a right click", [&] { sim.Click(form->Handle(), 35, 35, MouseButton::Right); }},
      {"a key", [&] { sim.KeyPress(VK_SHIFT); }},
      {"the wheel", [&] { sim.Wheel(1); }},
  };
  for (const Case& c : cases) {
    // The pointer must first be off the control. Most cases leave it there, and without a new
    // arrival no pause would start.
    At(150, 150);
    Over(open);
    Wait(500);
    ASSERT_EQ(Shown(), "Open log file") << c.name;
    const HWND window = Application->HintWindow()->Handle();
    c.act();
    ProcessPendingMessages();
    EXPECT_EQ(Shown(), "") << c.name;
    EXPECT_TRUE(IsWindow(window)) << c.name << ": hidden, not destroyed";
    // It comes back only when the pointer comes to a control anew.
    Wait(1000);
    EXPECT_EQ(Shown(), "") << c.name;
  }
}

TEST_F(HintTest, AControlThatGoesBeforeThePauseEndsShowsNothing) {
  Over(analyse);
  // The pause is already running for this control, so its deletion has to cancel the timer. The
  // member is cleared because it would otherwise dangle.
  delete analyse;
  analyse = nullptr;
  Wait(1000);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(ActiveTimerCount(), 0u);
  // A hidden control shows no hint either.
  Over(open);
  open->SetVisible(false);
  Wait(1000);
  EXPECT_EQ(Shown(), "");
}

}  // namespace
