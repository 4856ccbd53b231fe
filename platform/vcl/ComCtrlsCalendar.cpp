// The drop-down month calendar of TDateTimePicker.
#include <algorithm>
#include <cmath>

#include "platform/rtl/DateFormat.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Draws a drop-down month grid and turns the mouse into a day for the picker that owns it. The
// view hangs on one date, hot_: the shown month, the first cell and the highlight are derived from
// it, so turning the page means moving hot_. Arrow clicks and the wheel go through StepMonth,
// which ends in SetHotDate, where limits are applied and the window repainted; the picker's key
// handling calls the same two methods. Releasing the button over an allowed day hands it to the
// picker, which then frees this window.
constexpr int kMargin = 4;
constexpr int kDays = 42;  // six weeks, so every month fits whatever its first weekday

void SplitDay(TDateTime day, int& year, int& month, int& date) {
  uint16_t y, m, d;
  DecodeDate(day, y, m, d);
  year = y;
  month = m;
  date = d;
}

bool SameDay(TDateTime a, TDateTime b) { return std::floor(double(a)) == std::floor(double(b)); }

}  // namespace

// The metrics are set before Open, because painting and hit testing lay out from them. A column
// takes the widest of "00" and the weekday names plus 8: a widest text of 20 gives cells of 28 and
// a window 7 * 28 + 8 + 2 = 206 wide.
TMonthCalendarWindow::TMonthCalendarWindow(TDateTimePicker* picker) : picker_(picker), hot_(picker->Date()) {
  const TFontMeasure measure(picker->Font());
  const int line = measure.LineHeight();
  int widest = measure.TextWidth("00");
  for (const AnsiString& name : ShortDayNames) widest = std::max(widest, measure.TextWidth(name.view()));
  cellWidth_ = widest + 8;
  cellHeight_ = line + 4;
  titleHeight_ = line + 10;
  headHeight_ = line + 5;
  const int width = 7 * cellWidth_ + 2 * kMargin + 2;
  const int height = titleHeight_ + headHeight_ + 6 * cellHeight_ + kMargin + 2;
  Open(picker->ClientToScreen(TPoint(0, picker->Height())), width, height);
}

// A limit of 0 means no limit. Whole days are compared, so the limits' own days are allowed
// whatever their time: a MinDate of 100.75 admits day 100.
bool TMonthCalendarWindow::InBounds(TDateTime day) const {
  const double d = std::floor(double(day));
  if (double(picker_->MinDate()) != 0 && d < std::floor(double(picker_->MinDate()))) return false;
  if (double(picker_->MaxDate()) != 0 && d > std::floor(double(picker_->MaxDate()))) return false;
  return true;
}

void TMonthCalendarWindow::SetHotDate(TDateTime day) {
  // A month whose six weeks would reach past year 1 or 9999 is never shown.
  day = DateOf(TDateTime(std::clamp(double(day), double(EncodeDate(1, 2, 1)), double(EncodeDate(9999, 11, 30)))));
  if (double(picker_->MinDate()) != 0 && !InBounds(day) && day < picker_->MinDate()) day = DateOf(picker_->MinDate());
  // The upper limit is applied last, so it wins if the two limits contradict each other.
  if (double(picker_->MaxDate()) != 0 && !InBounds(day) && day > picker_->MaxDate()) day = DateOf(picker_->MaxDate());
  if (double(day) == double(hot_)) return;
  hot_ = day;
  if (!Handle()) return;
  // No erase is needed since Paint fills the whole client area; UpdateWindow then draws at once,
  // so the grid keeps up with a drag or a held key.
  InvalidateRect(Handle(), nullptr, FALSE);
  UpdateWindow(Handle());
}

