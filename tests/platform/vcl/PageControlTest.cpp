/*
 * Checks a page control with three coloured sheets through its properties, its events and the
 * pixels it shows. The fixture builds and shows the form, and its two event handlers write to a
 * log that the tests compare with the page turns they expect. Since each sheet has its own colour,
 * one pixel from the middle of the page area tells which sheet is in front. Pixels come from the
 * form's window surface, so pending messages are handled after a change and before the surface is
 * read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowSystem.h"

namespace {

// The colour shown at a client point of a control, read from its form's window surface.
COLORREF ShownColour(TControl* control, int x, int y) {
  // The surface is indexed from the window's outer corner, not from the client area, so the point
  // goes through screen coordinates: with the window at (20, 20), screen point (50, 70) is surface
  // pixel (30, 50).
  TCustomForm* form = control->ParentForm();
  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  const TPoint p = control->ClientToScreen(TPoint(x, y));
  Surface* surface = GetWindowSurface(form->Handle());
  return PixelToColor(surface->Pixel(p.x - wr.left, p.y - wr.top));
}

// A control's pixels as its form shows them, to tell pictures apart.
std::vector<COLORREF> Pixels(TControl* control) {
  std::vector<COLORREF> px;
  // Every second pixel each way is enough to tell two pages apart: 370 by 240 gives 185 by 120
  // samples.
  for (int y = 0; y < control->Height(); y += 2)
    for (int x = 0; x < control->Width(); x += 2) px.push_back(ShownColour(control, x, y));
  return px;
}

// Holds the form and plain pointers to its page control and sheets. The form owns these, so the
// pointers must not be used after TearDown resets it.
class PageControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 400, 300);
    pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    pages->SetBounds(8, 8, 370, 240);
    const TColor colours[] = {clRed, clLime, clBlue};
    const char* captions[] = {"&General", "Colours", "Advanced"};
    for (int i = 0; i < 3; ++i) {
      auto* sheet = new TTabSheet(form.get());
      sheet->SetCaption(captions[i]);
      sheet->SetPageControl(pages);
      sheet->SetColor(colours[i]);
      sheets.push_back(sheet);
    }
    // Runs before the page turns, so it logs the old index, and allowChange lets a test refuse the
    // turn. OnChange runs afterwards and logs the new index.
    pages->OnChanging = [this](TObject*, bool& allow) {
      log.push_back("changing from " + std::to_string(pages->ActivePageIndex()));
      allow = allowChange;
    };
    pages->OnChange = [this](TObject*) { log.push_back("change to " + std::to_string(pages->ActivePageIndex())); };
    form->Show();
    ProcessPendingMessages();
    // The first picture of a shown form is redrawn whole before it is read.
    RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ProcessPendingMessages();
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  // Takes the position among the visible tabs, which differs from the sheet's index once a tab is
  // hidden. A failed assertion here leaves only this helper, not the calling test.
  void ClickTab(int tab) {
    const TRect r = pages->TabRect(tab);
    ASSERT_FALSE(r.IsEmpty());
    sim.Click(pages->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ProcessPendingMessages();
  }
  // The colour in the middle of the page area, as shown on the form.
  COLORREF PageColour() {
    const TRect d = pages->DisplayRect();
    return ShownColour(pages, (d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2);
  }

  std::unique_ptr<TForm> form;
  TPageControl* pages = nullptr;
  std::vector<TTabSheet*> sheets;
  std::vector<std::string> log;
  bool allowChange = true;
  InputSimulator sim;
};

TEST_F(PageControlTest, FirstSheetShowsAndPagesAreListed) {
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->Pages(1), sheets[1]);
  // Valid indexes are 0 to 2, so the page count itself is already out of range.
  EXPECT_THROW(pages->Pages(3), EListError);
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  EXPECT_TRUE(sheets[0]->Visible());
  EXPECT_FALSE(sheets[1]->Visible());
  EXPECT_EQ(PageColour(), RGB(255, 0, 0));
  EXPECT_EQ(sheets[2]->PageIndex(), 2);
}

TEST_F(PageControlTest, ActivePageFromCodeChangesThePictureWithoutEvents) {
  const auto before = Pixels(pages);
  pages->SetActivePage(sheets[2]);
  ProcessPendingMessages();
  EXPECT_EQ(pages->ActivePageIndex(), 2);
  EXPECT_EQ(PageColour(), RGB(0, 0, 255));
  EXPECT_NE(Pixels(pages), before);
  pages->SetActivePageIndex(1);
  ProcessPendingMessages();
  EXPECT_EQ(PageColour(), RGB(0, 255, 0));
  pages->SetActivePageIndex(7);  // none shown
  EXPECT_EQ(pages->ActivePage(), nullptr);
  // None of the three changes made by code above, not even the one to no page, calls OnChanging or
  // OnChange.
  EXPECT_TRUE(log.empty());
  // This sheet was never given to the page control, so it cannot become its active page.
  TTabSheet stray(nullptr);
  EXPECT_THROW(pages->SetActivePage(&stray), EInvalidOperation);
}

TEST_F(PageControlTest, TabsGreyWhileTheirSheetsAreDisabledAndComeBackWhenEnabled) {
  // The strip above the pages: the tabs' captions, grey for a disabled sheet.
  const auto strip = [this] {
    std::vector<COLORREF> px;
    // Reads each pixel here, unlike Pixels, as caption strokes are thin and a coarser grid could
    // miss them.
    for (int y = 0; y < pages->DisplayRect().Top; ++y)
      for (int x = 0; x < pages->Width(); ++x) px.push_back(ShownColour(pages, x, y));
    return px;
  };
  const auto enabled = strip();
  for (TTabSheet* sheet : sheets) sheet->SetEnabled(false);
  ProcessPendingMessages();
  const auto disabled = strip();
  EXPECT_NE(disabled, enabled);
  for (TTabSheet* sheet : sheets) sheet->SetEnabled(true);
  ProcessPendingMessages();
  EXPECT_EQ(strip(), enabled) << "no click or resize needed to show the tabs enabled again";
  sheets[1]->SetEnabled(false);
  ProcessPendingMessages();
  const auto one = strip();
  EXPECT_NE(one, enabled);
  // With one sheet disabled the strip must match neither earlier picture, which shows that each
  // tab is greyed by itself.
  EXPECT_NE(one, disabled);
}

TEST_F(PageControlTest, ClickOnATabTurnsThePageWithEvents) {
  ClickTab(1);
  EXPECT_EQ(pages->ActivePage(), sheets[1]);
  EXPECT_EQ(PageColour(), RGB(0, 255, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"changing from 0", "change to 1"}));
  EXPECT_TRUE(SaveWindowToPng(form->Handle(), "pagecontrol_page2.png"));
  ClickTab(1);  // the active tab: nothing
  EXPECT_EQ(log.size(), 2u);
  allowChange = false;
  ClickTab(2);
  EXPECT_EQ(pages->ActivePage(), sheets[1]);
  // The refused turn still logs its question, but no "change to" follows it and the active sheet
  // stays.
  EXPECT_EQ(log.back(), "changing from 1");
}

TEST_F(PageControlTest, HiddenTabsAreSkippedAndKeysTurnPages) {
  sheets[1]->SetTabVisible(false);
  ProcessPendingMessages();
  // A hidden tab has index -1 and those after it move up, so tab 1 is now the third sheet.
  EXPECT_EQ(sheets[1]->TabIndex(), -1);
  EXPECT_EQ(sheets[2]->TabIndex(), 1);
  ClickTab(1);
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  pages->SetFocus();
  sim.KeyPress(VK_RIGHT);
  ProcessPendingMessages();
  EXPECT_EQ(pages->ActivePage(), sheets[0]);  // wraps, skipping the hidden tab
  // The last argument, false, lets the search count hidden tabs too, so it stops at the sheet the
  // arrow key passed over.
  EXPECT_EQ(pages->FindNextPage(sheets[0], true, false), sheets[1]);
}

TEST_F(PageControlTest, FreedSheetLeavesThePageControl) {
  pages->SetActivePage(sheets[1]);
  // The active sheet goes and the next one takes its place. The entry in sheets still holds the
  // old address and must not be used from here on.
  delete sheets[1];
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  // The last page leaves with none after it, so the one before it becomes active.
  sheets[2]->SetPageControl(nullptr);
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
}

}  // namespace
