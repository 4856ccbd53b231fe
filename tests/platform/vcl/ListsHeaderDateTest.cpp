/*
 * Drives a header control and a date picker on a shown form with simulated mouse and keyboard
 * input, then checks their values, events and calendar window. The fixture builds a new form for
 * each test and starts the picker at 28.02.2024 23:59. Input goes through the helpers, which pump
 * the message queue afterwards, so the assertions that follow see the finished result. Events are
 * gathered either as a plain count or, once a test asks for it, as an ordered text log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateFormat.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"

namespace {

// The form is the owner passed to both controls, so header and picker are plain pointers that must
// not be deleted here and are dead once the form is reset.
class HeaderDateTest : public ::testing::Test {
protected:
  // Input state is cleared first, so keys or capture left from an earlier test cannot leak in.
  // Three sections of 80 give edges at 80, 160 and 240, the numbers the header tests count with.
  // The late time 23:59 makes it visible when a date edit disturbs the time.
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 320, 200);
    header = new THeaderControl(form.get());
    header->SetParent(form.get());
    for (const char* t : {"Name", "Size", "Date"}) {
      THeaderSection* s = header->Sections()->Add();
      s->SetText(t);
      s->SetWidth(80);
    }
    picker = new TDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(8, 60, 180, 21);
    picker->SetDateTime(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 0, 0));
    picker->OnChange = [this](TObject*) { ++changes; };
    form->Show();
    ProcessPendingMessages();
  }
  // Destroying the form takes its controls along. The queue is drained afterwards so that no
  // message meant for them reaches the next test.
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  // Pumping after each press means that a following Key acts on the state the previous one left.
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    ProcessPendingMessages();
  }
  // The picker's value and its dropping down and closing up, in order.
  void LogPicker() {
    // Replaces the counting handler from SetUp, so changes stands still from here on. Each change
    // entry records the value at the moment of the event, which lets a test check order and value
    // together.
    picker->OnChange = [this](TObject*) { log.push_back("change " + Shown()); };
    picker->OnDropDown = [this](TObject*) { log.push_back("drop down"); };
    picker->OnCloseUp = [this](TObject*) { log.push_back("close up"); };
  }
  // In this format nn means minutes, since mm is the month. Seconds are left out, so 08:30:15
  // compares as 08:30.
  std::string Shown() const { return FormatDateTime("dd.mm.yyyy hh:nn", picker->DateTime()).str(); }
  static std::string Day(TDateTime d) { return FormatDateTime("dd.mm.yyyy", d).str(); }
  // Aims at the centre of the button in the picker's own coordinates. It toggles: a click while
  // the calendar is down closes it.
  void ClickArrow() {
    const TRect button = picker->ButtonRect();
    sim.Click(picker->Handle(), (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    ProcessPendingMessages();
  }
  // The calendar must be open, because its window is used for the click. DayRect gives an empty
  // rectangle for a day that is not shown; that fails here instead of clicking at a meaningless
  // point.
  void ClickIn(const TRect& r) {
    ASSERT_FALSE(r.IsEmpty());
    sim.Click(picker->CalendarWindow()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ProcessPendingMessages();
  }

  std::unique_ptr<TForm> form;
  THeaderControl* header = nullptr;
  TDateTimePicker* picker = nullptr;
  int changes = 0;
  std::vector<std::string> log;
  InputSimulator sim;
};

TEST_F(HeaderDateTest, SectionsLineUpAndKeepTheirLimits) {
  EXPECT_EQ(header->Align(), alTop);
  EXPECT_EQ(header->Sections()->Count(), 3);
  // Left is the sum of the widths before it: 80 + 80 = 160, which is also the right edge of
  // section 1.
  EXPECT_EQ(header->Sections()->Items(2)->Left(), 160);
  EXPECT_EQ(header->Sections()->Items(1)->Right(), 160);
  THeaderSection* s = header->Sections()->Items(0);
  s->SetMinWidth(30);
  s->SetMaxWidth(100);
  // Widths outside the limits are moved to the nearer one instead of being refused: 5 becomes 30
  // and 500 becomes 100.
  s->SetWidth(5);
  EXPECT_EQ(s->Width(), 30);
  s->SetWidth(500);
  EXPECT_EQ(s->Width(), 100);
  EXPECT_THROW(header->Sections()->Items(3), EListError);
  // Deleting shifts the later sections down by one, so Size takes index 0.
  header->Sections()->Delete(0);
  EXPECT_EQ(header->Sections()->Items(0)->Text(), "Size");
}

TEST_F(HeaderDateTest, ClickAndDividerDragFireSectionEvents) {
  // This local log hides the fixture's member. The handlers refer to it, so they must not run
  // after the test body ends.
  std::vector<std::string> log;
  header->OnSectionClick = [&](TCustomHeaderControl* h, THeaderSection* s) {
    EXPECT_EQ(h, header);
    log.push_back("click " + std::string(s->Text().c_str()));
  };
  header->OnSectionResize = [&](TCustomHeaderControl*, THeaderSection* s) {
    log.push_back("resize " + std::string(s->Text().c_str()) + " " + std::to_string(s->Width()));
  };
  // With edges at 80 and 160, x = 120 falls in the middle of Size, well away from a divider.
  sim.Click(header->Handle(), 120, 8);
  ProcessPendingMessages();
  // The drag starts on the divider between Name and Size and moves it 30 to the right, so Name
  // grows from 80 to 110 and Size begins at 110. The exact log also shows that a drag does not
  // count as a section click.
  sim.Drag(header->Handle(), POINT{80, 8}, POINT{110, 8});
  ProcessPendingMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"click Size", "resize Name 110"}));
  EXPECT_EQ(header->Sections()->Items(1)->Left(), 110);
}

TEST_F(HeaderDateTest, PickerValueFromCodeIsSilentAndKeysStepTheFocusedPart) {
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 28)));
  // Only the time part of the value is replaced, and setting it from code does not fire OnChange.
  picker->SetTime(EncodeTime(8, 30, 0, 0));
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 28)));  // the day stays
  EXPECT_EQ(changes, 0);
  picker->SetFocus();
  ProcessPendingMessages();
  // The short date format is day first: Up steps the day, wrapping inside February of a leap year.
  ASSERT_EQ(ShortDateFormat, "dd.MM.yyyy");
  // Two steps lead from 28 to 29 and then round to 1; the month is not carried along.
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 1)));
  // Right moves on to the month without changing the value, so the count below is three: two Ups
  // and one Down.
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 1, 1)));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(picker->DisplayText(), "01.01.2024");
}

TEST_F(HeaderDateTest, PickerTypingBoundsAndTimeKind) {
  picker->SetFocus();
  ProcessPendingMessages();
  // 05 fills the day and moves on, 03 fills the month and moves on, so the year, part 2, is
  // current without any separator typed.
  sim.Type("0503");
  ProcessPendingMessages();
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 3, 5)));
  EXPECT_EQ(picker->FieldIndex(), 2);
  // Raising the lower bound above the current value pulls the value up to it: 05.03 becomes 10.03.
  picker->SetMinDate(EncodeDate(2024, 3, 10));
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 3, 10)));
  picker->SetKind(dtkTime);
  picker->SetTime(EncodeTime(23, 59, 0, 0));
  // The typing above has already fired changes, so the next check counts from here.
  const int before = changes;
  Key(VK_UP);  // the hour wraps to 0 on the same day
  uint16_t h, m, s, ms;
  DecodeTime(picker->Time(), h, m, s, ms);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(changes, before + 1);
  picker->SetDateTime(TDateTime(1e300));  // beyond any date: kept in range
  EXPECT_LE(double(picker->DateTime()), 2958466.0);
}

TEST_F(HeaderDateTest, PickerStoresADateTypedTheWayItIsShown) {
  // A part that fills up moves on by itself; the separator typed after it
  // must not move on a second time. The picker starts on 28.02.2024 23:59.
  struct Case {
    const char* typed;
    const char* stored;
  };
  // A 3 may still become 30 or 31, so the day stays open and the separator moves on. 03 is full
  // and has moved on already, so its separator is swallowed. A 4 is complete at once, which is how
  // 4102023 splits into 4, 10 and 2023.
  const Case cases[] = {
      {"03.10.2023", "03.10.2023 23:59"},
      {"3.10.2023", "03.10.2023 23:59"},
      {"03102023", "03.10.2023 23:59"},
      {"3.1.2023", "03.01.2023 23:59"},
      {"03.1.2023", "03.01.2023 23:59"},
      {"3.01.2023", "03.01.2023 23:59"},
      {"4102023", "04.10.2023 23:59"},  // no day starts with 4 and has two digits
      {"1.2.2023", "01.02.2023 23:59"},
      {"12.11.2022", "12.11.2022 23:59"},
      {"31.12.2023", "31.12.2023 23:59"},  // a day February has not, typed while it shows
      {"29.02.2028", "29.02.2028 23:59"},
      {"15/06/2022", "15.06.2022 23:59"},
      {"7-3-2021", "07.03.2021 23:59"},
      // One or two digits of a year: the year among the hundred from 50 years
      // before today (15.06.2031 here: 1981 .. 2080); three or four as typed.
      {"12.5.24", "12.05.2024 23:59"},
      {"12.05.87", "12.05.1987 23:59"},
      {"1.1.80", "01.01.2080 23:59"},
      {"1.1.81", "01.01.1981 23:59"},
      {"29.2.28", "29.02.2028 23:59"},
      {"3.10.5", "03.10.2005 23:59"},
      {"3.10.00", "03.10.2000 23:59"},
      {"3.10.024", "03.10.0024 23:59"},
      {"3.10.987", "03.10.0987 23:59"},
      {"3.10.0987", "03.10.0987 23:59"},
  };
  // Fixes today for as long as the object lives, since the reading of short years depends on it.
  // The destructor puts the previous clock back even when an assertion leaves the test early.
  struct PinnedToday {
    PinnedToday() { previous = SetClock([]() -> TDateTime { return EncodeDate(2031, 6, 15) + EncodeTime(9, 0, 0, 0); }); }
    ~PinnedToday() { SetClock(previous); }
    ClockFunction previous;
  } today;
  picker->SetFocus();
  ProcessPendingMessages();
  for (const Case& c : cases) {
    // Each case starts from the same value; the 23:59 must survive the typing.
    picker->SetDateTime(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 0, 0));
    // The previous case ended in the year, so Home brings the typing back to the first part.
    Key(VK_HOME);
    sim.Type(c.typed);
    ProcessPendingMessages();
    EXPECT_EQ(Shown(), c.stored) << c.typed;
    EXPECT_EQ(picker->FieldIndex(), 2) << c.typed;
  }
  // The same for times; a separator typed into an unfinished part still moves on.
  picker->SetKind(dtkTime);
  // The date is expected to stay 28.02.2024 while times are typed. In 9:5:0 the 5 could still
  // begin 50 to 59, so the separator is what ends the minutes.
  const Case times[] = {
      {"08:30:15", "28.02.2024 08:30"},
      {"8:30:15", "28.02.2024 08:30"},
      {"083015", "28.02.2024 08:30"},
      {"9:5:0", "28.02.2024 09:05"},
      {"17:45", "28.02.2024 17:45"},
  };
  for (const Case& c : times) {
    picker->SetDateTime(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 0, 0));
    Key(VK_HOME);
    sim.Type(c.typed);
    ProcessPendingMessages();
    EXPECT_EQ(Shown(), c.stored) << c.typed;
  }
}

TEST_F(HeaderDateTest, PickerReachedByTabStartsAtItsFirstPartAndAClickOrSetFocusKeepsThePart) {
  struct PinnedToday {
    PinnedToday() { previous = SetClock([]() -> TDateTime { return EncodeDate(2031, 6, 15) + EncodeTime(9, 0, 0, 0); }); }
    ~PinnedToday() { SetClock(previous); }
    ClockFunction previous;
  } today;
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(8, 100, 120, 21);
  ProcessPendingMessages();
  // A point a little left of the arrow button, where the click further down is expected to hit the
  // year.
  const int yearX = picker->ButtonRect().Left - 12;
  // The focus comes back by Shift+Tab (the edit follows the picker) and by
  // Tab (from the edit, round to the first control again).
  for (const unsigned back : {unsigned(kModShift), unsigned(kModNone)}) {
    SCOPED_TRACE(back);
    picker->SetDateTime(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 0, 0));
    picker->SetFocus();
    ProcessPendingMessages();
    Key(VK_HOME);
    // Leaves the picker in its last part, so the check after tabbing back proves a real return to
    // part 0 and not just an untouched start value.
    sim.Type("6.5.2022");  // a first edit that ends in the year
    ProcessPendingMessages();
    ASSERT_EQ(picker->FieldIndex(), 2);
    Key(VK_TAB);
    ASSERT_TRUE(edit->Focused());
    Key(VK_TAB, back);
    ASSERT_TRUE(picker->Focused());
    EXPECT_EQ(picker->FieldIndex(), 0);
    // Had the year still been current, these digits would have gone into it. With today in 2031
    // the short year 23 reads as 2023.
    sim.Type("12.5.23");
    ProcessPendingMessages();
    EXPECT_EQ(Shown(), "12.05.2023 23:59");
  }
  // A click picks its own part; focus given back by the program (a dialog
  // closing) keeps the part it had.
  edit->SetFocus();
  ProcessPendingMessages();
  sim.Click(picker->Handle(), yearX, picker->Height() / 2);
  ProcessPendingMessages();
  EXPECT_EQ(picker->FieldIndex(), 2);
  edit->SetFocus();
  picker->SetFocus();
  ProcessPendingMessages();
  EXPECT_EQ(picker->FieldIndex(), 2);
}

TEST_F(HeaderDateTest, CalendarTheArrowOpensAMonthCalendarBelowAndAClickedDaySetsTheDate) {
  LogPicker();
  ClickArrow();
  ASSERT_TRUE(picker->DroppedDown());
  TMonthCalendarWindow* calendar = picker->CalendarWindow();
  // Kept separately because the window is gone after a day is chosen, and the handle is then
  // needed to check exactly that.
  const HWND popup = calendar->Handle();
  // A drop-down under the field that leaves the form active and the picker focused.
  EXPECT_EQ(GetWindowKind(popup), WindowKind::DropDown);
  EXPECT_TRUE(IsWindowVisible(popup));
  RECT wr;
  GetWindowRect(popup, &wr);
  // The lower left corner of the picker in screen coordinates, the same system GetWindowRect
  // reports in.
  const TPoint below = picker->ClientToScreen(TPoint(0, picker->Height()));
  EXPECT_EQ(wr.left, below.x);
  EXPECT_EQ(wr.top, below.y);
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_TRUE(picker->Focused());
  // February 2024 begins on a Thursday: the first cell is Sunday 28 January.
  EXPECT_EQ(calendar->ShownYear(), 2024);
  EXPECT_EQ(calendar->ShownMonth(), 2);
  EXPECT_EQ(Day(calendar->HotDate()), "28.02.2024");
  // The two days are one week apart, so they share a column and the later one lies in a lower row.
  EXPECT_EQ(calendar->DayRect(EncodeDate(2024, 1, 28)).Left, calendar->DayRect(EncodeDate(2024, 2, 4)).Left);
  EXPECT_LT(calendar->DayRect(EncodeDate(2024, 1, 28)).Top, calendar->DayRect(EncodeDate(2024, 2, 4)).Top);
  // 31 March comes nine weeks after the first cell, beyond the rows shown, so it has no rectangle.
  EXPECT_TRUE(calendar->DayRect(EncodeDate(2024, 3, 31)).IsEmpty());
  const std::filesystem::path shots = std::filesystem::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  // The result is not checked, because false is also returned when the folder exists already.
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(SaveWindowToPng(popup, (shots / "date_picker_calendar.png").string()));

  ClickIn(calendar->DayRect(EncodeDate(2024, 2, 14)));
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(Shown(), "14.02.2024 23:59");  // the time stays
  // The calendar closes before the new value is announced, so a change handler already finds it
  // closed.
  EXPECT_EQ(log, (std::vector<std::string>{"drop down", "close up", "change 14.02.2024 23:59"}));
  EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(HeaderDateTest, CalendarArrowsChangeTheMonthAndEscapeOrAClickOutsideChangeNothing) {
  LogPicker();
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetBounds(200, 60, 100, 21);
  ClickArrow();
  TMonthCalendarWindow* calendar = picker->CalendarWindow();
  // Each call asks for the rectangle anew. Two steps forward and one back lead from February over
  // April to March, and the hot day keeps its number 28 while the picker's own value stays
  // untouched.
  ClickIn(calendar->NextMonthRect());
  ClickIn(calendar->NextMonthRect());
  EXPECT_EQ(calendar->ShownMonth(), 4);
  ClickIn(calendar->PrevMonthRect());
  EXPECT_EQ(calendar->ShownMonth(), 3);
  EXPECT_EQ(Day(calendar->HotDate()), "28.03.2024");
  ASSERT_TRUE(picker->DroppedDown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(picker->DroppedDown());
  // A click anywhere else closes it; the click on the arrow toggles it.
  ClickArrow();
  ASSERT_TRUE(picker->DroppedDown());
  // A bare spot of the form, clear of both the picker and the second edit.
  sim.Click(form->Handle(), 280, 150);
  ProcessPendingMessages();
  EXPECT_FALSE(picker->DroppedDown());
  ClickArrow();
  ClickArrow();
  EXPECT_FALSE(picker->DroppedDown());
  // Leaving the picker closes it too.
  ClickArrow();
  other->SetFocus();
  ProcessPendingMessages();
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(Shown(), "28.02.2024 23:59");
  // The calendar opened four times, and was closed by Escape, the outside click, the second arrow
  // click and the loss of focus. No way of closing may skip its event.
  EXPECT_EQ(std::count(log.begin(), log.end(), "drop down"), 4);
  EXPECT_EQ(std::count(log.begin(), log.end(), "close up"), 4);
  // rfind with position 0 tests for a prefix, so a change to whatever value would be counted.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("change", 0) == 0; }),
            0);
}

TEST_F(HeaderDateTest, CalendarKeysMoveTheHotDayAndReturnChoosesIt) {
  LogPicker();
  struct Case {
    std::vector<WORD> keys;
    const char* hot;
  };
  // Every row starts at 28.02.2024. Left, Right, Up and Down go by a day or a week and cross month
  // ends, Home and End stay in the month, and the page keys keep the day number, as in 29.02 to
  // 29.03 to 29.04.
  const Case cases[] = {
      {{VK_RIGHT}, "29.02.2024"},         {{VK_RIGHT, VK_RIGHT}, "01.03.2024"}, {{VK_LEFT}, "27.02.2024"},
      {{VK_DOWN}, "06.03.2024"},          {{VK_UP}, "21.02.2024"},              {{VK_NEXT}, "28.03.2024"},
      {{VK_PRIOR}, "28.01.2024"},         {{VK_HOME}, "01.02.2024"},            {{VK_END}, "29.02.2024"},
      {{VK_RIGHT, VK_NEXT}, "29.03.2024"}, {{VK_END, VK_NEXT, VK_NEXT}, "29.04.2024"},
  };
  picker->SetFocus();
  ProcessPendingMessages();
  for (const Case& c : cases) {
    Key(VK_F4);
    ASSERT_TRUE(picker->DroppedDown());
    for (WORD k : c.keys) Key(BYTE(k));
    EXPECT_EQ(Day(picker->CalendarWindow()->HotDate()), c.hot) << c.keys.size() << " keys to " << c.hot;
    // Escape drops the hot day, so the picker's value is unchanged and the next row opens on the
    // 28th again.
    Key(VK_ESCAPE);
    ASSERT_FALSE(picker->DroppedDown());
  }
  EXPECT_EQ(Shown(), "28.02.2024 23:59");
  // Alt+Down opens the calendar just as F4 does; Return then takes over the hot day, 27.02.
  Key(VK_DOWN, kModAlt);
  Key(VK_LEFT);
  Key(VK_RETURN);
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(Shown(), "27.02.2024 23:59");
  EXPECT_EQ(log.back(), "change 27.02.2024 23:59");
  // Closed again, the keys step the focused part as before.
  Key(VK_UP);
  EXPECT_EQ(Shown(), "28.02.2024 23:59");
}

TEST_F(HeaderDateTest, CalendarNotWhenDisabledNorForTimesAndNoDayOutsideTheBounds) {
  LogPicker();
  // The arrow click still reaches the control's area, but a disabled picker must not open.
  picker->SetEnabled(false);
  ClickArrow();
  EXPECT_FALSE(picker->DroppedDown());
  picker->SetEnabled(true);
  picker->SetKind(dtkTime);
  picker->SetFocus();
  ProcessPendingMessages();
  Key(VK_F4);
  EXPECT_FALSE(picker->DroppedDown());
  picker->SetKind(dtkDate);
  // Days past MaxDate are neither reached by keys nor taken by a click.
  picker->SetMaxDate(EncodeDate(2024, 3, 2) + EncodeTime(12, 0, 0, 0));
  Key(VK_F4);
  ASSERT_TRUE(picker->DroppedDown());
  Key(VK_NEXT);
  EXPECT_EQ(Day(picker->CalendarWindow()->HotDate()), "02.03.2024");
  // A refused day is no choice: the calendar stays open and the value is kept.
  ClickIn(picker->CalendarWindow()->DayRect(EncodeDate(2024, 3, 5)));
  EXPECT_TRUE(picker->DroppedDown());
  // Disabling an open picker closes its calendar.
  picker->SetEnabled(false);
  ProcessPendingMessages();
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(Shown(), "28.02.2024 23:59");
}

TEST_F(HeaderDateTest, CalendarStopsAtTheFirstAndLastMonthsItCanShow) {
  struct Case {
    TDateTime value;
    BYTE key;
    const char* hot;
  };
  // The months that can be shown run from February of year 1 to November 9999. A value outside
  // them is moved to the nearest day inside, so 31.12.9999 ends at 30.11.9999.
  const Case cases[] = {
      {EncodeDate(9999, 12, 31), VK_NEXT, "30.11.9999"},
      {EncodeDate(1, 1, 1), VK_PRIOR, "01.02.0001"},
      {EncodeDate(1, 3, 1), VK_UP, "01.02.0001"},
  };
  picker->SetFocus();
  for (const Case& c : cases) {
    picker->SetDate(c.value);
    Key(VK_F4);
    ASSERT_TRUE(picker->DroppedDown());
    // More presses than needed, to run into the limit and stay there. Only four weeks lie between
    // 01.03.0001 and 01.02.0001, for instance.
    for (int i = 0; i < 8; ++i) Key(c.key, kModCtrl);
    EXPECT_EQ(Day(picker->CalendarWindow()->HotDate()), c.hot);
    Key(VK_ESCAPE);
  }
}

}  // namespace
