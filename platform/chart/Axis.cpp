/*
 * Publishes the properties of a chart axis and its title by name, copies their settings between
 * objects and turns axis values into label text. Registered getters and setters mostly go through
 * the public accessors, while copying works on the fields directly. An axis owns its title, label
 * font and pens, so copying fills these objects in place and never shares them.
 */
#include "platform/chart/Axis.h"

#include <cmath>
#include <cstdio>

VCL_DEFINE_CLASS(TChartAxisTitle)
void TChartAxisTitle::RegisterProperties(TPropertyRegistrar<TChartAxisTitle>& r) {
  r.String("Caption", &TChartAxisTitle::Caption, &TChartAxisTitle::SetCaption);
  r.Boolean("Visible", &TChartAxisTitle::Visible, &TChartAxisTitle::SetVisible).SetDefault(true);
  r.Object("Font", &TChartAxisTitle::Font, nullptr);
}

void TChartAxisTitle::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartAxisTitle*>(source);
  if (!s) return TPersistent::Assign(source);
  // The dereferenced type selects the reference overload, so this does not call itself.
  Assign(*s);
}

TChartAxisTitle::TChartAxisTitle() : font_(std::make_unique<TFont>()) {
  font_->SetName("Arial");
  font_->SetColor(clBlack);
}

void TChartAxisTitle::Assign(const TChartAxisTitle& other) {
  caption_ = other.caption_;
  visible_ = other.visible_;
  // Copies into the existing font, so a pointer taken earlier from Font() stays valid.
  font_->Assign(other.font_.get());
}

namespace {
// Wraps a const pen getter as one returning a mutable pointer, since the pen is edited in place
// through the property.
template <class G>
auto PenOf(G pen) {
  return [pen](const TChartAxis& a) { return const_cast<TChartPen*>(&(a.*pen)()); };
}
}  // namespace

VCL_DEFINE_CLASS(TChartAxis)
void TChartAxis::RegisterProperties(TPropertyRegistrar<TChartAxis>& r) {
  using A = TChartAxis;
  // The defaults given here equal the field initialisers in the header; change both together.
  r.Boolean("Visible", &A::Visible, &A::SetVisible).SetDefault(true);
  // Read back as stored: the range alone does not switch Automatic off here.
  r.Float("Minimum", &A::Minimum, [](A& a, double v) { a.minimum_ = v; });
  r.Float("Maximum", &A::Maximum, [](A& a, double v) { a.maximum_ = v; });
  r.Boolean("Automatic", &A::Automatic, &A::SetAutomatic).SetDefault(true);
  r.Float("Increment", &A::Increment, &A::SetIncrement);
  r.Boolean("Inverted", &A::Inverted, &A::SetInverted).SetDefault(false);
  r.Boolean("ExactDateTime", &A::ExactDateTime, &A::SetExactDateTime).SetDefault(true);
  r.Boolean("Labels", &A::Labels, &A::SetLabels).SetDefault(true);
  r.Enumeration("LabelStyle", &A::LabelStyle, &A::SetLabelStyle, {"talAuto", "talNone", "talValue", "talMark", "talText"})
      .SetDefault(talAuto);
  r.Integer("LabelsAngle", &A::LabelsAngle, &A::SetLabelsAngle).SetDefault(0);
  r.Object("LabelsFont", &A::LabelsFont, nullptr);
  r.Integer("LabelsSize", &A::LabelsSize, &A::SetLabelsSize).SetDefault(0);
  r.Integer("LabelsSeparation", &A::LabelsSeparation, &A::SetLabelsSeparation).SetDefault(10);
  r.Boolean("LabelsTurnWhenCrowded", &A::LabelsTurnWhenCrowded, &A::SetLabelsTurnWhenCrowded).SetDefault(false);
  r.String("AxisValuesFormat", &A::AxisValuesFormat, &A::SetAxisValuesFormat);
  r.Object("Title", [](const A& a) { return const_cast<TChartAxisTitle*>(&a.title_); }, nullptr);
  using P = const TChartPen& (A::*)() const;
  // Each pen accessor has a const and a non-const overload; the cast to P picks the const one.
  r.Object("Axis", PenOf(static_cast<P>(&A::Axis)), nullptr);
  r.Object("Grid", PenOf(static_cast<P>(&A::Grid)), nullptr);
  r.Object("MinorGrid", PenOf(static_cast<P>(&A::MinorGrid)), nullptr);
  r.Object("Ticks", PenOf(static_cast<P>(&A::Ticks)), nullptr);
  r.Object("TicksInner", PenOf(static_cast<P>(&A::TicksInner)), nullptr);
  r.Object("MinorTicks", PenOf(static_cast<P>(&A::MinorTicks)), nullptr);
}

