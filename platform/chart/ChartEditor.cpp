/*
 * Builds a modal form with a page each for a chart's title, legend and axis, and opens it on the
 * page asked for. The free functions at the end create the form on the stack and call one Edit
 * method, which loads that page's fields from the object, installs handlers that write changes
 * straight back, and then blocks in ShowModal. The handlers hold plain pointers or references to
 * the edited object, so it must outlive the dialog. Fields are filled before their handlers are
 * set, so that loading is not taken for typing.
 */
#include "platform/chart/ChartEditor.h"

#include <charconv>
#include <memory>

#include "platform/chart/Chart.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

// Called with the form each time it is shown; null means no hook.
TTeeEditorShowHook TeeOnShowEditor = nullptr;

namespace {

enum class Page { Title, Legend, Axis };

// A number as typed, "." for the decimal point; false for anything else.
bool ParseNumber(const AnsiString& text, double& value) {
  const std::string_view s = text.view();
  if (s.empty()) return false;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be used up: "12a" parses as 12 but stops at the a and is refused.
  // from_chars ignores the locale and accepts neither leading spaces nor a plus sign.
  return error == std::errc() && end == s.data() + s.size();
}

// Every field writes through at once, as the kit's editors do, so the form
// needs no OK: it is closed when the user is done.
class TChartEditorForm : public TForm {
public:
  explicit TChartEditorForm(TComponent* owner) : TForm(owner) {
    SetCaption("Editing chart");
    SetClientWidth(340);
    SetClientHeight(220);
    // The page control must exist before the Sheet calls, which attach their tabs to it.
    pages_ = Make<TPageControl>(this, "PageControl1", 4, 4, 332, 176);
    tabTitle_ = Sheet("TabTitle", "Titles");
    tabLegend_ = Sheet("TabLegend", "Legend");
    tabAxis_ = Sheet("TabAxis", "Axis");

    Label(tabTitle_, "Text:", 8, 12);
    titleText_ = Make<TEdit>(tabTitle_, "ETitleText", 80, 8, 230, 21);
    titleVisible_ = Make<TCheckBox>(tabTitle_, "CBTitleVisible", 80, 40, 150, 17);
    titleVisible_->SetCaption("Visible");

    legendVisible_ = Make<TCheckBox>(tabLegend_, "CBLegendVisible", 8, 8, 150, 17);
    legendVisible_->SetCaption("Visible");
    Label(tabLegend_, "Position:", 8, 40);
    legendAlignment_ = Make<TComboBox>(tabLegend_, "CBLegendAlignment", 80, 36, 120, 21);
    legendAlignment_->SetStyle(csDropDownList);
    // The item index is cast to and from TLegendAlignment, so this order has to match the enum's.
    for (const char* side : {"Left", "Right", "Top", "Bottom"}) legendAlignment_->Items()->Add(side);

    Label(tabAxis_, "Title:", 8, 12);
    axisTitle_ = Make<TEdit>(tabAxis_, "EAxisTitle", 80, 8, 230, 21);
    axisAutomatic_ = Make<TCheckBox>(tabAxis_, "CBAxisAutomatic", 80, 40, 150, 17);
    axisAutomatic_->SetCaption("Automatic");
    Label(tabAxis_, "Minimum:", 8, 72);
    axisMinimum_ = Make<TEdit>(tabAxis_, "EAxisMinimum", 80, 68, 100, 21);
    Label(tabAxis_, "Maximum:", 8, 100);
    axisMaximum_ = Make<TEdit>(tabAxis_, "EAxisMaximum", 80, 96, 100, 21);

    auto* bar = Make<TPanel>(this, "PanelButtons", 4, 184, 332, 32);
    bar->SetBevelOuter(bvNone);
    bar->SetCaption("");
    auto* add = Make<TSpeedButton>(bar, "BAdd", 0, 4, 70, 25);
    add->SetCaption("Add...");
    add->SetEnabled(false);  // series are made by the program, not here
    auto* del = Make<TSpeedButton>(bar, "BDelete", 74, 4, 70, 25);
    del->SetCaption("Delete");
    del->SetEnabled(false);
    auto* close = Make<TButton>(bar, "BClose", 256, 4, 75, 25);
    close->SetCaption("Close");
    // A modal result on the button ends ShowModal, which lets the Edit method return.
    close->SetModalResult(mrOk);
  }

  void EditTitle(TChartTitle* title) {
    titleText_->SetText(title->Caption());
    titleVisible_->SetChecked(title->Visible());
    titleText_->OnChange = [title, this](TObject*) { title->SetCaption(titleText_->Text()); };
    titleVisible_->OnClick = [title, this](TObject*) { title->SetVisible(titleVisible_->Checked()); };
    Open(tabTitle_);
  }

