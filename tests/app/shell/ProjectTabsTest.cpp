// The main window's project tabs driven as a user drives them: the filter tab
// and filter sets, the time-range tab, the reports tab with its template box,
// the list-file commands, "Files to analyze" and the filtered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/analysis/vLogFilter.h"
#include "app/shell/ProjectFile.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vDiskProp.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"
#include "tests/app/shell/RoadsTestSupport.h"

namespace shelltest {
namespace {

// Works the main window with simulated mouse and keyboard input and checks what arrives in the
// module, the controls and the files. ProjectTabs pins the clock and shows the window, and its
// helpers let the pending messages run after each input, so that the handlers are done before a
// check. Texts typed into the filter tab reach the module at idle time, which the tests bring
// about with Application->Idle. Answers to file dialogs are given through ui.Choose before the
// click, and the dialogs and boxes that appeared are read from ui afterwards. ReportsTab adds
// template folders to the same set-up.
std::string S(const AnsiString& s) { return s.c_str(); }

// Returns copies, so a result stays valid when the filter's list changes later.
std::vector<std::string> Texts(const vDualList<zvar>& list) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < list.itemPtrs.count; ++i) texts.emplace_back(list.itemPtrs.data[i]->View());
  return texts;
}

std::vector<std::string> Items(TStrings* items) {
  std::vector<std::string> texts;
  for (int i = 0; i < items->Count(); ++i) texts.push_back(S((*items)[i]));
  return texts;
}

// A date is a whole number of days and a time a part of one, so Day + At is a moment: At(6, 0, 0)
// is 0.25 and At(12, 0, 0) is 0.5.
double Day(int year, int month, int day) { return double(EncodeDate(uint16_t(year), uint16_t(month), uint16_t(day))); }
double At(int hour, int minute, int second) {
  return double(EncodeTime(uint16_t(hour), uint16_t(minute), uint16_t(second), 0));
}

// 15 May 2024, a Wednesday, in the afternoon.
TDateTime PinnedNow() { return TDateTime(Day(2024, 5, 15) + At(13, 30, 0)); }

class ProjectTabs : public RoadsFixture {
protected:
  InputSimulator sim;
  // Points into the window's own module. The tests go on using it after NewProject and
  // OpenProject, so those must refill this module and not put another in its place.
  vLogFilter* filter = nullptr;

  // The base class comes first, since it provides the window w. The clock is pinned before the
  // window is shown, and the recorded calls are cleared last, so that a test counts only its own
  // dialogs.
  void SetUp() override {
    RoadsFixture::SetUp();
    filter = &w->aModule->filter;
    SetClock(PinnedNow);
    w->Show();
    ProcessPendingMessages();
    ui.Calls.clear();
  }
  // The clock is set for the whole program and not for this fixture, so later tests would stay on
  // 15 May 2024 if it were not given back.
  void TearDown() override {
    SetClock(nullptr);
    RoadsFixture::TearDown();
  }

  // In the VCL a page set by code raises no change event, so the handler is called here as a click
  // on the tab would do.
  void ShowPage(TTabSheet* page) {
    w->pcMain->SetActivePage(page);
    w->pcMainChange(w->pcMain);
    ProcessPendingMessages();
  }
  // A control without a window of its own cannot be sent a click. Its parent gets it instead,
  // moved by the control's position: x = 8 in a control at Left = 40 is 48 in the parent.
  void ClickAt(TControl* control, int x, int y) {
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
      sim.Click(windowed->Handle(), x, y);
    } else {
      sim.Click(control->Parent()->Handle(), control->Left() + x, control->Top() + y);
    }
    ProcessPendingMessages();
  }
  // Here x counts from the item's left edge, and the click lands at half the item's height.
  void ClickItem(TCustomListBox* list, int index, int x) {
    const TRect r = list->ItemRect(index);
    ClickAt(list, r.Left + x, (r.Top + r.Bottom) / 2);
  }
  // On the item's text, clear of its check box.
  void SelectKind(int kind) { ClickItem(w->cbFilterSet, kind - 1, w->cbFilterSet->CheckWidth() + 20); }
  // Kinds count from 1 and rows from 0, hence kind - 1. At x = 5 the click falls on the check box
  // and not on the text.
  void ToggleKind(int kind) { ClickItem(w->cbFilterSet, kind - 1, 5); }
  void Type(const std::string& text) {
    sim.Type(text);
    ProcessPendingMessages();
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // The kind's number is its bit: kind 3 is the mask 8.
  bool KindOn(int kind) const { return (filter->useFilterEnabFlag & (1 << kind)) != 0; }
};

// ---- the filter tab --------------------------------------------------------------

TEST_F(ProjectTabs, TypingIntoTheMemosReachesTheFilterAtIdleTime) {
  ShowPage(w->tsFilter);
  struct Case {
    int kind;
    bool include;
    const char* typed;
    bool enables;
    std::vector<std::string> include_, exclude_;
  };
  // A text to include switches its kind on, while one to exclude does not. Each case takes another
  // kind, so the memos start empty and what was typed is all they hold.
  const Case cases[] = {
      {3, true, "404", true, {"404"}, {}},
      {5, false, "bob", false, {}, {"bob"}},
      // Referrers compare case-blind: the filter keeps them in lower case.
      {1, true, "Google", true, {"google"}, {}},
  };
  for (const Case& c : cases) {
    // The flags are cleared in the filter directly, so the list is filled again to make its check
    // boxes agree.
    filter->useFilterEnabFlag = 0;
    w->FillFilterKinds();
    SelectKind(c.kind);
    ASSERT_EQ(filter->currentKind, c.kind);
    // Cleared after the kind is selected, so that the mark seen below can come from the typing
    // alone.
    w->SetModified(false);
    ClickAt(c.include ? w->memFiltInclArgs : w->memFiltExclArgs, 10, 8);
    Type(c.typed);
    EXPECT_EQ(KindOn(c.kind), c.enables) << c.typed;
    EXPECT_EQ(w->cbFilterSet->Checked(c.kind - 1), c.enables) << c.typed;
    EXPECT_TRUE(w->IsModified()) << c.typed;
    // Not keystroke by keystroke: the texts wait for the idle time.
    EXPECT_TRUE(Texts(filter->Item(c.kind).pos).empty() && Texts(filter->Item(c.kind).neg).empty()) << c.typed;
    Application->Idle();
    EXPECT_EQ(Texts(filter->Item(c.kind).pos), c.include_) << c.typed;
    EXPECT_EQ(Texts(filter->Item(c.kind).neg), c.exclude_) << c.typed;
  }
}

