// The main window without a mouse and under a resting pointer: the command
// buttons are Tab stops that Space and Enter press, an analysis run from the
// keyboard leaves the keyboard and the tabs as they were, and the buttons show
// their hints after the pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QolnLib/controls/Imager.h"
#include "app/analysis/vAModule.h"
#include "app/shell/TfrmLogLoc.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Surface.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDC.h"
#include "tests/app/shell/RoadsTestSupport.h"
#include "tests/app/shell/ShellFormsSupport.h"

namespace shelltest {
namespace {

// The strip of tabs above a page control's pages, as its form shows it.
std::vector<uint32_t> TabStrip(TPageControl* pages) {
  TCustomForm* form = pages->ParentForm();
  RECT wr{};
  GetWindowRect(form->Handle(), &wr);
  const Surface* surface = GetWindowSurface(form->Handle());
  std::vector<uint32_t> px;
  for (int y = 0; y < pages->DisplayRect().Top; ++y)
    for (int x = 0; x < pages->Width(); ++x) {
      const TPoint p = pages->ClientToScreen(TPoint(x, y));
      px.push_back(surface->Pixel(p.x - wr.left, p.y - wr.top));
    }
  return px;
}

class KeyboardAndHints : public ScriptedWindowFixture {
protected:
  InputSimulator sim;

  TfrmMain* ShowWindow() {
    WriteSettings("easyMode=false;");
    TfrmMain* w = StartWindow();
    w->Show();
    w->edDomainName->SetFocus();
    Repaint(w->Handle());
    return w;
  }
  void Keys(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // The text of the hint on the screen; empty when none shows.
  static std::string ShownHint() {
    THintWindow* hint = Application->HintWindow();
    return hint && IsWindowVisible(hint->Handle()) ? hint->Caption().str() : "";
  }
};

TEST_F(KeyboardAndHints, TabReachesTheCommandButtonsAndSpaceOrEnterPressesThem) {
  TfrmMain* w = ShowWindow();
  std::vector<std::string> pressed;
  w->sbAnalyze->OnClick = [&](TObject*) { pressed.push_back("Analyse"); };
  w->sbSendToTargs->OnClick = [&](TObject*) { pressed.push_back("send"); };
  w->sbOpenLog->OnClick = [&](TObject*) { pressed.push_back("open"); };
  const auto idle = TabStrip(w->pcMain);
  // From the site name on, Tab goes through the bar's buttons in their order.
  Keys(VK_TAB);
  ASSERT_TRUE(w->sbAnalyze->Focused());
  Keys(VK_SPACE);
  Keys(VK_RETURN);
  Keys(VK_TAB);
  ASSERT_TRUE(w->sbSendToTargs->Focused());
  Keys(VK_RETURN);
  Keys(VK_TAB);
  ASSERT_TRUE(w->sbEasyMode->Focused());
  Keys(VK_SPACE);
  EXPECT_TRUE(w->IsEasyMode());
  EXPECT_TRUE(w->sbEasyMode->Down());
  Keys(VK_SPACE);
  EXPECT_FALSE(w->IsEasyMode());
  EXPECT_FALSE(w->sbEasyMode->Down());
  // And back the other way to the first button of the bar.
  for (int i = 0; i < 4; ++i) Keys(VK_TAB, kModShift);
  ASSERT_TRUE(w->sbOpenLog->Focused());
  Keys(VK_SPACE);
  EXPECT_EQ(pressed, (std::vector<std::string>{"Analyse", "Analyse", "send", "open"}));
  // The focused button shows it; the tabs below are untouched by all this.
  Repaint(w->Handle());
  std::string error;
  EXPECT_TRUE(SaveWindowToPng(w->Handle(), (ScreenshotFolder() / "main_window_focus_on_a_button.png").string(), &error))
      << error;
  EXPECT_EQ(TabStrip(w->pcMain), idle);
}

TEST_F(KeyboardAndHints, TheCommandButtonsShowTheirHintsAfterThePause) {
  ManualTickClock clock;
  TfrmMain* w = ShowWindow();
  struct Case {
    TControl* button;
    const char* hint;
  };
  const Case cases[] = {
      {w->sbOpenLog, "Open log file"},
      {w->sbAnalyze, "Analyze selected log file(s) and show report"},
      {w->sbSendToTargs, "Build and Send Reports to Output"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.button->Visible()) << c.hint;
    // From a bare part of the bar onto the button.
    sim.MoveTo(w->pnlTop->Handle(), w->Label7->Left() + 2, 4);
    ProcessPendingMessages();
    const TPoint middle = c.button->ClientToScreen(TPoint(c.button->Width() / 2, c.button->Height() / 2));
    sim.MoveTo(POINT{middle.x, middle.y});
    ProcessPendingMessages();
    EXPECT_EQ(ShownHint(), "") << c.hint;
    clock.Advance(500);
    ProcessPendingMessages();
    EXPECT_EQ(ShownHint(), c.hint);
  }
  // The picture of the window with the last hint over it.
  Repaint(Application->HintWindow()->Handle());
  std::string error;
  EXPECT_TRUE(SaveWindowsToPng({w->Handle(), Application->HintWindow()->Handle()}, "main_window_hint.png", &error))
      << error;
  // A key takes it away.
  Keys(VK_SHIFT);
  EXPECT_EQ(ShownHint(), "");
}

class KeyboardRun : public RoadsFixture {};

TEST_F(KeyboardRun, AnAnalysisRunFromTheKeyboardLeavesTheKeyboardAndTheTabsAsTheyWere) {
  WriteLog();
  w->previewSuppressed = true;
  w->srcFrame->RefreshList();
  w->trgFrame->RefreshList();
  w->Show();
  w->edDomainName->SetFocus();
  Repaint(w->Handle());
  const auto tabs = TabStrip(w->pcMain);
  InputSimulator sim;
  sim.KeyPress(VK_TAB);
  ProcessPendingMessages();
  ASSERT_TRUE(w->sbAnalyze->Focused());
  sim.KeyPress(VK_RETURN);
  ProcessPendingMessages();
  EXPECT_FALSE(w->IsBusy());
  EXPECT_GT(w->aModule->info.linesProcessed, 0);
  EXPECT_TRUE(MemoHasPrefix("Total log lines processed:"));
  // The tabs were disabled during the run: they show enabled again at once,
  // with no click or resize, and the keyboard is back on "Analyse".
  ProcessPendingMessages();
  EXPECT_EQ(TabStrip(w->pcMain), tabs);
  EXPECT_TRUE(w->sbAnalyze->Focused());
  std::string error;
  EXPECT_TRUE(SaveWindowToPng(w->Handle(), (ScreenshotFolder() / "main_window_after_a_run.png").string(), &error))
      << error;
}

}  // namespace
}  // namespace shelltest
