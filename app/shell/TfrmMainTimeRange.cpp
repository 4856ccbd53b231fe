// The time-range tab: the ten range variants, the pickers of a custom range
// and the N of the "N Last" variants. The filter computes the range; the tab
// shows it and writes the user's choices into it.
#include <cmath>
#include <cstdio>

#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vLogFilter.h"
#include "app/shell/ControlPlacing.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/vPageExchange.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

constexpr double kOneSecond = 1.0 / 86400;

// The filter's N of an "N Last" variant, or null for the other variants.
int* LastCountOf(vLogFilter& filter, int mode) {
  switch (mode) {
    case kRangeLastDays: return &filter.nLast0;
    case kRangeLastWeeks: return &filter.nLast1;
    case kRangeLastMonths: return &filter.nLast2;
    case kRangeLastYears: return &filter.nLast3;
    default: return nullptr;
  }
}

// A time of day of exactly 00:00:00, to the millisecond.
bool IsMidnight(TDateTime time) {
  const long long ms = std::llround(double(time) * 86400000.0);
  return ms % 86400000 == 0;
}

}  // namespace

void TfrmMain::BuildTimeRangePage() {
  lbRangeVariants = Place<TListBox>(this, tsTimeRange, "lbRangeVariants", 8, 8, 160, 166);
  lbRangeVariants->OnClick = [this](TObject* sender) { lbRangeVariantsClick(sender); };
  lbRangeVariants->OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) {
    lbRangeVariantsKeyDown(sender, key, shift);
  };

  pnlTimeRangeCustom = Place<TPanel>(this, tsTimeRange, "pnlTimeRangeCustom", 176, 8, 330, 66);
  pnlTimeRangeCustom->SetBevelOuter(bvNone);
  pnlTimeRangeCustom->SetCaption("");
  pnlTimeRangeCustom->OnDblClick = [this](TObject* sender) { pnlTimeRangeCustomDblClick(sender); };
  Place<TLabel>(this, pnlTimeRangeCustom, "lbFrom", 4, 10, 36, 14)->SetCaption("From");
  Place<TLabel>(this, pnlTimeRangeCustom, "lbTo", 4, 40, 36, 14)->SetCaption("To");
  dtpDateFrom = Place<TDateTimePicker>(this, pnlTimeRangeCustom, "dtpDateFrom", 44, 6, 180, 21);
  dtpTimeFrom = Place<TDateTimePicker>(this, pnlTimeRangeCustom, "dtpTimeFrom", 230, 6, 96, 21);
  dtpDateTo = Place<TDateTimePicker>(this, pnlTimeRangeCustom, "dtpDateTo", 44, 36, 180, 21);
  dtpTimeTo = Place<TDateTimePicker>(this, pnlTimeRangeCustom, "dtpTimeTo", 230, 36, 96, 21);
  for (TDateTimePicker* picker : {dtpDateFrom, dtpDateTo}) {
    picker->SetKind(dtkDate);
    picker->DateFormat = dfLong;
  }
  for (TDateTimePicker* picker : {dtpTimeFrom, dtpTimeTo}) picker->SetKind(dtkTime);
  for (TDateTimePicker* picker : {dtpDateFrom, dtpTimeFrom, dtpDateTo, dtpTimeTo})
    picker->OnChange = [this](TObject* sender) { dtpDateFromChange(sender); };

  pnlNLast = Place<TPanel>(this, tsTimeRange, "pnlNLast", 176, 80, 120, 32);
  pnlNLast->SetBevelOuter(bvNone);
  pnlNLast->SetCaption("");
  pnlNLast->OnDblClick = [this](TObject* sender) { pnlNLastDblClick(sender); };
  Place<TLabel>(this, pnlNLast, "lbNLast", 4, 9, 20, 14)->SetCaption("N=");
  edNLast = Place<TMaskEdit>(this, pnlNLast, "edNLast", 28, 5, 56, 21);
  edNLast->SetEditMask("!99;1;_");
  edNLast->SetText(" 0");
  UpDown1 = Place<TUpDown>(this, pnlNLast, "UpDown1", 84, 5, 16, 21);
  UpDown1->SetMin(0);
  // The field holds two digits.
  UpDown1->SetMax(99);
  UpDown1->SetWrap(false);
  UpDown1->SetAssociate(edNLast);
  edNLast->OnChange = [this](TObject* sender) { edNLastChange(sender); };

  lbZoneOff = Place<TLabel>(this, tsTimeRange, "lbZoneOff", 512, 12, 60, 14);
  lbZoneOff->SetCaption("GMT-06:00");
  TFontStyles bold;
  bold << fsBold << fsUnderline;
  lbZoneOff->Font()->SetStyle(bold);
  lbZoneOff->SetCursor(crHandPoint);
  lbZoneOff->SetVisible(false);
}