TEST_F(ProjectTabs, BlankLinesAndTheBlanksAroundATextNeverReachTheFilter) {
  ShowPage(w->tsFilter);
  SelectKind(kFilterUserName);
  // Four lines, of which the second holds only blanks and the third nothing. Two texts remain, and
  // the blank inside "bob smith" stays because only the ends are trimmed.
  w->memFiltInclArgs->SetText("  alice \t\n \t \n\n\tbob smith\t");
  w->memFiltExclArgs->SetText("\t\n   ");
  Application->Idle();
  EXPECT_EQ(Texts(filter->Item(kFilterUserName).pos), (std::vector<std::string>{"alice", "bob smith"}));
  EXPECT_TRUE(Texts(filter->Item(kFilterUserName).neg).empty());
}

TEST_F(ProjectTabs, ShowingAKindFillsTheMemosWithoutEnablingOrChangingAnything) {
  ShowPage(w->tsFilter);
  filter->Item(kFilterMethod).SetIncludeTexts({"POST"});
  filter->Item(kFilterMethod).SetExcludeTexts({"HEAD", "GET"});
  filter->useFilterEnabFlag = 0;
  w->SetModified(false);
  // Edits still waiting are dealt with before the kind is shown. The check of deferredEdits at the
  // end then tells whether filling the memos has queued a new one.
  Application->Idle();
  SelectKind(kFilterMethod);
  EXPECT_EQ(Items(w->memFiltInclArgs->Lines()), (std::vector<std::string>{"POST"}));
  EXPECT_EQ(Items(w->memFiltExclArgs->Lines()), (std::vector<std::string>{"HEAD", "GET"}));
  EXPECT_FALSE(KindOn(kFilterMethod));
  EXPECT_FALSE(w->IsModified());
  EXPECT_FALSE(w->deferredEdits);
}

TEST_F(ProjectTabs, ACheckTogglesTheKindAndItsItemTextAndAnUncheckedKindKeepsItsTexts) {
  ShowPage(w->tsFilter);
  filter->Item(kFilterRequest).SetIncludeTexts({"/index.html", "/a-rather-long-page-name.html"});
  filter->Item(kFilterRequest).SetExcludeTexts({"/admin"});
  filter->Compile();
  filter->useFilterEnabFlag = 0;
  w->FillFilterKinds();
  w->SetModified(false);
  EXPECT_EQ(S((*w->cbFilterSet->Items())[1]), "Requested files/pages");

  ToggleKind(kFilterRequest);
  EXPECT_TRUE(KindOn(kFilterRequest));
  EXPECT_TRUE(w->cbFilterSet->Checked(1));
  // Joined with commas, the texts are longer than 32 characters and are cut there: "/index.html,"
  // takes 12 and the second text gives 20 more, so the item shows
  // "/index.html,/a-rather-long-page-...". The short exclude text is shown whole.
  const std::string joined = "/index.html,/a-rather-long-page-name.html";
  EXPECT_EQ(S((*w->cbFilterSet->Items())[1]),
            "Requested files/pages (+ " + joined.substr(0, 32) + "...; - /admin)");
  EXPECT_TRUE(w->IsModified());

  ToggleKind(kFilterRequest);
  EXPECT_FALSE(KindOn(kFilterRequest));
  EXPECT_EQ(S((*w->cbFilterSet->Items())[1]), "Requested files/pages");
  // Off, the kind keeps its texts, and a file still holds them.
  EXPECT_EQ(Texts(filter->Item(kFilterRequest).neg), (std::vector<std::string>{"/admin"}));
  EXPECT_NE(S(GetFilterText(filter)).find("} f2;"), std::string::npos);
  // The other items and the selection stay as they were.
  EXPECT_EQ(S((*w->cbFilterSet->Items())[0]), "Referrers");
  EXPECT_EQ(w->cbFilterSet->Items()->Count(), 11);
}

