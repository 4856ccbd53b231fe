/*
 * Holds the settings of the chart's title blocks and its legend: how they stream, how they copy
 * and what they start with. Neither class draws; they store what the drawing reads. Each object
 * owns its font and frame for life, so streaming and Assign change these parts in place and
 * pointers got from Font() stay valid. Text lives in a string list, which Caption and SetCaption
 * treat as a single string.
 */
#include "platform/chart/Legend.h"

VCL_DEFINE_CLASS(TChartTitle)
void TChartTitle::RegisterProperties(TPropertyRegistrar<TChartTitle>& r) {
  // The lines as one text, CR LF between them.
  r.String("Text", [](const TChartTitle& t) { return t.Text()->Text(); },
           [](TChartTitle& t, const AnsiString& v) { t.Text()->SetText(v); });
  r.Boolean("Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).SetDefault(true);
  // There is no setter because the font is never replaced: a reader fills in the existing object.
  r.Object("Font", &TChartTitle::Font, nullptr);
  r.Integer("Color", &TChartTitle::Color, &TChartTitle::SetColor).SetDefault(clNone);
  r.Enumeration("BrushStyle", &TChartTitle::BrushStyle, &TChartTitle::SetBrushStyle,
                {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                 "bsDiagCross"})
      .SetDefault(bsSolid);
  // The getter receives a const title, but the property needs a pointer it can write the frame's
  // own properties through, hence the cast.
  r.Object("Frame", [](const TChartTitle& t) { return const_cast<TChartPen*>(&t.frame_); }, nullptr);
  // Read back as stored: the place alone does not switch CustomPosition on here.
  r.Integer("Left", &TChartTitle::Left, [](TChartTitle& t, int v) { t.left_ = v; }).SetDefault(0);
  r.Integer("Top", &TChartTitle::Top, [](TChartTitle& t, int v) { t.top_ = v; }).SetDefault(0);
  // Streamed on its own because the Left and Top setters above write the fields directly; a stored
  // place takes effect only with this flag.
  r.Boolean("CustomPosition", &TChartTitle::CustomPosition, &TChartTitle::SetCustomPosition).SetDefault(false);
}

void TChartTitle::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartTitle*>(source);
  if (!s) return TPersistent::Assign(source);
  // The contents are copied, not the pointers, so the two titles share neither lines nor font
  // afterwards.
  text_->Assign(*s->text_);
  visible_ = s->visible_;
  font_->Assign(s->font_.get());
  color_ = s->color_;
  brushStyle_ = s->brushStyle_;
  frame_.Assign(&s->frame_);
  // The fields are set directly: SetLeft and SetTop would switch customPosition_ on even when the
  // source is centred.
  customPosition_ = s->customPosition_;
  left_ = s->left_;
  top_ = s->top_;
}

TChartTitle::TChartTitle() : text_(std::make_unique<TStringList>()), font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlue);
}

// Joins the lines with single spaces, so "Sales" and "North" read "Sales North". An empty line
// still adds its space.
AnsiString TChartTitle::Caption() const {
  std::string s;
  for (int i = 0; i < text_->Count(); ++i) {
    if (i) s += ' ';
    s += (*text_)[i].c_str();
  }
  return AnsiString(s);
}

// Replaces all lines. An empty caption leaves no lines rather than one empty line, so Count() is 0
// afterwards.
void TChartTitle::SetCaption(const AnsiString& caption) {
  text_->Clear();
  if (caption.Length() > 0) text_->Add(caption);
}

// A visible title whose lines are all empty, or that has none, counts as not shown.
bool TChartTitle::IsShown() const {
  if (!visible_) return false;
  for (int i = 0; i < text_->Count(); ++i)
    if ((*text_)[i].Length() > 0) return true;
  return false;
}

VCL_DEFINE_CLASS(TChartLegend)
void TChartLegend::RegisterProperties(TPropertyRegistrar<TChartLegend>& r) {
  r.Boolean("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible).SetDefault(true);
  r.Enumeration("Alignment", &TChartLegend::Alignment, &TChartLegend::SetAlignment,
                {"laLeft", "laRight", "laTop", "laBottom"})
      .SetDefault(laRight);
  r.Enumeration("LegendStyle", &TChartLegend::LegendStyle, &TChartLegend::SetLegendStyle,
                {"lsAuto", "lsSeries", "lsValues", "lsLastValues"})
      .SetDefault(lsAuto);
  r.Enumeration("TextStyle", &TChartLegend::TextStyle, &TChartLegend::SetTextStyle,
                {"ltsPlain", "ltsLeftValue", "ltsRightValue", "ltsLeftPercent", "ltsRightPercent"})
      .SetDefault(ltsLeftValue);
  r.Object("Font", &TChartLegend::Font, nullptr);
  r.Integer("Color", &TChartLegend::Color, &TChartLegend::SetColor).SetDefault(clWhite);
  // As with the title's frame, the cast lets the property system write into the legend's own pen.
  r.Object("Frame", [](const TChartLegend& l) { return const_cast<TChartPen*>(&l.frame_); }, nullptr);
}

// Copies every setting of the legend. Font and frame are copied by value into the parts this
// legend already owns.
void TChartLegend::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartLegend*>(source);
  if (!s) return TPersistent::Assign(source);
  visible_ = s->visible_;
  alignment_ = s->alignment_;
  style_ = s->style_;
  textStyle_ = s->textStyle_;
  font_->Assign(s->font_.get());
  color_ = s->color_;
  frame_.Assign(&s->frame_);
}

// Only the font needs setting up here; the other defaults are in the class and must agree with the
// SetDefault values above.
TChartLegend::TChartLegend() : font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlack);
}
