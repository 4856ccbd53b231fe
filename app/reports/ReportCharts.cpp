/*
 * Fills the report's two chart forms from collected statistics. BuildDistributionChart picks the
 * interval series of a period and draws either one summary bar per interval or, through
 * BuildTrendChart, a line for each top item; BuildTopChart shares the rows of one collection out
 * as pie slices or horizontal bars. Both reset the form first, add the points and set the caption
 * at the end. BuildTrendChart and FillTopChart read the last rows of a collection as its top ones,
 * so they count on ascending order. Series, labels and offsets live in the form.
 */
#include "app/reports/ReportCharts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/analysis/vAModule.h"
#include "QolnLib/services/GetSelectedColor2.h"
#include "app/analysis/vParseHelper.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The parse helper's colours when one is registered; these same lists otherwise.
constexpr TColor kPieColors[16] = {0x792826, 0x395DCC, 0x4D9B58, 0xB34D8C, 0xF30C46, 0xD6D0CD, 0x808000, 0x808080,
                                   0xC0C0C0, 0x008080, 0x00FF00, 0x000000, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr TColor kLineColors[16] = {0x297C2C, 0x011D9C, 0xC00601, 0xC07401, 0x4D9B58, 0x07C8F8, 0xFF8000, 0x15690C,
                                    0xC08080, 0x15EA25, 0x969696, 0xFC83B9, 0xF8C807, 0xF30C46, 0xE903FC, 0x000000};

// An index outside 0..15 gives black. A registered list may be shorter than 16: with 10 entries,
// index 12 falls through to entry 12 of the fallback, so the two lists mix by position.
TColor ColorAt(const vArray<TColor>* list, const TColor (&fallback)[16], int index) {
  if (index < 0 || index > 15) return clBlack;
  if (list && index < list->count) return list->data[index];
  return fallback[index];
}

TColor PieColor(int index) {
  vParseHelper* h = GetGlobalParseHelper();
  return ColorAt(h ? &h->topChartColors : nullptr, kPieColors, index);
}

TColor LineColor(int index) {
  vParseHelper* h = GetGlobalParseHelper();
  return ColorAt(h ? &h->trendChartColors : nullptr, kLineColors, index);
}

// A missing interval or collection counts as 0, so callers can loop over a series without checking
// either, but they cannot tell it from a real sum of 0.
long double SummaryOf(vOneTimeIntervalInterest* interval, int kind) {
  vCustomCollection* col = interval ? interval->CollectionOfKind(kind) : nullptr;
  return col ? col->GetSummaryValue() : 0;
}

// One 3-D bar per interval of the non-zero range; returns the highest value drawn.
long double AddIntervalBars(TfrmGrByH* form, vIntervalSeries* series, vCustomCollection* c, int first, int last) {
  long double highest = 0;
  for (int i = first; i <= last; ++i) {
    // FindNonZeroRange may widen a range to one past the last interval, so the bounds are checked
    // here and not by the callers.
    if (!series || i < 0 || i >= series->itemPtrs.count) continue;
    const long double v = SummaryOf(series->itemPtrs.data[i], c->kind);
    form->ser1->AddBar(i, double(v), "", 0);
    highest = std::max(highest, v);
  }
  return highest;
}

// The value labels just above the axis of weekday and month bars.
void AddValueMarks(TfrmGrByH* form, vIntervalSeries* series, vCustomCollection* c, int first, int last) {
  long double highest = 0;
  for (int i = first; i <= last; ++i)
    if (series && i >= 0 && i < series->itemPtrs.count)
      highest = std::max(highest, SummaryOf(series->itemPtrs.data[i], c->kind));
  // Integer arithmetic puts all marks at 2 % of the highest value, rounded down: with 1234 as the
  // highest, 2468 / 100 gives a height of 24, and below 50 the height is 0.
  const int64_t m = int64_t(highest);
  for (int i = first; i <= last; ++i) {
    if (!series || i < 0 || i >= series->itemPtrs.count) continue;
    const long double v = SummaryOf(series->itemPtrs.data[i], c->kind);
    if (v == 0) continue;
    form->ser1M->AddXY(i, double(m * 2 / 100), IntToStr(int64_t(v)));
  }
}

// The count column that the collection lists first decides which count its top chart shows; with
// neither listed it is the first count.
bool CountsSecondFirst(vCustomCollection* c) {
  for (int32_t i = 0; i < c->columns.count; ++i) {
    if (c->columns.data[i] == tcFirstCount) return false;
    if (c->columns.data[i] == tcSecondCount) return true;
  }
  return false;
}

AnsiString TrendItemTitle(const AnsiString& text) {
  AnsiString t = text;
  for (int i = 1; i <= t.Length(); ++i)
    if (t[i] == '\\') t[i] = '/';
  // A text of 42 characters stays whole, a longer one becomes 41 characters plus "..". The cut
  // comes before the decoding, so it counts "%20" as three characters.
  if (t.Length() > 42) t = t.SubString(1, 41) + "..";
  return DecodeUrlText(t).ToAnsi();
}

}  // namespace