TEST_F(ProjectTabs, AFilterSetSavedAndOpenedAgainIsTheSameFile) {
  fs::create_directories(dir / "filters");
  filter->Item(kFilterReferrer).SetIncludeTexts({"google", "a;b"});
  filter->Item(kFilterClientIp).SetExcludeTexts({"10.0.0.1"});
  filter->useFilterEnabFlag = (1 << kFilterReferrer) | (1 << kFilterClientIp);
  filter->skipRobots = false;
  filter->nLast1 = 7;
  filter->SetTimeRangeMode(kRangeLastWeeks);
  // The custom days are part of the filter set even though another variant is chosen, so they must
  // come back too.
  filter->customLoDate = Day(2024, 3, 1) + At(6, 0, 0);
  filter->customHiDate = Day(2024, 3, 9);
  filter->Compile();
  const std::string text = S(GetFilterText(filter));

  // The answer must be waiting before the click, because the dialog has come and gone when Click
  // returns.
  ui.Choose(Path("filters/first.filt"));
  w->miSaveFList->Click();
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(S(ui.Calls[0].Text), "Save filter set");
  EXPECT_EQ(S(w->dlgSaveFSrcs->InitialDir), S(Path("filters")));
  EXPECT_EQ(ReadBytes(Path("filters/first.filt")), text);
  EXPECT_FALSE(fs::exists(dir / "filters" / "first.filt.bak"));

  // Another filter in the window; the set brings the first one back.
  w->NewProject();
  // Makes sure that the filter really differs by now; otherwise the comparison after opening would
  // pass even if nothing was loaded.
  ASSERT_NE(S(GetFilterText(filter)), text);
  ui.Choose(Path("filters/first.filt"));
  w->miOpenFList->Click();
  EXPECT_EQ(S(ui.Calls.back().Text), "Open filter set");
  EXPECT_EQ(S(GetFilterText(filter)), text);
  // "a;b" comes back as one text and is not split at its semicolon.
  EXPECT_EQ(Items(w->memFiltInclArgs->Lines()), (std::vector<std::string>{"google", "a;b"}));
  EXPECT_TRUE(w->cbFilterSet->Checked(kFilterClientIp - 1));
  EXPECT_FALSE(w->cbSkipRobots->Checked());
  ui.Choose(Path("filters/second.filt"));
  w->miSaveFList->Click();
  // Saving what was just opened gives the same bytes, so a set does not drift when it is opened
  // and saved repeatedly.
  EXPECT_EQ(ReadBytes(Path("filters/second.filt")), ReadBytes(Path("filters/first.filt")));

  // A cancelled dialog does nothing.
  ui.Choose(std::nullopt);
  w->miOpenFList->Click();
  EXPECT_EQ(S(GetFilterText(filter)), text);
}

TEST_F(ProjectTabs, AFilterSetOfAnotherProjectReplacesTheTimeRangeAndAFileWithoutOneChangesNothing) {
  vAModule other;
  other.filter.Item(kFilterBrowser).SetIncludeTexts({"Firefox"});
  other.filter.useFilterEnabFlag = 1 << kFilterBrowser;
  other.filter.SetTimeRangeMode(kRangeCustom);
  other.filter.customLoDate = Day(2023, 12, 24) + At(8, 0, 0);
  other.filter.customHiDate = Day(2023, 12, 31);
  other.filter.nLast2 = 11;
  WriteBytes(Path("other.filt"), S(GetFilterText(&other.filter)));
  // The window starts with another variant than the file holds, so the change below can only come
  // from the opened set.
  ASSERT_EQ(filter->timeRangeInd, kRangeAll);

  ui.Choose(Path("other.filt"));
  w->miOpenFList->Click();
  EXPECT_EQ(filter->timeRangeInd, kRangeCustom);
  // Days are stored with nine decimals.
  EXPECT_NEAR(filter->GetRangeStart(), Day(2023, 12, 24) + At(8, 0, 0), 1e-8);
  // A whole day loses nothing in the file and is compared exactly. The start needs a tolerance: 8
  // hours are a third of a day, written as .333333333, and 1e-8 of a day is less than a
  // millisecond.
  EXPECT_EQ(filter->GetRangeEnd(), Day(2023, 12, 31));
  EXPECT_EQ(filter->nLast2, 11);
  EXPECT_EQ(Texts(filter->Item(kFilterBrowser).pos), (std::vector<std::string>{"Firefox"}));
  EXPECT_TRUE(w->cbFilterSet->Checked(kFilterBrowser - 1));

  const std::string before = S(GetFilterText(filter));
  const struct {
    const char* body;
    std::string line;
  } refused[] = {
      {"no object here at all\n", "The filter set holds no filter, nothing was loaded: " + S(Path("empty.filt"))},
      {"", "The filter set is empty, nothing was loaded: " + S(Path("empty.filt"))},
  };
  // Both bodies go to the same file name in turn. The calls are cleared for each, so exactly one
  // box must belong to each refusal, with the same words as the line in the log.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.body);
    ui.Calls.clear();
    WriteBytes(Path("empty.filt"), r.body);
    ui.Choose(Path("empty.filt"));
    w->miOpenFList->Click();
    EXPECT_EQ(S(GetFilterText(filter)), before);
    EXPECT_TRUE(MemoHas(r.line));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(S(ui.Boxes()[0].Text), r.line);
  }
}

// ---- the time-range tab --------------------------------------------------------------