void TChartAxis::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TChartAxis*>(source);
  if (!s) return TPersistent::Assign(source);
  // Fields are set directly because SetMinimum and SetMaximum would clear the automatic flag just
  // copied.
  visible_ = s->visible_;
  automatic_ = s->automatic_;
  minimum_ = s->minimum_;
  maximum_ = s->maximum_;
  increment_ = s->increment_;
  inverted_ = s->inverted_;
  exactDateTime_ = s->exactDateTime_;
  labels_ = s->labels_;
  labelStyle_ = s->labelStyle_;
  labelsAngle_ = s->labelsAngle_;
  labelsFont_->Assign(s->labelsFont_.get());
  labelsSize_ = s->labelsSize_;
  labelsSeparation_ = s->labelsSeparation_;
  labelsTurnWhenCrowded_ = s->labelsTurnWhenCrowded_;
  valuesFormat_ = s->valuesFormat_;
  title_.Assign(s->title_);
  grid_.Assign(&s->grid_);
  minorGrid_.Assign(&s->minorGrid_);
  ticks_.Assign(&s->ticks_);
  ticksInner_.Assign(&s->ticksInner_);
  minorTicks_.Assign(&s->minorTicks_);
  axisPen_.Assign(&s->axisPen_);
}

TChartAxis::TChartAxis(TChart* chart, bool horizontal)
    : chart_(chart), horizontal_(horizontal), labelsFont_(std::make_unique<TFont>()) {
  labelsFont_->SetName("Arial");
  labelsFont_->SetColor(clBlack);
  // The title is already built here, so its font exists; a vertical axis starts with no font
  // styles.
  if (!horizontal) title_.Font()->SetStyle(TFontStyles{});
}

// SetMinMax(10, 2) stores 2 to 10 and fixes the range, even if it was automatic.
void TChartAxis::SetMinMax(double min, double max) {
  if (min > max) std::swap(min, max);
  minimum_ = min;
  maximum_ = max;
  automatic_ = false;
}

// The format is only inspected for its dot and any '#' after it, which choose one of three printf
// forms.
AnsiString TChartAxis::FormatValue(double v) const {
  char buf[64];
  const std::string& f = valuesFormat_.c_str();
  size_t dot = f.find('.');
  if (f == "0" || dot == std::string::npos) {
    // Comparing with 0 also catches negative zero, so -0.4 gives "0" and not "-0".
    std::snprintf(buf, sizeof buf, "%.0f", std::round(v) == 0 ? 0.0 : std::round(v));
  } else if (f.find('#', dot) == std::string::npos) {
    // The characters after the dot set the decimals: "0.00" has two, so 1.5 gives "1.50".
    std::snprintf(buf, sizeof buf, "%.*f", int(f.size() - dot - 1), v);
  } else {
    // With the default format 2.5 becomes "2.500", then "2.5"; 3 becomes "3.000", then "3." and
    // "3".
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 is stripped down to "-0", so the sign is dropped.
    if (s == "-0") s = "0";
    return AnsiString(s);
  }
  return AnsiString(buf);
}