// Can only hide the title. A caller that reuses a form has to show it again first, as
// BuildTopChart does.
void ApplyChartFlags(TChart* chart, int flags) {
  if (chart && (flags & 1)) chart->Title().SetVisible(false);
}

bool ChartHasData(const TChart* chart) {
  if (!chart) return false;
  for (int s = 0; s < chart->SeriesCount(); ++s) {
    const TChartSeries* series = chart->Series(s);
    if (!series || !series->Active()) continue;
    for (int i = 0; i < series->Count(); ++i)
      if (series->PointValue(i) != 0) return true;
  }
  return false;
}

// Of c only the kind is used; the values come from each interval's own collection. Without a
// series, collection or interval the answer is 0 to -1, over which a loop runs zero times; when
// all values are 0 it is 0 to 0.
void FindNonZeroRange(vIntervalSeries* series, vCustomCollection* c, int& first, int& last) {
  first = 0;
  last = -1;
  if (!series || !c || series->itemPtrs.count == 0) return;
  bool found = false;
  for (int32_t i = 0; i < series->itemPtrs.count; ++i) {
    if (SummaryOf(series->itemPtrs.data[i], c->kind) == 0) continue;
    if (!found) first = i;
    last = i;
    found = true;
  }
  if (!found) {
    first = last = 0;
    return;
  }
  // With only interval 5 filled the range becomes 4 to 5. With only interval 0 it becomes 0 to 1,
  // which lies past the end of a series of one.
  if (first == last) {
    if (first > 0)
      --first;
    else
      ++last;
  }
}