TEST_F(ProjectTabs, TheTenVariantsAtAPinnedClock) {
  ShowPage(w->tsTimeRange);
  // With Monday as the first day, the week of Wednesday 15 May begins on the 13th, and two weeks
  // begin on the 6th.
  w->aModule->siteSettings.isFirstWeekDayMonday = true;
  filter->detectedLoDate = Day(2024, 4, 2) + At(9, 15, 0);
  filter->detectedHiDate = Day(2024, 4, 20) + At(18, 0, 5);
  filter->customLoDate = Day(2024, 5, 1) + At(10, 20, 30);
  filter->customHiDate = Day(2024, 5, 3) + At(12, 0, 0);
  // The ranges that depend on today end at the next midnight, also for a month or a year that
  // still has days to come.
  const double tomorrow = Day(2024, 5, 16);
  struct Case {
    int mode;
    const char* text;
    double from, to;
  };
  // "N Last" variants with the default N of 2.
  const Case cases[] = {
      {kRangeAll, "All", filter->detectedLoDate, filter->detectedHiDate},
      {kRangeCustom, "Custom range", filter->customLoDate, filter->customHiDate},
      {kRangeToday, "Today", Day(2024, 5, 15), tomorrow},
      {kRangeThisWeek, "This week", Day(2024, 5, 13), tomorrow},
      {kRangeThisMonth, "This month", Day(2024, 5, 1), tomorrow},
      {kRangeThisYear, "This year", Day(2024, 1, 1), tomorrow},
      {kRangeLastDays, "N Last days", Day(2024, 5, 14), tomorrow},
      {kRangeLastWeeks, "N Last weeks", Day(2024, 5, 6), tomorrow},
      {kRangeLastMonths, "N Last months", Day(2024, 4, 1), tomorrow},
      {kRangeLastYears, "N Last years", Day(2023, 1, 1), tomorrow},
  };
  ASSERT_EQ(w->lbRangeVariants->Items()->Count(), 10);
  for (const Case& c : cases) {
    w->SetModified(false);
    // A click on the item already selected changes nothing: start from none.
    w->lbRangeVariants->SetItemIndex(-1);
    ClickItem(w->lbRangeVariants, c.mode, 10);
    EXPECT_EQ(S((*w->lbRangeVariants->Items())[c.mode]), c.text);
    EXPECT_EQ(filter->timeRangeInd, c.mode) << c.text;
    EXPECT_TRUE(w->IsModified()) << c.text;
    EXPECT_TRUE(w->pnlTimeRangeCustom->Visible()) << c.text;
    // The pickers are visible for all ten variants, but only the custom range lets the user change
    // them.
    for (TDateTimePicker* picker : {w->dtpDateFrom, w->dtpTimeFrom, w->dtpDateTo, w->dtpTimeTo})
      EXPECT_EQ(picker->Enabled(), c.mode == kRangeCustom) << c.text;
    // The comparison relies on the four "N Last" variants standing at the end of the list.
    EXPECT_EQ(w->pnlNLast->Visible(), c.mode >= kRangeLastDays) << c.text;
    // Each end of the range is spread over two pickers, one for the day and one for the time, and
    // only their sum is the moment.
    EXPECT_EQ(double(w->dtpDateFrom->Date()) + double(w->dtpTimeFrom->Time()), c.from) << c.text;
    EXPECT_EQ(double(w->dtpDateTo->Date()) + double(w->dtpTimeTo->Time()), c.to) << c.text;
    if (c.mode >= kRangeLastDays) {
      EXPECT_EQ(S(w->edNLast->Text()), "02") << c.text;
    }
  }
}

TEST_F(ProjectTabs, NTypedZeroIsStoredButOneIsUsedAndShown) {
  ShowPage(w->tsTimeRange);
  ClickItem(w->lbRangeVariants, kRangeLastDays, 10);
  ASSERT_EQ(S(w->edNLast->Text()), "02");
  ClickAt(w->edNLast, 4, 6);
  // The old number is selected so that the typed one replaces it instead of being added to "02".
  w->edNLast->SelectAll();
  Type("0");
  // The field keeps the 0 as typed, while GetLastCount gives at least 1. The box and the range
  // follow GetLastCount, so one day, today, is left.
  EXPECT_EQ(filter->nLast0, 0);
  EXPECT_EQ(filter->GetLastCount(kRangeLastDays), 1);
  EXPECT_EQ(S(w->edNLast->Text()), "01");
  EXPECT_EQ(filter->GetRangeStart(), Day(2024, 5, 15));

  // The up-down steps from the number shown.
  const TRect up(0, 0, w->UpDown1->Width(), w->UpDown1->Height() / 2);
  ClickAt(w->UpDown1, up.Width() / 2, 2);
  // One step up from the 1 that is shown gives 2. A step from the stored 0 would have given 1 and
  // seemed to do nothing.
  EXPECT_EQ(filter->nLast0, 2);
  EXPECT_EQ(S(w->edNLast->Text()), "02");
  EXPECT_EQ(filter->GetRangeStart(), Day(2024, 5, 14));
  // Other variants keep their own N.
  EXPECT_EQ(filter->nLast1, 2);
}

TEST_F(ProjectTabs, AStartAtMidnightIsStoredOneSecondEarlierOnceAndTheZoneGoesAlong) {
  ShowPage(w->tsTimeRange);
  filter->customLoDate = Day(2024, 5, 10) + At(10, 20, 30);
  filter->customHiDate = Day(2024, 5, 12) + At(12, 0, 0);
  ClickItem(w->lbRangeVariants, kRangeCustom, 10);
  // The zone is taken from this label's text when the range is stored, so a caption unlike the
  // usual one makes it recognisable.
  w->lbZoneOff->SetCaption("GMT+13:00");

  ClickAt(w->dtpTimeFrom, 5, 6);
  // Home goes to the first field of the time, and the six digits then fill hours, minutes and
  // seconds.
  Key(VK_HOME);
  Type("000000");
  // One second is 1/86400 of a day, so midnight of 10 May becomes 23:59:59 on 9 May. That time is
  // no longer midnight, which is why reading it back does not take off another second.
  const double stored = Day(2024, 5, 10) - 1.0 / 86400;
  EXPECT_EQ(filter->customLoDate, stored);
  EXPECT_EQ(S(filter->zoneText), "GMT+13:00");
  // The end is not at midnight and keeps its noon.
  EXPECT_EQ(filter->customHiDate, Day(2024, 5, 12) + At(12, 0, 0));

  // Shown again, the pickers hold 23:59:59 of the day before; reading them
  // back (any picker change, or the variant applied again) keeps the start.
  w->ShowTimeRange();
  EXPECT_EQ(double(w->dtpDateFrom->Date()), Day(2024, 5, 9));
  EXPECT_EQ(S(FormatDateTime("hh:mm:ss", w->dtpTimeFrom->Time())), "23:59:59");
  ClickAt(w->dtpDateTo, 5, 6);
  Key(VK_UP);
  // The key moved only the end's day from 12 to 13, yet the start was read from its pickers as
  // well and must come out the same.
  EXPECT_EQ(filter->customLoDate, stored);
  EXPECT_EQ(filter->customHiDate, Day(2024, 5, 13) + At(12, 0, 0));
  // Applying the variant again and then changing a picker once more is the second way in which the
  // start could slip by a further second.
  w->ApplyRangeVariant();
  ClickAt(w->dtpDateTo, 5, 6);
  Key(VK_DOWN);
  EXPECT_EQ(filter->customLoDate, stored);
}

