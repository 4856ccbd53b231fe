// TDateTimePicker.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/rtl/DateFormat.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/SystemMetrics.h"

namespace {

constexpr int kBorder = 2;

// The parts of the value in the order the field shows them: 'd', 'm', 'y'
// in the short date format's order, or 'h', 'n', 's'.
std::string PartOrder(TDateTimeKind kind) {
  if (kind == dtkTime) return "hns";
  std::string order;
  for (char c : ShortDateFormat.view()) {
    const char l = char(std::tolower((unsigned char)c));
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  for (char l : std::string("dmy"))
    if (order.find(l) == std::string::npos) order += l;
  return order;
}

struct Parts {
  int year, month, day, hour, minute, second, msec;
};

Parts Split(TDateTime v) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(v, y, mo, d, h, mi, s, ms);
  return {y, mo, d, h, mi, s, ms};
}

TDateTime Join(const Parts& p) {
  const int day = std::min(p.day, DaysInMonth(p.year, p.month));
  return ComposeDateTime(EncodeDate(uint16_t(p.year), uint16_t(p.month), uint16_t(day)),
                         EncodeTime(uint16_t(p.hour), uint16_t(p.minute), uint16_t(p.second), uint16_t(p.msec)));
}

// The keys that end a part as a separator does, whatever the format's own.
bool IsPartSeparator(TKeyChar key) {
  if (key == TKeyChar(DateSeparator) || key == TKeyChar(TimeSeparator)) return true;
  return key == '.' || key == '/' || key == '-' || key == ':' || key == ',' || key == ' ';
}

// A year typed with one or two digits: the year ending in them among the
// hundred years from 50 years before this one ("24" is 2024, "87" 1987).
int YearInCenturyWindow(int twoDigits) {
  uint16_t year, month, day;
  DecodeDate(Now(), year, month, day);
  const int first = int(year) - 50;
  return first + ((twoDigits - first) % 100 + 100) % 100;
}

int Wrap(int v, int lo, int hi) {
  const int n = hi - lo + 1;
  return lo + ((v - lo) % n + n) % n;
}

}  // namespace