// Hours are drawn as summary bars whatever the collection says; the other known period types do so
// only when summaryChart is set and get trend lines otherwise. Without info, or with an unknown
// type, the chart has its titles but no points.
void BuildDistributionChart(vAInfo* info, TfrmGrByH* form, vCustomCollection* c, int periodType, int flags) {
  if (!form || !c) return;
  form->ResetChart();
  ApplyChartFlags(form->ch1, flags);
  form->ch1->LeftAxis().Title().SetCaption(c->valueCaption);
  vIntervalSeries* series = info ? info->SeriesOf(periodType) : nullptr;
  AnsiString suffix;
  AnsiString bottomTitle;
  bool bottomTitleShown = true;
  int first = 0, last = -1;
  // Weekdays and months: the summary as bars with their values, else the trend of the top items.
  const auto MarkedBarsOrTrend = [&] {
    if (c->summaryChart) {
      FindNonZeroRange(series, c, first, last);
      form->labelOffset = first;
      AddIntervalBars(form, series, c, first, last);
      AddValueMarks(form, series, c, first, last);
    } else {
      BuildTrendChart(info, c, series, form);
    }
  };
  switch (periodType) {
    case 0:
      suffix = RenderStatText(" by hours");
      bottomTitle = RenderStatText("Hours");
      FindNonZeroRange(series, c, first, last);
      form->labelOffset = first;
      AddIntervalBars(form, series, c, first, last);
      break;
    case 4:
      suffix = RenderStatText(" by Date");
      form->FillAxisLabels(series, 0);
      if (c->summaryChart) {
        FindNonZeroRange(series, c, first, last);
        form->labelOffset = first;
        AddIntervalBars(form, series, c, first, last);
      } else {
        BuildTrendChart(info, c, series, form);
      }
      break;
    case 1:
      suffix = RenderStatText(" by Day Of Week");
      form->weekdayLabels = true;
      form->ser1M->SetActive(true);
      MarkedBarsOrTrend();
      bottomTitleShown = false;
      break;
    case 3:
      suffix = RenderStatText(" by Months");
      form->ser1M->SetActive(true);
      form->FillAxisLabels(series, 2);
      MarkedBarsOrTrend();
      bottomTitleShown = false;
      break;
    case 2:
      suffix = RenderStatText(" by Day of month");
      FindNonZeroRange(series, c, first, last);
      if (c->summaryChart) {
        // Interval 0 is day 1 of the month, hence the extra 1: a range from interval 4 starts at
        // day 5. The trend plots from interval 0, so its offset is a plain 1.
        form->labelOffset = first + 1;
        AddIntervalBars(form, series, c, first, last);
      } else {
        BuildTrendChart(info, c, series, form);
        form->labelOffset = 1;
      }
      bottomTitleShown = false;
      break;
    default:
      break;
  }
  form->FitAxisLabels();
  form->ch1->Title().SetCaption(c->title + suffix);
  form->ch1->BottomAxis().Title().SetCaption(bottomTitle);
  form->ch1->BottomAxis().Title().SetVisible(bottomTitleShown);
}

// The first interval that has a collection of this kind serves as the model for the merged one.
// Since just the top rows of each interval enter, an item that ranks low in each of them is left
// out, however large its sum over the range.
vCustomCollection* MergeTopRows(vIntervalSeries* series, int kind, int topCount) {
  if (!series || series->itemPtrs.count == 0) return nullptr;
  vCustomCollection* model = nullptr;
  for (int32_t i = 0; i < series->itemPtrs.count && !model; ++i) model = series->itemPtrs.data[i]->CollectionOfKind(kind);
  if (!model) return nullptr;
  vCustomCollection* merged = model->CreateInstance();
  // One row more than asked is taken per interval. With topCount 5 and 20 rows, an ascending
  // collection gives rows 14 to 19 and a descending one rows 0 to 5.
  const int take = std::max(topCount, 0) + 1;
  for (int32_t i = 0; i < series->itemPtrs.count; ++i) {
    vCustomCollection* col = series->itemPtrs.data[i]->CollectionOfKind(kind);
    if (!col) continue;
    const int n = col->GetCount();
    const int from = col->IsAscending() ? std::max(n - take, 0) : 0;
    const int to = col->IsAscending() ? n - 1 : std::min(take, n) - 1;
    for (int r = from; r <= to; ++r) merged->AddItemFrom(col, r);
  }
  return merged;
}