  void EditLegend(TChart* chart) {
    TChartLegend& legend = chart->Legend();
    legendVisible_->SetChecked(legend.Visible());
    legendAlignment_->SetItemIndex(int(legend.Alignment()));
    legendVisible_->OnClick = [&legend, chart, this](TObject*) {
      legend.SetVisible(legendVisible_->Checked());
      chart->Invalidate();
    };
    legendAlignment_->OnChange = [&legend, chart, this](TObject*) {
      const int i = legendAlignment_->ItemIndex();
      // The index is -1 when nothing is selected; such a value must not be cast to the enum.
      if (i < 0 || i > laBottom) return;
      legend.SetAlignment(TLegendAlignment(i));
      chart->Invalidate();
    };
    Open(tabLegend_);
  }

  void EditAxis(TChartAxis* axis) {
    axisTitle_->SetText(axis->Title().Caption());
    axisAutomatic_->SetChecked(axis->Automatic());
    // Setting these texts once the range handler is in place would write the rounded display
    // values back to the axis and untick Automatic.
    axisMinimum_->SetText(axis->FormatValue(axis->Minimum()));
    axisMaximum_->SetText(axis->FormatValue(axis->Maximum()));
    axisTitle_->OnChange = [axis, this](TObject*) { axis->Title().SetCaption(axisTitle_->Text()); };
    axisAutomatic_->OnClick = [axis, this](TObject*) { axis->SetAutomatic(axisAutomatic_->Checked()); };
    // A text that is no number, or a minimum above the maximum, waits for more typing.
    auto range = [axis, this](TObject*) {
      double lo = 0, hi = 0;
      // Both ends are checked together on every keystroke. With a minimum of 10, typing 50 as the
      // maximum first gives 5, which is ignored because 10 > 5; the second digit then applies 10
      // to 50. Equal ends are let through.
      if (!ParseNumber(axisMinimum_->Text(), lo) || !ParseNumber(axisMaximum_->Text(), hi) || lo > hi) return;
      axis->SetMinMax(lo, hi);
      // A typed range replaces the automatic one, so the box has to show that.
      axisAutomatic_->SetChecked(false);
    };
    axisMinimum_->OnChange = range;
    axisMaximum_->OnChange = range;
    Open(tabAxis_);
  }

protected:
  void DoShow() override {
    TForm::DoShow();
    // Runs after the base class has done its part, with all controls already built by the
    // constructor.
    if (TeeOnShowEditor) TeeOnShowEditor(this);
  }

private:
  template <class T>
  T* Make(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    // The form owns every control and frees it, while parent only decides where it appears and
    // what left and top are relative to. The member pointers below therefore need no delete.
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }

  TTabSheet* Sheet(const char* name, const char* caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(name);
    sheet->SetPageControl(pages_);
    sheet->SetCaption(caption);
    return sheet;
  }

  void Label(TWinControl* parent, const char* caption, int left, int top) {
    auto* label = new TLabel(this);
    label->SetParent(parent);
    label->SetBounds(left, top, 70, 15);
    label->SetCaption(caption);
  }

  void Open(TTabSheet* page) {
    pages_->SetActivePage(page);
    // Does not return until the form is closed, so fields and handlers must be ready before this
    // call.
    ShowModal();
  }

  TPageControl* pages_ = nullptr;
  TTabSheet* tabTitle_ = nullptr;
  TTabSheet* tabLegend_ = nullptr;
  TTabSheet* tabAxis_ = nullptr;
  TEdit* titleText_ = nullptr;
  TCheckBox* titleVisible_ = nullptr;
  TCheckBox* legendVisible_ = nullptr;
  TComboBox* legendAlignment_ = nullptr;
  TEdit* axisTitle_ = nullptr;
  TCheckBox* axisAutomatic_ = nullptr;
  TEdit* axisMinimum_ = nullptr;
  TEdit* axisMaximum_ = nullptr;
};

}  // namespace

void EditChartTitle(TComponent* owner, TChartTitle* title) {
  if (!title) return;
  // The form lives only for this call, and with it the handlers that point to title.
  TChartEditorForm form(owner);
  form.EditTitle(title);
}

void EditChartLegend(TComponent* owner, TChart* chart) {
  if (!chart) return;
  TChartEditorForm form(owner);
  form.EditLegend(chart);
}

void EditChartAxis(TComponent* owner, TChartAxis* axis) {
  if (!axis) return;
  TChartEditorForm form(owner);
  form.EditAxis(axis);
}