VCL_DEFINE_CLASS(TDateTimePicker)
void TDateTimePicker::RegisterProperties(TPropertyRegistrar<TDateTimePicker>& r) {
  r.Boolean("Checked", &TDateTimePicker::Checked, &TDateTimePicker::Checked).SetDefault(true);
  r.Float("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate);
  r.Enumeration("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::DateFormat, {"dfShort", "dfLong"})
      .SetDefault(dfShort);
  r.Enumeration("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind, {"dtkDate", "dtkTime"})
      .SetDefault(dtkDate);
  r.Float("MaxDate", &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate);
  r.Float("MinDate", &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate);
  r.Boolean("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::ShowCheckbox).SetDefault(false);
  r.Float("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime);
  r.Event("OnChange");
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TCustomControl(owner), value_(Now()) {
  SetBounds(0, 0, 186, 21);
  SetColor(clWindow);
  SetTabStop(true);
  controlStyle_ >> csClickEvents;
  controlStyle_ << csOpaque;
}

TDateTimePicker::~TDateTimePicker() { calendar_.reset(); }

void TDateTimePicker::SetKind(TDateTimeKind kind) {
  if (kind != dtkDate) SetDroppedDown(false);
  kind_ = kind;
  SelectField(0);
}

TDateTime TDateTimePicker::Clamp(TDateTime value) const {
  if (!std::isfinite(double(value))) return value_;
  // Dates before year 1 or after 9999 cannot be shown or encoded.
  value = TDateTime(std::clamp(double(value), -693593.0, 2958465.99998));
  if (double(minDate_) != 0 && value < minDate_) value = minDate_;
  if (double(maxDate_) != 0 && value > maxDate_) value = maxDate_;
  return value;
}

bool TDateTimePicker::Store(TDateTime value) {
  value = Clamp(value);
  if (double(value) == double(value_)) return false;
  value_ = value;
  Invalidate();
  return true;
}

void TDateTimePicker::SetDateTime(TDateTime value) { Store(value); }
void TDateTimePicker::SetDate(TDateTime date) { Store(ComposeDateTime(DateOf(date), TimeOf(value_))); }
void TDateTimePicker::SetTime(TDateTime time) { Store(ComposeDateTime(DateOf(value_), TimeOf(time))); }

void TDateTimePicker::SetMinDate(TDateTime d) {
  minDate_ = d;
  Store(value_);
}

void TDateTimePicker::SetMaxDate(TDateTime d) {
  maxDate_ = d;
  Store(value_);
}

AnsiString TDateTimePicker::DisplayText() const {
  if (kind_ == dtkTime) return FormatDateTime(LongTimeFormat, value_);
  return FormatDateTime(DateFormat == dfLong ? LongDateFormat : ShortDateFormat, value_);
}

void TDateTimePicker::Change() {
  if (OnChange) OnChange(this);
}

TRect TDateTimePicker::ButtonRect() const {
  const int bw = GetSystemMetrics(SM_CXVSCROLL);
  return TRect(std::max(kBorder, Width() - kBorder - bw), kBorder, Width() - kBorder, Height() - kBorder);
}

void TDateTimePicker::SetDroppedDown(bool down) {
  if (down == DroppedDown()) return;
  if (down) {
    if (kind_ != dtkDate || !Enabled() || !HandleAllocated()) return;
    if (OnDropDown) OnDropDown(this);
    typed_ = -1;
    calendar_ = std::make_unique<TMonthCalendarWindow>(this);
  } else {
    calendar_.reset();
    if (OnCloseUp) OnCloseUp(this);
  }
  Invalidate();
}

void TDateTimePicker::CalendarChoose(TDateTime day) {
  SetDroppedDown(false);
  if (Store(ComposeDateTime(DateOf(day), TimeOf(value_)))) Change();
}

void TDateTimePicker::CalendarKey(WORD key, TShiftState shift) {
  TMonthCalendarWindow* calendar = calendar_.get();
  const TDateTime hot = calendar->HotDate();
  switch (key) {
    case VK_LEFT: calendar->SetHotDate(IncDay(hot, -1)); break;
    case VK_RIGHT: calendar->SetHotDate(IncDay(hot, 1)); break;
    case VK_UP:
      if (shift.Contains(ssAlt)) SetDroppedDown(false);
      else calendar->SetHotDate(IncDay(hot, -7));
      break;
    case VK_DOWN:
      if (shift.Contains(ssAlt)) SetDroppedDown(false);
      else calendar->SetHotDate(IncDay(hot, 7));
      break;
    case VK_PRIOR: calendar->StepMonth(shift.Contains(ssCtrl) ? -12 : -1); break;
    case VK_NEXT: calendar->StepMonth(shift.Contains(ssCtrl) ? 12 : 1); break;
    case VK_HOME: calendar->SetHotDate(EncodeDate(uint16_t(calendar->ShownYear()), uint16_t(calendar->ShownMonth()), 1)); break;
    case VK_END: {
      const int y = calendar->ShownYear(), m = calendar->ShownMonth();
      calendar->SetHotDate(EncodeDate(uint16_t(y), uint16_t(m), uint16_t(DaysInMonth(y, m))));
      break;
    }
    case VK_RETURN: CalendarChoose(hot); break;
    case VK_ESCAPE:
    case VK_F4: SetDroppedDown(false); break;
    default: break;
  }
}

void TDateTimePicker::StepField(int delta) {
  typed_ = -1;
  advanced_ = false;
  typedDay_ = 0;
  Parts p = Split(value_);
  switch (PartOrder(kind_)[size_t(field_)]) {
    case 'd': p.day = Wrap(p.day + delta, 1, DaysInMonth(p.year, p.month)); break;
    case 'm': p.month = Wrap(p.month + delta, 1, 12); break;
    case 'y': p.year = std::clamp(p.year + delta, 1, 9999); break;
    case 'h': p.hour = Wrap(p.hour + delta, 0, 23); break;
    case 'n': p.minute = Wrap(p.minute + delta, 0, 59); break;
    case 's': p.second = Wrap(p.second + delta, 0, 59); break;
  }
  if (Store(Join(p))) Change();
}

void TDateTimePicker::TypeDigit(int digit) {
  advanced_ = false;
  const char part = PartOrder(kind_)[size_t(field_)];
  const int width = part == 'y' ? 4 : 2;
  if (typed_ < 0) typedDigits_ = 0;
  typed_ = typed_ < 0 ? digit : typed_ * 10 + digit;
  const int digits = ++typedDigits_;
  Parts p = Split(value_);
  // A year of one or two digits is one of the years around today; three or
  // four digits are the year as typed.
  const bool shortYear = part == 'y' && digits <= 2;
  const int v = shortYear ? YearInCenturyWindow(typed_) : typed_;
  // A leading zero of a day, month or longer year waits for the digit after it.
  if (typed_ == 0 && digits < width && !shortYear && (part == 'd' || part == 'm' || part == 'y')) return;
  int most = 0;  // the part's largest value
  switch (part) {
    case 'd': most = 31; break;
    case 'm': most = 12; break;
    case 'y': most = 9999; break;
    case 'h': most = 23; break;
    default: most = 59; break;
  }
  const int least = (part == 'd' || part == 'm' || part == 'y') ? 1 : 0;
  if (v < least || v > most) {
    // A digit that cannot follow the ones before starts the part afresh.
    typed_ = -1;
    if (digits > 1) TypeDigit(digit);
    return;
  }
  switch (part) {
    case 'd': p.day = typedDay_ = v; break;
    case 'm': p.month = v; break;
    case 'y': p.year = v; break;
    case 'h': p.hour = v; break;
    case 'n': p.minute = v; break;
    case 's': p.second = v; break;
  }
  // The day typed first comes back in a month or year long enough for it.
  if (part != 'd' && kind_ == dtkDate && typedDay_ > 0) p.day = typedDay_;
  if (Store(Join(p))) Change();
  // A part is full when it has all its digits or no further digit could fit;
  // then the next part takes the typing.
  if (digits >= width || typed_ * 10 > most) {
    typed_ = -1;
    if (field_ < 2) {
      ++field_;
      advanced_ = true;
    }
    Invalidate();
  }
}

void TDateTimePicker::SelectField(int index) {
  field_ = std::clamp(index, 0, 2);
  typed_ = -1;
  advanced_ = false;
  typedDay_ = 0;
  Invalidate();
}

void TDateTimePicker::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TRect all(0, 0, Width(), Height());
  PaintSolid(canvas, all, Enabled() ? Color() : clBtnFace);
  PaintEdge(canvas, all, EDGE_SUNKEN, BF_RECT);
  const TRect button = ButtonRect();
  if (kind_ == dtkDate) {
    const TRect face = PaintButtonFace(canvas, button, DroppedDown(), false);
    PaintArrowGlyph(canvas, face, TArrowDirection::Down, Enabled());
  } else {
    const int mid = (button.Top + button.Bottom) / 2;
    PaintArrowGlyph(canvas, PaintButtonFace(canvas, TRect(button.Left, button.Top, button.Right, mid), false, false),
                    TArrowDirection::Up, Enabled());
    PaintArrowGlyph(canvas, PaintButtonFace(canvas, TRect(button.Left, mid, button.Right, button.Bottom), false, false),
                    TArrowDirection::Down, Enabled());
  }
  // Each part of the value is drawn by itself so the focused one can be highlighted.
  const std::string order = PartOrder(kind_);
  const Parts p = Split(value_);
  const char sep = kind_ == dtkTime ? TimeSeparator : DateSeparator;
  int x = kBorder + 3;
  const TRect line(0, kBorder, button.Left, Height() - kBorder);
  for (int i = 0; i < 3; ++i) {
    char buf[8];
    switch (order[size_t(i)]) {
      case 'd': snprintf(buf, sizeof buf, "%02d", p.day); break;
      case 'm': snprintf(buf, sizeof buf, "%02d", p.month); break;
      case 'y': snprintf(buf, sizeof buf, "%04d", p.year); break;
      case 'h': snprintf(buf, sizeof buf, "%02d", p.hour); break;
      case 'n': snprintf(buf, sizeof buf, "%02d", p.minute); break;
      default: snprintf(buf, sizeof buf, "%02d", p.second); break;
    }
    const AnsiString part(buf);
    const int w = canvas->TextWidth(part);
    const TRect r(x, line.Top + 1, x + w, line.Bottom - 1);
    const bool hot = Focused() && !DroppedDown() && i == field_;
    if (hot) PaintSolid(canvas, r, clHighlight);
    canvas->Font()->SetColor(hot ? clHighlightText : Font()->Color());
    PaintControlText(canvas, part, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Enabled());
    x += w;
    if (i < 2) {
      const AnsiString s(std::string(1, sep));
      canvas->Font()->SetColor(Font()->Color());
      PaintControlText(canvas, s, TRect(x, r.Top, x + canvas->TextWidth(s), r.Bottom),
                       DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Enabled());
      x += canvas->TextWidth(s);
    }
  }
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  if (x >= ButtonRect().Left) {
    if (kind_ == dtkTime) StepField(y < Height() / 2 ? 1 : -1);
    else SetDroppedDown(!DroppedDown());
    return;
  }
  // A click on a part gives it the focus; the parts are about equally wide.
  const int textWidth = std::max(1, MeasureTabText(Font(), DisplayText()).cx);
  SelectField((x - kBorder - 3) * 3 / textWidth);
}

void TDateTimePicker::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  if (DroppedDown()) {
    CalendarKey(key, shift);
    return;
  }
  if (kind_ == dtkDate && (key == VK_F4 || (key == VK_DOWN && shift.Contains(ssAlt)))) {
    SetDroppedDown(true);
    return;
  }
  switch (key) {
    case VK_UP: StepField(1); break;
    case VK_DOWN: StepField(-1); break;
    case VK_PRIOR: StepField(kind_ == dtkTime ? 10 : 1); break;
    case VK_NEXT: StepField(kind_ == dtkTime ? -10 : -1); break;
    case VK_LEFT: SelectField(field_ - 1); break;
    case VK_RIGHT: SelectField(field_ + 1); break;
    case VK_HOME: SelectField(0); break;
    case VK_END: SelectField(2); break;
    default: return;
  }
}

void TDateTimePicker::KeyPress(TKeyChar& key) {
  TCustomControl::KeyPress(key);
  if (DroppedDown()) return;
  if (key >= '0' && key <= '9') {
    TypeDigit(int(key - '0'));
  } else if (IsPartSeparator(key)) {
    // Right after a part filled up and moved on, the separator is that same
    // step: "03.10.2023" typed as shown lands in day, month and year.
    if (advanced_) {
      advanced_ = false;
      return;
    }
    const int day = typedDay_;
    SelectField(field_ + 1);
    typedDay_ = day;
  }
}

void TDateTimePicker::DoExit() {
  SetDroppedDown(false);
  TCustomControl::DoExit();
}

void TDateTimePicker::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY &&
      (message.WParam == VK_UP || message.WParam == VK_DOWN || message.WParam == VK_LEFT ||
       message.WParam == VK_RIGHT ||
       ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && DroppedDown()))) {
    message.Result = 1;
    return;
  }
  // The focused part is highlighted only while the picker has the focus.
  // Reached by Tab or Shift+Tab, the picker starts at its first part, as
  // desktop pickers do: a whole value typed then lands part by part.
  if (message.Msg == WM_SETFOCUS) {
    if (GetKeyState(VK_TAB) < 0) SelectField(0);
    Invalidate();
  }
  if (message.Msg == WM_KILLFOCUS) {
    SelectField(field_);
    SetDroppedDown(false);
  }
  if ((message.Msg == CM_ENABLEDCHANGED && !Enabled()) || message.Msg == CM_CANCELMODE) SetDroppedDown(false);
  TCustomControl::Dispatch(message);
}