// Works in passes: merge and sort the candidates, make a line per top row, total the counts, plot,
// then name, order and colour the lines. The totals have to come before the plotting because they
// decide which of the two counts is plotted.
void BuildTrendChart(vAInfo* info, vCustomCollection* c, vIntervalSeries* series, TfrmGrByH* form) {
  if (!c || !form) return;
  TChart* chart = form->ch1;
  chart->SetView3D(true);
  const int topCount = info && info->module ? info->module->siteSettings.maxPopularItems : 5;
  std::unique_ptr<vCustomCollection> merged(MergeTopRows(series, c->kind, topCount));
  // This also covers a null or empty series, which is why series is used unchecked from here on.
  if (!merged) return;
  merged->Sort();
  const int count = merged->GetCount();
  // With 30 merged rows and a topCount of 5, rows 25 to 29 get a line; with fewer rows than asked,
  // all of them do.
  const int firstRow = std::max(count - std::max(topCount, 0), 0);

  struct Item {
    int row;
    TLineSeries* line;
    int64_t firstTotal = 0;
    int64_t secondTotal = 0;
  };
  std::vector<Item> items;
  form->ser1->SetActive(false);
  chart->Legend().SetVisible(true);
  for (int r = firstRow; r < count; ++r) {
    auto* line = new TLineSeries(nullptr);
    line->Pointer().SetVisible(!chart->View3D());
    line->Pointer().SetHorizSize(3);
    line->Pointer().SetVertSize(3);
    line->Pointer().SetDraw3D(false);
    line->LinePen()->SetWidth(1);
    line->SetActive(true);
    line->SetParentChart(chart);
    form->trendSeries.push_back(line);
    items.push_back(Item{r, line});
  }

  const bool noSecond = c->sortMode == 2;
  int64_t grandSecond = 0;
  for (int32_t l = 0; l < series->itemPtrs.count; ++l) {
    vCustomCollection* col = series->itemPtrs.data[l]->CollectionOfKind(c->kind);
    if (!col) continue;
    for (Item& item : items) {
      int pos = -1;
      // An item's position differs from interval to interval, so it is looked up anew by its
      // merged row.
      if (!col->FindItemFrom(merged.get(), item.row, &pos)) continue;
      item.firstTotal += col->GetItemCount(pos);
      if (!noSecond) item.secondTotal += col->GetItemCount2(pos);
    }
  }
  for (const Item& item : items) grandSecond += item.secondTotal;
  // Sort mode 2 plots the first count. Mode 0 does so only when no item shown has a second count;
  // other modes plot the second even if it is 0 throughout.
  const bool plotFirst = c->sortMode == 2 || (c->sortMode == 0 && grandSecond == 0);

  for (int32_t l = 0; l < series->itemPtrs.count; ++l) {
    vCustomCollection* col = series->itemPtrs.data[l]->CollectionOfKind(c->kind);
    for (Item& item : items) {
      // These zeros are plotted when the interval lacks the item, so each line has a point at each
      // interval.
      int32_t firstCount = 0, secondCount = 0;
      int pos = -1;
      if (col && col->FindItemFrom(merged.get(), item.row, &pos)) {
        firstCount = col->GetItemCount(pos);
        secondCount = noSecond ? 0 : col->GetItemCount2(pos);
      }
      const AnsiString label = secondCount != 0 ? IntToStr(secondCount) : AnsiString();
      item.line->AddXY(l, plotFirst ? firstCount : secondCount, label);
    }
  }
  for (Item& item : items) {
    const int64_t plotted = plotFirst ? item.firstTotal : item.secondTotal;
    // SortSeriesByTag orders by this total, so it must be set before the sort.
    item.line->Tag = int32_t(plotted);
    AnsiString title = TrendItemTitle(merged->GetItemText(item.row));
    // With untranslated words, totals of 7 and 12 read " ( 7 un. 12 hits )"; when both totals are
    // the same, one number is enough.
    if (plotted == item.firstTotal)
      title += " ( " + IntToStr(plotted) + " )";
    else
      title += " ( " + IntToStr(plotted) + " " + RenderStatText("un. ") + IntToStr(item.firstTotal) + " " +
               RenderStatText("hits )");
    item.line->SetTitle(title);
  }

  SortSeriesByTag(chart, false);
  // Colours follow the final position, so this must come after the sort. With 7 series in the
  // chart, a line at index 0 takes colour 7 and one at index 6 colour 1.
  for (Item& item : items)
    SetLineSeriesColor(item.line, LineColor(chart->SeriesCount() - FindSeriesIndex(chart, item.line)));
}