void TMonthCalendarWindow::StepMonth(int months) {
  int year, month, date;
  SplitDay(hot_, year, month, date);
  // Months are counted in one number so that a step can cross years: January 2024 less one is 2024
  // * 12 + 0 - 1 = 24287, which splits into year 2023 and remainder 11, December. The clamp runs
  // from February of year 1 to November 9999, as in SetHotDate.
  const int index = std::clamp(year * 12 + (month - 1) + months, 12 + 1, 9999 * 12 + 10);
  year = index / 12;
  month = index % 12 + 1;
  // The day is cut to the new month's length and stays cut: 31 March steps back to 28 or 29
  // February, and forward again to that day in March. SetHotDate may still pull the result back to
  // the picker's limits.
  SetHotDate(EncodeDate(uint16_t(year), uint16_t(month), uint16_t(std::min(date, DaysInMonth(year, month)))));
}

int TMonthCalendarWindow::ShownYear() const {
  int year, month, date;
  SplitDay(hot_, year, month, date);
  return year;
}

int TMonthCalendarWindow::ShownMonth() const {
  int year, month, date;
  SplitDay(hot_, year, month, date);
  return month;
}

TDateTime TMonthCalendarWindow::FirstCell() const {
  const TDateTime first = EncodeDate(uint16_t(ShownYear()), uint16_t(ShownMonth()), 1);
  // DayOfWeek counts from 1, so the first of the month lands in cell DayOfWeek - 1, under the
  // matching entry of ShortDayNames. With a value of 4 the grid starts three days earlier.
  return IncDay(first, 1 - DayOfWeek(first));
}

TRect TMonthCalendarWindow::CellRect(int index) const {
  // Cells run row by row: index 9 is column 2 of the second row.
  const int left = kMargin + (index % 7) * cellWidth_;
  const int top = titleHeight_ + headHeight_ + (index / 7) * cellHeight_;
  return TRect(left, top, left + cellWidth_, top + cellHeight_);
}

TRect TMonthCalendarWindow::DayRect(TDateTime day) const {
  // Days of the neighbouring months have a rectangle too, as long as they fall in the 42 cells
  // shown; others get an empty one.
  const int index = int(std::floor(double(day)) - std::floor(double(FirstCell())));
  return index >= 0 && index < kDays ? CellRect(index) : TRect();
}

TRect TMonthCalendarWindow::PrevMonthRect() const {
  const int side = titleHeight_ - 4;
  return TRect(kMargin, 2, kMargin + side + 4, 2 + side);
}

TRect TMonthCalendarWindow::NextMonthRect() const {
  const int side = titleHeight_ - 4;
  const int right = ClientArea().Right;
  return TRect(right - kMargin - side - 4, 2, right - kMargin, 2 + side);
}

bool TMonthCalendarWindow::DayAt(int x, int y, TDateTime& day) const {
  const int top = titleHeight_ + headHeight_;
  // Tested before dividing, because integer division rounds towards zero and a point just left of
  // the margin would otherwise count as column 0.
  if (x < kMargin || y < top) return false;
  const int column = (x - kMargin) / cellWidth_, row = (y - top) / cellHeight_;
  if (column >= 7 || row >= 6) return false;
  // The day may belong to a neighbouring month or lie outside the picker's limits; Message checks
  // the limits itself.
  day = IncDay(FirstCell(), row * 7 + column);
  return true;
}

