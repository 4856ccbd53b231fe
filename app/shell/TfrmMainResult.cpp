// The developer tools of the never-shown "5)  Result" tab: one chart or one
// table of the current results, a fixed test run, and the generator of the
// percentage-bar pictures that table templates show; and the "Info" tab.
#include <memory>
#include <string>

#include "QolnLib/core/zvar.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vParseHelper.h"
#include "app/reports/PercentBars.h"
#include "app/reports/ReportCharts.h"
#include "app/reports/TextTables.h"
#include "app/reports/vTableSourcer.h"
#include "app/shell/ControlPlacing.h"
#include "app/shell/TfrmMain.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

namespace {

// Builds the controls of two tabs and runs the developer commands behind their buttons. The chart
// and table commands take a collection from the results held in aModule, chosen by the number that
// starts the combo box item, and show it in a modal form or write it to a text file. They read
// whatever the last analysis left there, while the test run makes its own analysis first and then
// walks through a fixed series of charts. The picture generator needs no results, only the three
// edit fields and the panel's colour.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// What the combo box's item starts with: the number before its blank.
int SelectedNumber(TComboBox* box) {
  // -1 stands for no choice: no box, no selected item, or text before the blank that is no number.
  // For "12 Hosts" the blank is at position 3, so two characters are taken and the result is 12.
  if (!box || box->ItemIndex() < 0) return -1;
  const AnsiString item = box->Items()->Strings(box->ItemIndex());
  return StrToIntDef(item.SubString(1, item.Pos(" ") - 1), -1);
}

// A collection's title as part of a file name in the current folder: a
// translated title may hold a path separator.
std::string FileNamePart(const AnsiString& title) {
  std::string part = title.str();
  // Only the two separators are replaced, so "a/b" gives "a_b"; titles that differ only there
  // share one file name.
  for (char& c : part)
    if (c == '/' || c == '\\') c = '_';
  return part;
}

// The collections the fixed test run charts.
constexpr int kTestTopKinds[] = {0, 12, 13, 14};
constexpr int kTestDistributionKinds[] = {17, 18, 20};
// Also one of the distribution kinds above, so the test run shows its chart for period 4 twice: at
// the start and in the last loop.
constexpr int kHitsKind = 18;

}  // namespace

void TfrmMain::BuildResultPages() {
  // The buttons are 86 wide and the first row steps by 90, which leaves a gap of 4.
  const auto button = [this](const char* name, const char* caption, int left, int top) {
    auto* b = Place<TSpeedButton>(this, tsResult, name, left, top, 86, 25);
    b->SetCaption(caption);
    return b;
  };
  SpeedButton1 = button("SpeedButton1", "Pop", 8, 8);
  SpeedButton2 = button("SpeedButton2", "Top trend", 98, 8);
  SpeedButton3 = button("SpeedButton3", "Pop table", 188, 8);
  SpeedButton4 = button("SpeedButton4", "Range table", 278, 8);
  SpeedButton5 = button("SpeedButton5", "All test", 368, 8);
  Button1 = Place<TButton>(this, tsResult, "Button1", 8, 72, 75, 25);
  Button1->SetCaption("Button1");
  // The edit starts 42 right of its label: for left 8 it covers 50 to 90, clear of the next label
  // at 98.
  const auto labelled = [this](const char* labelName, const char* caption, const char* name, const char* text,
                               int left) {
    auto* label = Place<TLabel>(this, tsResult, labelName, left, 112, 40, 14);
    label->SetCaption(caption);
    auto* edit = Place<TEdit>(this, tsResult, name, left + 42, 108, 40, 21);
    edit->SetText(text);
    return edit;
  };
  edStep = labelled("lbStep", "Step:", "edStep", "10", 8);
  edBW = labelled("lbBW", "Width:", "edBW", "50", 98);
  edBH = labelled("lbBH", "Height:", "edBH", "8", 188);
  pnlPColor = Place<TPanel>(this, tsResult, "pnlPColor", 278, 108, 30, 21);
  pnlPColor->SetCaption("");
  // TColor keeps red in the lowest byte, so this is pure red, not blue.
  pnlPColor->SetColor(TColor(0x0000FF));
  sbBuildPercImages = button("sbBuildPercImages", "Percent bars", 318, 106);
  // Owned by the form, which frees it; nothing here deletes it.
  cd1 = new TColorDialog(this);
  cd1->SetName("cd1");

  auto* ipLabel = Place<TLabel>(this, tsInfo, "lbIPs", 8, 8, 120, 14);
  ipLabel->SetCaption("IP(s):");
  memoIPs = Place<TMemo>(this, tsInfo, "memoIPs", 8, 24, 260, 120);
  auto* infoLabel = Place<TLabel>(this, tsInfo, "lbInfo", 280, 8, 120, 14);
  infoLabel->SetCaption("Info:");
  memoInfo = Place<TMemo>(this, tsInfo, "memoInfo", 280, 24, 260, 120);
  for (TMemo* memo : {memoIPs, memoInfo}) {
    memo->Lines()->Clear();
    memo->SetScrollBars(ssVertical);
  }

  SpeedButton1->OnClick = [this](TObject* sender) { SpeedButton1Click(sender); };
  SpeedButton2->OnClick = [this](TObject* sender) { SpeedButton2Click(sender); };
  SpeedButton3->OnClick = [this](TObject* sender) { SpeedButton3Click(sender); };
  SpeedButton4->OnClick = [this](TObject* sender) { SpeedButton4Click(sender); };
  SpeedButton5->OnClick = [this](TObject* sender) { SpeedButton5Click(sender); };
  pnlPColor->OnClick = [this](TObject* sender) { pnlPColorClick(sender); };
  sbBuildPercImages->OnClick = [this](TObject* sender) { sbBuildPercImagesClick(sender); };
}