void SortSeriesByTag(TChart* chart, bool ascending) {
  if (!chart) return;
  const int n = chart->SeriesCount();
  for (int pass = 0; pass < n; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      const int32_t a = chart->Series(i)->Tag, b = chart->Series(i + 1)->Tag;
      // The comparison is strict: swapping equal tags would also keep the early end below from
      // being reached.
      if (ascending ? a > b : a < b) {
        chart->ExchangeSeries(i, i + 1);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

int FindSeriesIndex(TChart* chart, TChartSeries* series) { return chart ? chart->SeriesIndex(series) : -1; }

void SetLineSeriesColor(TLineSeries* series, TColor color) {
  if (!series) return;
  series->SetSeriesColor(color);
  series->Pen()->SetColor(color);
  series->Pointer().Brush()->SetColor(color);
  // Outlines in a contrasting shade keep the line visible over its own colour.
  const TColor shade = TColor(GetSelectedColor2(unsigned(color), 20, 20, 20));
  series->Pointer().Pen()->SetColor(shade);
  series->LinePen()->SetColor(shade);
}

// Flag 2 wins over flag 1: with both set a row reads "name ( 12 )", with 1 alone "name (37.5%)",
// with neither just the name.
AnsiString FormatSliceLabel(const AnsiString& name, double percent, int count, int labelFlags) {
  if (labelFlags & 2) return Format("%s ( %d )", name.c_str(), count);
  if (labelFlags & 1) return Format("%s (%2.1f%%)", name.c_str(), percent);
  return name;
}

void BuildTopChart(vAInfo* info, TfrmCirc* form, vCustomCollection* c, int flags) {
  if (!form || !c) return;
  form->ResetChart();
  // The form's reset leaves the title as the last chart had it; a chart after
  // one without a title would otherwise lose its own.
  form->ch1->Title().SetVisible(true);
  ApplyChartFlags(form->ch1, flags);
  FillTopChart(info, form, c->topChartBars != 0, c);
  form->ch1->Title().SetCaption(c->title + RenderStatText(" - top chart"));
}

// Shares are taken of the total over all rows, not only of the topChartItems candidates, so
// whatever is not drawn ends up in the pie's "Other". The bars get no such entry.
void FillTopChart(vAInfo*, TfrmCirc* form, bool bars, vCustomCollection* c) {
  if (!form || !c) return;
  form->ResetChart();
  const int rows = c->GetCount();
  const int n = std::min(rows, int(c->topChartItems));
  const bool second = CountsSecondFirst(c);
  auto valueOf = [&](int row) { return second ? c->GetItemCount2(row) : c->GetItemCount(row); };
  if (bars) {
    form->ch1->SetView3D(false);
    form->serHBars->SetActive(true);
  } else {
    form->ser1->SetActive(true);
  }
  int64_t total = 0;
  for (int r = 0; r < rows; ++r) total += valueOf(r);
  // Nothing to share out: no slice and no "Other".
  if (total == 0) return;
  int64_t drawn = 0;
  int slice = 0;
  for (int r = rows - 1; r >= rows - n && r >= 0; --r) {
    const int32_t value = valueOf(r);
    const double share = double(value) * 100.0 / double(total);
    // Of a total of 200, a row of 4 is exactly 2 % and is skipped, while a row of 5 with 2.5 % is
    // drawn.
    if (!(share > 2.0)) continue;
    const AnsiString label = FormatSliceLabel(c->GetItemText(r), share, value, c->chartLabelFlags);
    if (bars) {
      form->serHBars->Add(value, "");
      form->barLabels.Add(new zvar(label));
    } else {
      // Only drawn slices advance the colour, so skipped rows leave no gaps in the list.
      form->ser1->Add(value, label, PieColor(slice++));
    }
    drawn += value;
  }
  if (!bars && drawn != total) {
    const int64_t rest = total - drawn;
    form->ser1->Add(double(rest),
                    FormatSliceLabel(RenderStatText("Other"), double(rest) * 100.0 / double(total), int(rest),
                                     c->chartLabelFlags),
                    clWhite);
  }
}