void TMonthCalendarWindow::Paint(HDC dc) {
  // The picker's canvas draws here, in the picker's font.
  TCanvas* canvas = picker_->Canvas();
  // The canvas is shared with the picker, so its handle is remembered here and put back at the
  // end; 0 stands for a canvas that had none.
  const HDC previous = canvas->HandleAllocated() ? canvas->Handle() : 0;
  canvas->SetHandle(dc);
  canvas->SetFont(picker_->Font());
  const TRect client = ClientArea();
  PaintSolid(canvas, client, clWindow);

  // The month and year between the arrows.
  PaintSolid(canvas, TRect(0, 0, client.Right, titleHeight_), clBtnFace);
  PaintArrowGlyph(canvas, PaintButtonFace(canvas, PrevMonthRect(), false, false), TArrowDirection::Left, true);
  PaintArrowGlyph(canvas, PaintButtonFace(canvas, NextMonthRect(), false, false), TArrowDirection::Right, true);
  TFontStyles bold;
  bold << fsBold;
  canvas->Font()->SetStyle(bold);
  canvas->Font()->SetColor(clBtnText);
  const AnsiString title = LongMonthNames[ShownMonth() - 1] + " " + AnsiString(std::to_string(ShownYear()));
  const unsigned centred = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
  PaintControlText(canvas, title, TRect(PrevMonthRect().Right, 0, NextMonthRect().Left, titleHeight_), centred, true);
  // Setting the font again drops the bold style of the title.
  canvas->SetFont(picker_->Font());

  // The weekday heads over a rule.
  for (int i = 0; i < 7; ++i) {
    // Only the left and right edges of the first row's cells are used, to line the heads up with
    // the columns.
    const TRect cell = CellRect(i);
    const TRect head(cell.Left, titleHeight_, cell.Right, titleHeight_ + headHeight_ - 1);
    canvas->Font()->SetColor(clWindowText);
    PaintControlText(canvas, ShortDayNames[i], head, centred, true);
  }
  PaintSolid(canvas, TRect(kMargin, titleHeight_ + headHeight_ - 2, client.Right - kMargin, titleHeight_ + headHeight_ - 1),
             clBtnShadow);

  // The days: the shown month's in the text colour, its neighbours' and those
  // out of the picker's bounds in grey, the hot one highlighted, today framed.
  const int month = ShownMonth();
  const TDateTime today = Date();
  TDateTime day = FirstCell();
  for (int i = 0; i < kDays; ++i, day = IncDay(day, 1)) {
    int y, m, d;
    SplitDay(day, y, m, d);
    const TRect cell = CellRect(i);
    const bool hot = SameDay(day, hot_);
    if (hot) PaintSolid(canvas, cell, clHighlight);
    // The highlight colour goes before grey, so a hot day of any kind stays readable on its filled
    // cell.
    canvas->Font()->SetColor(hot ? clHighlightText : (m == month && InBounds(day)) ? clWindowText : clGrayText);
    PaintControlText(canvas, AnsiString(std::to_string(d)), cell, centred, true);
    // Framed after the cell is filled, so today stays marked even when it is the hot day.
    if (SameDay(day, today)) {
      canvas->Brush()->SetColor(clMaroon);
      canvas->FrameRect(cell);
    }
  }
  canvas->SetHandle(previous);
}

// Closing goes through the picker because it owns this window: SetDroppedDown frees it and fires
// OnCloseUp, so callers must not use the window afterwards.
void TMonthCalendarWindow::Close() { picker_->SetDroppedDown(false); }

LRESULT TMonthCalendarWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  TDateTime day;
  const bool onDay = DayAt(x, y, day) && InBounds(day);
  switch (message) {
    case WM_LBUTTONDOWN:
      // The arrows leave pressed_ unset, so a release after an arrow click chooses nothing.
      if (PrevMonthRect().Contains(TPoint(x, y))) StepMonth(-1);
      else if (NextMonthRect().Contains(TPoint(x, y))) StepMonth(1);
      else if (onDay) {
        pressed_ = true;
        SetHotDate(day);
      }
      return 0;
    case WM_MOUSEMOVE:
      // With the button held, the highlight follows the pointer across allowed days and stays on
      // the last one elsewhere.
      if (pressed_ && onDay) SetHotDate(day);
      return 0;
    case WM_LBUTTONUP:
      // The release of the click that opened the calendar, or of one elsewhere, chooses nothing.
      if (!pressed_) return 0;
      pressed_ = false;
      // Choosing closes and frees this window: nothing of it is touched afterwards.
      if (onDay) picker_->CalendarChoose(day);
      return 0;
    case WM_RBUTTONDOWN: return 0;
    case WM_MOUSEWHEEL:
      // The wheel delta is the signed high word, hence the cast to SHORT; turning away from the
      // user gives a positive value and goes a month back.
      StepMonth(int(SHORT(HIWORD(wParam))) > 0 ? -1 : 1);
      return 0;
    default: return TDropDownWindow::Message(message, wParam, lParam);
  }
}