// A result that is not null also proves that aModule is set, so callers test only the collection
// before they use aModule.
vCustomCollection* TfrmMain::SelectedCollection() {
  return aModule ? aModule->info.wholeRange.CollectionOfKind(SelectedNumber(cbGrType)) : nullptr;
}

// Gives -1 when no period is chosen; the callers pass that on unchecked.
int TfrmMain::SelectedPeriodType() { return SelectedNumber(cbPeriodType); }

void TfrmMain::SpeedButton1Click(TObject*) {
  vCustomCollection* collection = SelectedCollection();
  if (!collection) return;
  // The form has no owner, so the unique_ptr alone frees it, after ShowModal has returned.
  auto form = std::make_unique<TfrmCirc>(nullptr);
  BuildTopChart(&aModule->info, form.get(), collection, 0);
  form->ShowModal();
}

void TfrmMain::SpeedButton2Click(TObject*) {
  vCustomCollection* collection = SelectedCollection();
  if (!collection) return;
  auto form = std::make_unique<TfrmGrByH>(nullptr);
  BuildDistributionChart(&aModule->info, form.get(), collection, SelectedPeriodType(), 0);
  form->ShowModal();
}

// Returns an empty name when no collection is selected. Otherwise the name comes back even if
// saving failed; the log line is the only sign of that.
AnsiString TfrmMain::WriteTableFile(const char* prefix, bool overSeries) {
  vCustomCollection* collection = SelectedCollection();
  if (!collection) return AnsiString();
  vTableCreator creator;
  const int period = SelectedPeriodType();
  // Without a series the table covers the collection alone; with one it runs over the series of
  // the chosen period.
  creator.SelectSourcer(collection, overSeries ? aModule->info.SeriesOf(period) : nullptr, period);
  const AnsiString name = AnsiString(prefix + FileNamePart(collection->title) + ".txt");
  // Deleted before the table is built, so that a failed save does not leave an older table to be
  // taken for the new one.
  DeleteFile(name);
  const zvar text(TableAsText(creator).view());
  if (!text.SaveToFile(name, 0, text.Length())) AddLogMessage(Tr("Cannot write the file: ") + name);
  return name;
}

void TfrmMain::SpeedButton3Click(TObject*) { WriteTableFile("poptable_", false); }

void TfrmMain::SpeedButton4Click(TObject*) { WriteTableFile("rangeTable_", true); }

void TfrmMain::SpeedButton5Click(TObject*) {
  if (!aModule || IsBusy()) return;
  // Lives to the end of the handler, so the window counts as busy while the modal charts are open
  // too.
  BusyState busy(*this, true);
  vLogSourcer& sources = aModule->logSourcer;
  sources.ListFiles();
  // Cleared after the listing, so lines logged during ListFiles vanish and the file names come
  // first.
  memoLog->Lines()->Clear();
  for (int i = 0; i < sources.GetFileCount(); ++i) AddLogMessage(sources.GetFileName(i));
  LoadParserConfig(aModule->parseHelper, JoinPath(GetAppRootFolder(), "data/parser/config.txt"));
  // The fixed dates replace the day intervals in the shared info, so they must be set before the
  // analysis that fills them.
  CreateDayIntervals(&aModule->info, EncodeDate(2007, 1, 1), EncodeDate(2007, 1, 9));
  aModule->RunAnalysis(&sources, false);

  vAInfo* info = &aModule->info;
  auto timeForm = std::make_unique<TfrmGrByH>(nullptr);
  auto pieForm = std::make_unique<TfrmCirc>(nullptr);
  // Shows nothing for a kind without a collection. The same form is refilled for each chart, so it
  // has to outlive every call.
  const auto showTime = [&](int kind, int period) {
    if (vCustomCollection* c = info->wholeRange.CollectionOfKind(kind)) {
      BuildDistributionChart(info, timeForm.get(), c, period, 0);
      timeForm->ShowModal();
    }
  };
  showTime(kHitsKind, 4);
  for (const int kind : kTestTopKinds) {
    if (vCustomCollection* c = info->wholeRange.CollectionOfKind(kind)) {
      BuildTopChart(info, pieForm.get(), c, 0);
      pieForm->ShowModal();
    }
    showTime(kind, 4);
  }
  // Up to 15 charts, five periods by three kinds, each waiting until the one before it is closed.
  for (int period = 0; period <= 4; ++period)
    for (const int kind : kTestDistributionKinds) showTime(kind, period);
}

void TfrmMain::pnlPColorClick(TObject*) {
  cd1->Color = pnlPColor->Color();
  // A cancelled dialog leaves the panel as it was; its colour is the only store of the choice.
  if (cd1->Execute()) pnlPColor->SetColor(cd1->Color);
}

void TfrmMain::sbBuildPercImagesClick(TObject*) {
  // Text that is no number becomes 0 and is passed on like a typed 0; this handler checks no range
  // itself.
  const int width = StrToIntDef(edBW->Text().Trim(), 0);
  const int height = StrToIntDef(edBH->Text().Trim(), 0);
  const int step = StrToIntDef(edStep->Text().Trim(), 0);
  // Read only when the count is negative; a count of 0 is still reported as made.
  std::string error;
  // The family goes where the current folder's templates keep their pictures.
  const int written = BuildPercentBars("templates/bmps", width, height, step, pnlPColor->Color(), &error);
  if (written < 0)
    AddLogMessage(Tr("The percent bars were not made: ") + AnsiString(error));
  else
    AddLogMessage(Tr("Percent bars made: ") + AnsiString(written));
}