TEST_F(ProjectTabs, ATwoDigitYearTypedIntoTheRangesDatePickersIsAYearAroundToday) {
  ShowPage(w->tsTimeRange);
  filter->customLoDate = Day(2024, 5, 10) + At(10, 20, 30);
  filter->customHiDate = Day(2024, 5, 12) + At(12, 0, 0);
  ClickItem(w->lbRangeVariants, kRangeCustom, 10);
  // Today is 15.05.2024: the years 1974 .. 2073.
  ClickAt(w->dtpDateFrom, 5, 6);
  Key(VK_HOME);
  // Within that span 87 can only be 1987, since 2087 lies beyond it. In the other picker 24 gives
  // 2024.
  Type("12.5.87");
  ClickAt(w->dtpDateTo, 5, 6);
  Key(VK_HOME);
  Type("3.1.24");
  // Typing a date leaves the time pickers alone, so 10:20:30 and noon are still there.
  EXPECT_EQ(filter->customLoDate, Day(1987, 5, 12) + At(10, 20, 30));
  EXPECT_EQ(filter->customHiDate, Day(2024, 1, 3) + At(12, 0, 0));
  EXPECT_EQ(S(w->dtpDateFrom->DisplayText()), "12 May 1987");
}

TEST_F(ProjectTabs, ADayChosenInAPickersCalendarMovesTheRangeAndKeepsItsTime) {
  ShowPage(w->tsTimeRange);
  filter->customLoDate = Day(2024, 5, 10) + At(10, 20, 30);
  filter->customHiDate = Day(2024, 5, 12) + At(12, 0, 0);
  ClickItem(w->lbRangeVariants, kRangeCustom, 10);
  w->SetModified(false);
  // The arrow is a part of the picker and not a control of its own, so the click goes to the
  // picker at the middle of the button's rectangle.
  auto clickArrow = [&](TDateTimePicker* picker) {
    const TRect button = picker->ButtonRect();
    ClickAt(picker, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
  };
  clickArrow(w->dtpDateTo);
  // Asserted, because the calendar window used next is there only while the picker is dropped
  // down.
  ASSERT_TRUE(w->dtpDateTo->DroppedDown());
  TMonthCalendarWindow* calendar = w->dtpDateTo->CalendarWindow();
  const TRect day = calendar->DayRect(TDateTime(Day(2024, 5, 20)));
  // The calendar is a window with its own handle, so its coordinates are not those of the picker.
  sim.Click(calendar->Handle(), (day.Left + day.Right) / 2, (day.Top + day.Bottom) / 2);
  ProcessPendingMessages();
  EXPECT_FALSE(w->dtpDateTo->DroppedDown());
  // Only the day is replaced, and the noon of the earlier end is kept.
  EXPECT_EQ(filter->customHiDate, Day(2024, 5, 20) + At(12, 0, 0));
  EXPECT_EQ(filter->customLoDate, Day(2024, 5, 10) + At(10, 20, 30));
  EXPECT_TRUE(w->IsModified());
  // The pickers of the other variants are disabled: their arrows open nothing.
  ClickItem(w->lbRangeVariants, kRangeToday, 10);
  clickArrow(w->dtpDateFrom);
  EXPECT_FALSE(w->dtpDateFrom->DroppedDown());
}

// ---- the reports tab, list files, file list ---------------------------------------

class ReportsTab : public ProjectTabs {
protected:
  void SetUp() override {
    ProjectTabs::SetUp();
    // Templates: tiny (from the fixture), one named with a dot, a hidden one and a file.
    fs::remove(dir / "templates" / "default");
    // The box shows this folder as "alpha", without the part from the dot on. The hidden folder
    // and the file must not appear, so row 0 is alpha and row 1 is tiny.
    fs::create_directories(dir / "templates" / "alpha.old");
    fs::create_directories(dir / "templates" / ".hidden");
    WriteBytes(Path("templates/notes.txt"), "not a template\n");
  }
  // The list of an opened box is a window of its own, which exists only after the box is dropped
  // down. Rows count from 0, and a failed check leaves just this helper.
  void ChooseTemplate(int index) {
    TCustomComboBox* box = w->cbReportAvailTemplates;
    box->SetDroppedDown(true);
    ProcessPendingMessages();
    ASSERT_NE(box->ListWindow(), nullptr);
    const TRect r = box->ListWindow()->ItemRect(index);
    sim.Click(box->ListWindow()->Handle(), r.Left + 5, (r.Top + r.Bottom) / 2);
    ProcessPendingMessages();
  }
};

TEST_F(ReportsTab, TheTemplateBoxListsFoldersFallsBackQuietlyAndAChoiceIsAnEdit) {
  ShowPage(w->tsReports);
  w->aModule->repTargeter.templateName = "gone";
  w->SetModified(false);
  // The box is opened while the project names a folder that does not exist. The row the user then
  // clicks must win over the folder taken as a fallback.
  ChooseTemplate(1);
  EXPECT_EQ(Items(w->cbReportAvailTemplates->Items()), (std::vector<std::string>{"alpha", "tiny"}));
  EXPECT_EQ(S(w->aModule->repTargeter.templateName), "tiny");
  EXPECT_TRUE(w->IsModified());

  // Opened on a name no folder has, the box takes the first folder, which is no edit.
  w->aModule->repTargeter.templateName = "gone";
  w->SetModified(false);
  // The handler is called directly, without a click in the list, so nothing here can pass for a
  // choice by the user.
  w->cbReportAvailTemplatesDropDown(w->cbReportAvailTemplates);
  EXPECT_EQ(S(w->aModule->repTargeter.templateName), "alpha");
  EXPECT_EQ(w->cbReportAvailTemplates->ItemIndex(), 0);
  EXPECT_FALSE(w->IsModified());
}

TEST_F(ReportsTab, ATemplateNameFromAProjectThatIsAPathIsRefused) {
  // Fills the box before a project is opened, so that its first folder, alpha, is there to fall
  // back on.
  w->cbReportAvailTemplatesDropDown(nullptr);
  // The last name begins with a template that exists and then climbs out of it, so looking at the
  // beginning of a name alone would let it through.
  for (const char* name : {"../x", "sub/dir", "..", ".", "tiny/../../x"}) {
    vAModule m;
    m.repTargeter.templateName = name;
    WriteBytes(Path("projects/p.prj"), S(GetProjectText(&m)));
    w->memoLog->Lines()->Clear();
    // The project still opens. Only its template name is put aside, and the log says so.
    ASSERT_TRUE(w->OpenProject(Path("projects/p.prj"))) << name;
    EXPECT_EQ(S(w->aModule->repTargeter.templateName), "alpha") << name;
    EXPECT_TRUE(MemoHasPrefix(std::string("Not a report template name: ") + name)) << name;
    // The name in the window now differs from the one in the file, but the user has changed
    // nothing, so the project does not count as edited.
    EXPECT_FALSE(w->IsModified()) << name;
  }
  vAModule m;
  m.repTargeter.templateName = "tiny";
  WriteBytes(Path("projects/p.prj"), S(GetProjectText(&m)));
  w->memoLog->Lines()->Clear();
  ASSERT_TRUE(w->OpenProject(Path("projects/p.prj")));
  EXPECT_EQ(S(w->aModule->repTargeter.templateName), "tiny");
  EXPECT_EQ(S(w->cbReportAvailTemplates->Text()), "tiny");
  // A good name is taken without a word in the log; the log was cleared just before, so older
  // lines cannot disturb this.
  EXPECT_TRUE(Memo().empty());
}

TEST_F(ReportsTab, SourceAndTargetListsRoundTripThroughTheirFiles) {
  fs::create_directories(dir / "sources");
  struct Case {
    TMenuItem* save;
    TMenuItem* open;
    TSaveDialog* saveDialog;
    TOpenDialog* openDialog;
    vCustomPropCollection* list;
    TfrmLogLoc* editor;
    const char* saveTitle;
    const char* openTitle;
    const char* file;
  };
  // The two lists have their own menu items, dialogs and editors but must behave alike, so one run
  // of steps serves for both.
  const Case cases[] = {
      {w->miSaveSrcList, w->miOpenSrcList, w->dlgSaveSrcs, w->dlgOpenSrcs, &w->aModule->logSourcer, w->srcFrame,
       "Save list of sources", "Open list of sources", "sources/mine.srcs"},
      {w->miSaveRepList, w->miOpenRepList, w->dlgSaveTargs, w->dlgOpenTargs, &w->aModule->repTargeter, w->trgFrame,
       "Save list of targets", "Open list of targets", "sources/mine.trgs"},
  };
  for (const Case& c : cases) {
    UseDisk(*c.list, Path("first"));
    // The list was changed behind the editor's back, so the editor has to take it over before a
    // menu command works with it.
    c.editor->RefreshList();
    const std::string text = S(c.list->GetAsText());
    ui.Calls.clear();
    ui.Choose(Path(c.file));
    c.save->Click();
    ASSERT_EQ(ui.Calls.size(), 1u) << c.file;
    EXPECT_EQ(S(ui.Calls[0].Text), c.saveTitle);
    EXPECT_EQ(S(c.saveDialog->InitialDir), S(Path("sources")));

    // Another path is put into the list, so the first text can return only by way of the file.
    UseDisk(*c.list, Path("second"));
    c.editor->RefreshList();
    ui.Choose(Path(c.file));
    c.open->Click();
    EXPECT_EQ(S(ui.Calls.back().Text), c.openTitle);
    EXPECT_EQ(S(c.openDialog->InitialDir), S(Path("sources")));
    EXPECT_EQ(S(c.list->GetAsText()), text) << c.file;
    // A target list file holds no template: the project's choice stays.
    EXPECT_EQ(S(w->aModule->repTargeter.templateName), "tiny");
    // The opened list is saved under a second name, and the two files must agree byte for byte.
    const std::string again = std::string(c.file) + ".again";
    ui.Choose(Path(again.c_str()));
    c.save->Click();
    EXPECT_EQ(ReadBytes(Path(again.c_str())), ReadBytes(Path(c.file))) << c.file;

    // No file is chosen, as when the user cancels; the list must stay as it was opened.
    ui.Choose(std::nullopt);
    c.open->Click();
    EXPECT_EQ(S(c.list->GetAsText()), text) << c.file;
  }
}

// A list file opened in the window that would load nothing, or only part, is
// told in a line and a box, and the project's items stay as they were: no
// default item takes their place, so a save keeps the project's own.
TEST_F(ReportsTab, AListFileThatLoadsNothingOrPartIsToldAndTheProjectsItemsStay) {
  fs::create_directories(dir / "sources");
  // A path that occurs in none of the list files below, so it can be recognised in the saved
  // project at the end.
  UseSources(Path("mine") + "/*.log");
  vLogSourcer two;
  UseDisk(two, Path("a") + "/*.log");
  two.items.Add(CreateSourceProperties("Disk", &two));
  const std::string text = S(two.GetItemsText());
  WriteBytes(Path("sources/empty.srcs"), "");
  WriteBytes(Path("sources/cut.srcs"), text.substr(0, text.rfind("diskIncludeSubDirs=")));
  // The item is well formed, but HTTP is no kind of target, so the target list would end up empty.
  WriteBytes(Path("sources/http.trgs"), "HTTP {\nhttpUrl='http://example.org/access.log';\n;} s0;\n");
  const std::string lists = S(Path("sources")) + "/";
  struct Case {
    TMenuItem* open;
    vCustomPropCollection* list;
    TfrmLogLoc* editor;
    const char* file;
    std::string line;
  };
  const Case cases[] = {
      {w->miOpenSrcList, &w->aModule->logSourcer, w->srcFrame, "sources/empty.srcs",
       "The list file is empty, nothing was loaded: " + lists + "empty.srcs"},
      {w->miOpenSrcList, &w->aModule->logSourcer, w->srcFrame, "sources/cut.srcs",
       "The list file is cut or damaged, nothing was loaded (line 5, column 6: \"{\" without its closing \"}\"): " +
           lists + "cut.srcs"},
      {w->miOpenRepList, &w->aModule->repTargeter, w->trgFrame, "sources/http.trgs",
       "The list file holds no target, nothing was loaded: " + lists + "http.trgs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string before = S(c.list->GetAsText());
    ui.Calls.clear();
    // The log is cleared for each case, so the count of one means that the line is written once
    // and not repeated.
    w->memoLog->Clear();
    ui.Choose(Path(c.file));
    c.open->Click();
    EXPECT_EQ(S(c.list->GetAsText()), before);
    EXPECT_EQ(MemoCount(c.line), 1);
    std::vector<std::string> boxes;
    for (const auto& box : ui.Boxes()) boxes.push_back(S(box.Text));
    // The whole list of boxes is compared, so a second box would fail the test as well as a
    // missing one.
    EXPECT_EQ(boxes, std::vector<std::string>{c.line});
    // The editor may have nothing selected; the words "no item" then make the failure readable
    // instead of following a null pointer.
    const vOneLogSource* shown = c.editor->GetSelectedItem();
    EXPECT_EQ(shown ? S(shown->name) : std::string("no item"), "s0");
  }
  ASSERT_TRUE(w->SaveProject(Path("projects/kept.prj")));
  EXPECT_NE(ReadBytes(Path("projects/kept.prj")).find(S(Path("mine"))), std::string::npos);
}

TEST_F(ReportsTab, RefreshListsTheSourceFilesOrNothing) {
  WriteLog("a.log");
  WriteLog("b.log");
  fs::create_directories(dir / "empty");
  struct Case {
    const char* masks;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"logs/*.log", {S(Path("logs/a.log")), S(Path("logs/b.log"))}},
      {"empty/*.log", {}},
  };
  for (const Case& c : cases) {
    UseSources(Path(c.masks));
    // A row from an earlier listing must go, also when the masks match no file and nothing takes
    // its place.
    w->lbFilesToAnalyze->Items()->Add("left from before");
    // Another page is shown first, so the switch to the file list can be seen.
    w->pcBot->SetActivePage(w->tsLog);
    w->sbPrepareLogFiles->Click();
    EXPECT_EQ(Items(w->lbFilesToAnalyze->Items()), c.files) << c.masks;
    EXPECT_EQ(w->pcBot->ActivePage(), w->tsLogList) << c.masks;
    // The button has to be usable again when the click returns; the second case clicks it once
    // more.
    EXPECT_FALSE(w->IsBusy());
    EXPECT_TRUE(w->sbPrepareLogFiles->Enabled());
    // Only listed: nothing was counted.
    EXPECT_EQ(w->aModule->info.linesProcessed, 0) << c.masks;
  }
}

TEST_F(ReportsTab, TabMenusFollowThePageAndEasyMode) {
  struct Case {
    bool easy;
    TTabSheet* page;
    bool logFiles, filterMenu, reports;
  };
  // The log file menu needs both the first page and the full mode, the time-range page has no menu
  // of its own, and the other two menus follow their pages.
  const Case cases[] = {
      {false, w->ts1, true, false, false},      {true, w->ts1, false, false, false},
      {true, w->tsTimeRange, false, false, false}, {false, w->tsFilter, false, true, false},
      {false, w->tsReports, false, false, true},
  };
  for (const Case& c : cases) {
    w->pcMain->SetActivePage(c.page);
    // The mode is set after the page, so the menus are worked out with both in place.
    w->SetEasyMode(c.easy, true);
    EXPECT_EQ(w->miLogFilesMenu->Visible(), c.logFiles) << c.easy << S(c.page->Caption());
    EXPECT_EQ(w->miFilter->Visible(), c.filterMenu) << c.easy << S(c.page->Caption());
    EXPECT_EQ(w->miReports->Visible(), c.reports) << c.easy << S(c.page->Caption());
    // The tab with the file list depends on the mode alone and not on the page shown.
    EXPECT_EQ(w->tsLogList->TabVisible(), !c.easy);
  }
}

TEST_F(ReportsTab, TheResultTabListsTheCollectionsAndReportTypes) {
  ASSERT_EQ(w->cbGrType->Items()->Count(), 31);
  ASSERT_EQ(w->cbPeriodType->Items()->Count(), 6);
  EXPECT_EQ(w->cbGrType->ItemIndex(), 0);
  EXPECT_EQ(w->cbPeriodType->ItemIndex(), 5);
  for (int i = 0; i < 31; ++i) {
    const std::string item = S((*w->cbGrType->Items())[i]);
    // An entry begins with its own row number and a blank, so row 12 starts with "12 ". Sorting
    // the entries or leaving one out would break this.
    const std::string prefix = std::to_string(i) + " ";
    ASSERT_EQ(item.compare(0, prefix.size(), prefix), 0) << item;
    ASSERT_GT(item.size(), prefix.size()) << item;
    // isupper needs a value from 0 to 255, hence the cast. A byte with its top bit set belongs to
    // a letter outside ASCII, whose case isupper cannot tell, so it is accepted.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(item[prefix.size()])) || item[prefix.size()] & 0x80) << item;
  }
  EXPECT_EQ(S((*w->cbPeriodType->Items())[5]).compare(0, 2, "5 "), 0);
}

// ---- the filtered output from the window ----------------------------------------------

TEST_F(ProjectTabs, FilteredOutputIsMadeThroughTheTabsControls) {
  WriteLog("access.log");
  ShowPage(w->tsFilter);
  ClickAt(w->cbGenerateFilteredOutput, 6, 8);
  ClickAt(w->edFilteredOutputToFile, 4, 6);
  // Selects the name already in the box, so that typing replaces it.
  w->edFilteredOutputToFile->SelectAll();
  Type("filtered.log");
  EXPECT_TRUE(w->IsModified());
  // The check box and the file name are in the site settings only after the idle time, although
  // the project is marked as modified before it.
  Application->Idle();
  EXPECT_TRUE(w->aModule->siteSettings.generateFilteredOutput);
  EXPECT_EQ(S(w->aModule->siteSettings.filteredOutputPath), "filtered.log");

  // This button only opens a menu. The work starts with the menu's first entry, clicked in the
  // menu's own window.
  ClickAt(w->sbViewFiltOut, 8, 8);
  ASSERT_NE(w->popmFiltOutputMenu->Window(), nullptr);
  const RECT item = w->popmFiltOutputMenu->Window()->ItemRect(0);
  sim.Click(w->popmFiltOutputMenu->Window()->Handle(), item.left + 5, (item.top + item.bottom) / 2);
  ProcessPendingMessages();
  // The name was typed without a folder, and the output is found in the folder of the test.
  const std::string output = ReadBytes(Path("filtered.log"));
  EXPECT_FALSE(output.empty());
  // A filter can drop lines of the log but not add any, so the number of lines has an upper limit
  // and no exact value here.
  EXPECT_LE(int64_t(std::count(output.begin(), output.end(), '\n')), truth.lines);
  // The menu entry would also open the result in a text editor. Without a display it says in the
  // log that it did not.
  EXPECT_TRUE(MemoHasPrefix("No display: the text editor was not started for "));
  EXPECT_FALSE(w->IsBusy());
}

// ---- pictures for a person to look at --------------------------------------------------

TEST(RunTimeTree, HoldsTheFoldersTheFileDialogsOpenIn) {
  // Looks into the program's real run-time folder, whose path is set at build time, and not into
  // the fixture's copy.
  for (const char* folder : {"projects", "filters", "sources", "templates"})
    EXPECT_TRUE(fs::is_directory(fs::path(ORVANTA_RUNTIME_DIR) / folder)) << folder;
}

TEST_F(ProjectTabs, TheThreeTabsFilledFromTheSampleProject) {
  const fs::path sample = fs::path(ORVANTA_RUNTIME_DIR) / "projects" / "sample.prj";
  // The sample is optional: without it the test is reported as skipped and not as failed.
  if (!fs::exists(sample)) GTEST_SKIP() << "no sample project in " << sample;
  // The window works on a copy, so the sample itself is not written to.
  fs::copy_file(sample, dir / "projects" / "sample.prj", fs::copy_options::overwrite_existing);
  // The template box lists real folders, not the link the fixture made.
  fs::remove(dir / "templates" / "default");
  // remove takes away the link itself and not the folder it points to, so a real folder of the
  // same name can be made in its place.
  fs::create_directories(dir / "templates" / "default");
  ASSERT_TRUE(w->OpenProject(Path("projects/sample.prj")));
  filter->Item(kFilterRequest).SetExcludeTexts({"/favicon.ico", "*.css"});
  filter->useFilterEnabFlag |= 1 << kFilterRequest;
  // The filter was changed directly after the project was opened, so the controls have to be
  // filled again before a picture is taken.
  w->ShowProject();
  w->cbReportAvailTemplatesDropDown(nullptr);
  // A row selected by code does not fill the memos, so the kind is also selected by hand, again
  // with the row number.
  w->cbFilterSet->SetItemIndex(kFilterRequest - 1);
  w->SelectFilterKind(kFilterRequest - 1);
  w->sbPrepareLogFiles->Click();
  const fs::path folder = fs::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  fs::create_directories(folder);
  struct Shot {
    TTabSheet* page;
    const char* file;
  };
  for (const Shot& shot : {Shot{w->tsTimeRange, "main_window_time_range.png"},
                           Shot{w->tsFilter, "main_window_filter.png"},
                           Shot{w->tsReports, "main_window_reports_tab.png"}}) {
    ShowPage(shot.page);
    // Everything is painted at once, the child controls included, so the picture does not show
    // what is left of the page before.
    RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ProcessPendingMessages();
    std::string error;
    // Checks only that the file could be written; what the picture shows is left to the person
    // looking at it.
    EXPECT_TRUE(SaveWindowToPng(w->Handle(), (folder / shot.file).string(), &error)) << error;
  }
}

}  // namespace
}  // namespace shelltest