void TfrmMain::FillRangeVariants() {
  TStrings* items = lbRangeVariants->Items();
  items->BeginUpdate();
  items->Clear();
  for (const char* name : kTimeRangeModeNames) items->Add(Tr(name));
  items->EndUpdate();
}

void TfrmMain::SelectRangeMode(int mode) {
  vLogFilter& filter = aModule->filter;
  filter.SetTimeRangeMode(mode);
  char text[16];
  std::snprintf(text, sizeof text, "%02d", filter.GetLastCount(mode));
  // Hidden, the edit's change handler leaves N alone.
  const bool shown = edNLast->Visible();
  edNLast->SetVisible(false);
  edNLast->SetText(text);
  edNLast->SetVisible(shown);
  ShowTimeRange();
}

void TfrmMain::UpdateRangePanels() {
  const int mode = lbRangeVariants->ItemIndex();
  pnlTimeRangeCustom->SetVisible(true);
  for (TDateTimePicker* picker : {dtpDateFrom, dtpTimeFrom, dtpDateTo, dtpTimeTo})
    picker->SetEnabled(mode == kRangeCustom);
  pnlNLast->SetVisible(LastCountOf(aModule->filter, mode) != nullptr);
}

void TfrmMain::ApplyRangeVariant() {
  if (!aModule) return;
  // Before the list is filled (start-up) the filter's own mode is applied.
  const int selected = lbRangeVariants->ItemIndex();
  SelectRangeMode(selected >= 0 ? selected : aModule->filter.timeRangeInd);
  UpdateRangePanels();
}

void TfrmMain::ShowTimeRange() {
  if (!aModule) return;
  vLogFilter& filter = aModule->filter;
  const double start = filter.GetRangeStart();
  const double end = filter.GetRangeEnd();
  dtpDateFrom->SetDate(TDateTime(std::trunc(start)));
  dtpTimeFrom->SetTime(TDateTime(start - std::trunc(start)));
  dtpDateTo->SetDate(TDateTime(std::trunc(end)));
  dtpTimeTo->SetTime(TDateTime(end - std::trunc(end)));
  lbZoneOff->SetCaption(filter.zoneText);
  if (const int* n = LastCountOf(filter, lbRangeVariants->ItemIndex())) UpDown1->SetPosition(*n);
}

void TfrmMain::ReadTimeRange() {
  vLogFilter& filter = aModule->filter;
  filter.zoneText = lbZoneOff->Caption();
  // A range from midnight starts at the last second of the day before, as
  // the analysis expects; any other time is stored as shown, so showing a
  // range and reading it back never moves it.
  double start = double(dtpDateFrom->Date()) + double(dtpTimeFrom->Time());
  if (IsMidnight(dtpTimeFrom->Time())) start -= kOneSecond;
  filter.SetRangeStart(start);
  filter.SetRangeEnd(double(dtpDateTo->Date()) + double(dtpTimeTo->Time()));
}

void TfrmMain::lbRangeVariantsClick(TObject*) {
  ApplyRangeVariant();
  SetModified(true);
}

void TfrmMain::lbRangeVariantsKeyDown(TObject*, WORD&, TShiftState) {
  ApplyRangeVariant();
  SetModified(true);
}

void TfrmMain::dtpDateFromChange(TObject*) {
  if (!aModule) return;
  ReadTimeRange();
  SetModified(true);
}

void TfrmMain::edNLastChange(TObject*) {
  if (!aModule || !edNLast->Visible()) return;
  if (int* n = LastCountOf(aModule->filter, lbRangeVariants->ItemIndex())) *n = ReadLeadingDigits(edNLast->Text());
  ApplyRangeVariant();
  SetModified(true);
}
