/*
 * Turns one element of a report template, given as its attribute text, into the HTML for the page.
 * RenderRepElement parses the attributes and hands them by type to the code for a chart picture, a
 * table, a headline, the time line or a summary value. Pictures, tables and headlines store what
 * they read in the renderer's settings, so the order of elements matters: a text attribute left
 * out keeps the value already there. Pictures also end up as files below the output folder. Hooks,
 * where set, take over the drawing, the saving or the table rendering.
 */
#include "app/reports/ReportElements.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/common/vShellLink.h"
#include "app/reports/ChartImages.h"
#include "app/reports/Grbyh.h"
#include "app/reports/Grcircle.h"
#include "app/reports/RepUtils.h"
#include "app/reports/ReportCharts.h"
#include "app/reports/SummaryValues.h"
#include "app/reports/TableTemplates.h"
#include "app/reports/vHTMRenderer.h"
#include "app/statistics/PeriodTypes.h"
#include "app/statistics/vCustomCollection.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/LeadingInt32.h"

namespace {

// Pictures larger than this on either side are refused: a template must not
// make the build allocate gigabytes.
constexpr int kMaxImageSide = 10000;

// Without a registered filter the text comes back as it is, so messages do not depend on one.
AnsiString Translate(const char* text) {
  return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text);
}

std::string Str(const zvar& z) { return std::string(z.View()); }

AnsiString NoDataText() { return AnsiString("<p class=\"nodata\">") + HtmlEscape(Translate("No data")) + "</p>"; }

std::string Slashed(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The extension from the last "." after the last folder delimiter or colon.
size_t ExtensionStart(const std::string& file) {
  // A dot in a folder name starts no extension: "v1.2/page" has none, while in "charts/x.gif" it
  // starts at 8.
  const size_t dot = file.rfind('.');
  const size_t delim = file.find_last_of("/\\:");
  if (dot == std::string::npos || (delim != std::string::npos && dot < delim)) return std::string::npos;
  return dot;
}

class Attributes {
public:
  explicit Attributes(const zvar& text) { reader.ParseText(AnsiString(text.View()), true, false, true); }
  AnsiString Get(const char* name) { return reader.holder.GetValue(name); }
  void LoadInt(const char* name, int32_t& value) {
    // The current value goes along with the name as the default, as in "w,640".
    value = reader.holder.GetAsIntE(AnsiString(name) + "," + AnsiString(std::to_string(value)));
  }
  void LoadText(const char* name, AnsiString& value) {
    // An empty text counts as absent, so an attribute cannot clear a value that was set earlier.
    AnsiString v = Get(name);
    if (v.Length() > 0) value = v;
  }

private:
  StructTXTReader reader;
};

// Null without a module, so whoever gets a collection may use r->module unchecked, as RenderImage
// does.
vCustomCollection* WholeRangeCollection(vHTMRenderer* r, int kind) {
  return r->module ? r->module->info.wholeRange.CollectionOfKind(kind) : nullptr;
}

// The picture kind the extension of an image element's file names.
int ChartImageKind(const std::string& file) {
  const size_t extStart = ExtensionStart(file);
  const std::string ext = extStart == std::string::npos ? std::string() : file.substr(extStart);
  // The comparison is exact: ".JPG", an unknown extension and none at all give a GIF.
  return ext == ".jpg" ? chartImageJpeg : ext == ".bmp" ? chartImageBmp : chartImageGif;
}

// Draws first and checks size and address afterwards, so a refused picture has used the chart form
// but created no folder or file. The result is the img tag, the "No data" text, or an empty text
// for an unknown chart type, a missing collection, or a refused size or address.
AnsiString RenderImage(vHTMRenderer* r, Attributes& a, const AnsiString& outDir) {
  const std::string file = a.Get("file").str();
  const int kind = ChartImageKind(file);
  vTableRendConfig& s = r->settings;
  a.LoadText("chartType", s.chartType);
  a.LoadInt("colType", s.colType);
  a.LoadInt("timeType", s.timeType);
  const AnsiString pars = a.Get("pars");
  a.LoadText("flags", r->imageFlags);
  s.maxRows = 50;
  const int flagWord = r->imageFlags.str().find("noTopTitle") != std::string::npos ? 1 : 0;

  const bool pie = s.chartType == "pie";
  if (!pie && !(s.chartType == "timeBased")) return AnsiString();
  // A form whose last chart another thread still draws is left to it.
  r->FreeChartForm(pie);
  // Taken only after FreeChartForm, since the form in use may change there.
  r->currentChart = pie ? r->pieForm->ch1 : r->timeForm->ch1;
  vCustomCollection* collection = WholeRangeCollection(r, s.colType);
  if (!collection) return AnsiString();
  // Drawing uses only the low byte: -1 becomes 255, for which BuildDistributionChart adds no
  // points. The picture's name keeps the full number.
  const int period = int(uint8_t(s.timeType));
  // With a drawing hook set, the test for an empty chart is skipped too.
  if (auto& draw = ReportElementHooks().drawChart) {
    draw(r, pie, collection, period, flagWord);
  } else {
    if (pie)
      BuildTopChart(&r->module->info, r->pieForm, collection, flagWord);
    else
      BuildDistributionChart(&r->module->info, r->timeForm, collection, period, flagWord);
    // A chart of nothing would be an empty frame: the page says so in words
    // instead, and no picture is written.
    if (!ChartHasData(r->currentChart)) return NoDataText();
  }

  a.LoadInt("w", r->imageWidth);
  a.LoadInt("h", r->imageHeight);
  if (r->imageWidth < 1 || r->imageHeight < 1 || r->imageWidth > kMaxImageSide || r->imageHeight > kMaxImageSide) {
    ShellMessage(Translate("Chart picture size refused: ") + AnsiString(std::to_string(r->imageWidth)) + "x" +
                 AnsiString(std::to_string(r->imageHeight)));
    return AnsiString();
  }

  // The form IsChartName knows.
  const std::string chartName = std::string(1, s.chartType.str()[0]) + std::to_string(s.colType) + "_" +
                                std::to_string(s.timeType) + "_" + std::to_string(r->imageHeight) + "x" +
                                std::to_string(r->imageWidth);
  // A pie of colType 5 and timeType 0, 400 wide and 300 high, is named "p5_0_300x400": the height
  // comes before the width.
  const std::string address = ChartPictureAddress(file, chartName);
  if (address.empty()) {
    ShellMessage(Translate("Picture outside the report folder refused: ") + AnsiString(file));
    return AnsiString();
  }

  // The last character of outDir is taken to be its delimiter and cut, so "out/" becomes "out"
  // before "/" and the address are added.
  const std::string dir = outDir.str().substr(0, outDir.Length() > 0 ? outDir.Length() - 1 : 0);
  std::string target = dir + "/" + Slashed(address);
  // The address may bring folders of its own, and these have to exist before the picture is saved.
  const size_t slash = target.rfind('/');
  if (slash != std::string::npos && !QOLNS::DirExists(zvar(AnsiString(target.substr(0, slash)))))
    ForceDirs(zvar(AnsiString(target.substr(0, slash))));
  const size_t targetExt = ExtensionStart(target);
  if (targetExt != std::string::npos) target.erase(targetExt);
  if (auto& save = ReportElementHooks().saveChart)
    save(r, r->imageWidth, r->imageHeight, AnsiString(target), kind);
  else if (kind == chartImageGif)
    SaveChartImageLater(r, r->currentChart, r->imageWidth, r->imageHeight, AnsiString(target));
  else
    SaveChartImage(r, r->currentChart, r->imageWidth, r->imageHeight, AnsiString(target), kind);

  return AnsiString("<img src=\"") + HtmlEscape(AnsiString(address)) + "\" width=\"" +
         AnsiString(std::to_string(r->imageWidth)) + "\" height=\"" + AnsiString(std::to_string(r->imageHeight)) +
         "\" " + pars + ">";
}

// Settings come first, then the template text, then the replacement pairs, and the rendering last,
// as it works on the replaced text.
AnsiString RenderTable(vHTMRenderer* r, Attributes& a, zvar& styles) {
  vTableRendConfig& s = r->settings;
  const AnsiString repl = a.Get("repl");
  if (repl.Length() > 0) s.repl = zvar(repl);
  a.LoadText("tTemplate", r->tableTemplate);
  a.LoadInt("colType", s.colType);
  a.LoadInt("timeType", s.timeType);
  a.LoadInt("subType", s.subType);
  a.LoadInt("maxRows", s.maxRows);

  const AnsiString percSubst = a.Get("percSubst");
  if (percSubst.Length() > 0) {
    FOBJLIST<zvar> pieces;
    zvar(percSubst).SplitByText(pieces, ";", true, true);
    for (int i = 0; i < pieces.count; ++i) {
      const AnsiString piece(pieces.GetItem(i)->View());
      // "2=Share;4=Part" sets the texts of columns 2 and 4; a piece that does not begin with a
      // number is skipped.
      const std::optional<int32_t> column = LeadingInt32(GetSeparatedField(piece, 0, '=').view());
      // Columns beyond this are no table's: refusing them keeps a typo from
      // growing the list without bound.
      if (!column || *column < 0 || *column > 1023) continue;
      s.SetColumnText(*column, GetSeparatedField(piece, 1, '='));
    }
  }

  // A row count set for this collection on the site overrides the element's maxRows, so this must
  // follow the loading above; 0 means no override.
  if (r->module)
    if (vRepObjSett* obj = r->module->siteSettings.GetRepObjSett(5, s.colType); obj && obj->tableRowsCount != 0)
      s.maxRows = obj->tableRowsCount;

  std::string tableText;
  if (r->tableTemplate.Length() > 0) {
    if (IsContainedName(r->tableTemplate.str())) {
      // Without its template the table would come out empty, and every
      // ranked table with it: the page fails, and the message names the
      // file once.
      const std::string path = r->templateFolder.str() + "/" + Slashed(r->tableTemplate.str());
      int error = 0;
      if (!ReadFileBytes(AnsiString(path), tableText, &error)) {
        // Set on each failed read, whereas the message below appears once per path.
        r->elementFailed = true;
        // One that is there but cannot be read (its mode, a folder) is not missing.
        if (r->FirstTimeMissing(path))
          ShellMessage(error == ENOENT ? Translate("Table template not found: ") + AnsiString(path)
                                       : Translate("Table template cannot be read (") +
                                             AnsiString(std::strerror(error)) + "): " + AnsiString(path));
      }
    } else {
      ShellMessage(Translate("Table template outside the template folder refused: ") + r->tableTemplate);
    }
  }

  FOBJLIST<zvar> pieces;
  s.repl.SplitByChar(pieces, ';');
  zvar tmpl{AnsiString(tableText)};
  for (int i = 0; i < pieces.count; ++i) {
    const zvar* piece = pieces.GetItem(i);
    if (piece->Length() == 0) continue;
    FOBJLIST<zvar> parts;
    piece->SplitByCharQuoted(parts, '=', false);
    // A piece without "=" changes nothing. The first and the last part are used, so "x=y=z" puts z
    // in place of x.
    if (parts.count < 2) continue;
    // Each pair works on the result of the one before: "A=B;B=C" turns an A into C.
    tmpl = tmpl.Replace(*parts.GetItem(0), *parts.GetItem(parts.count - 1), false);
  }

  zvar tableStyles;
  AnsiString result;
  if (auto& render = ReportElementHooks().renderTable)
    result = render(r, s, tmpl, tableStyles);
  else
    result = RenderTableTemplate(r, s, tmpl, tableStyles);
  // Styles are appended, so those that earlier tables left in the same text stay.
  if (tableStyles.Length() > 0) styles = zvar(AnsiString(Str(styles) + Str(tableStyles)));
  return result;
}

// An eqText such as "pie 5 0" gives chart type, colType and timeType, taken all together or not at
// all. They stay in the shared settings, so the headline changes the starting values for what is
// rendered next. Without a valid eqText the title is built from the values already there.
AnsiString RenderHeadLine(vHTMRenderer* r, Attributes& a) {
  vTableRendConfig& s = r->settings;
  FOBJLIST<zvar> words;
  zvar(a.Get("eqText")).SplitByChar(words, ' ');
  std::vector<std::string> kept;
  // Double blanks give empty words; dropping them keeps "pie  5 0" at three.
  for (int i = 0; i < words.count; ++i)
    if (words.GetItem(i)->Length() > 0) kept.push_back(Str(*words.GetItem(i)));
  // A number beyond 32 bits names nothing: such a text is not taken, as one
  // of other than three words is not.
  const std::optional<int32_t> colType = kept.size() == 3 ? LeadingInt32(kept[1]) : std::nullopt;
  const std::optional<int32_t> timeType = kept.size() == 3 ? LeadingInt32(kept[2]) : std::nullopt;
  if (colType && timeType) {
    s.chartType = AnsiString(kept[0]);
    s.colType = *colType;
    s.timeType = *timeType;
  }
  AnsiString title;
  if (vCustomCollection* c = WholeRangeCollection(r, s.colType)) title = c->title;
  // Only types 0 to 5 are looked up, which also keeps the cast to int8_t within its range.
  const AnsiString period = s.timeType >= 0 && s.timeType <= 5 ? GetPeriodTypeName(int8_t(s.timeType), true)
                                                                 : AnsiString();
  title = UpperFirstChar(title + " " + period);
  const zvar withTitle = r->headLineTemplate.Replace("%title", zvar(HtmlEscape(title)), true);
  return AnsiString(withTitle.Replace("%nm", zvar(a.Get("nm")), false).View());
}

// Without a module both ends are 0, so the period shows one and the same moment twice.
AnsiString RenderTimeLine(vHTMRenderer* r, Attributes& a) {
  double lo = 0, hi = 0;
  if (r->module) {
    lo = r->module->filter.loDate;
    hi = r->module->filter.hiDate;
  }
  const AnsiString loDate = DateToStr(TDateTime(lo)), hiDate = DateToStr(TDateTime(hi));
  const AnsiString loTime = TimeToStr(TDateTime(lo)), hiTime = TimeToStr(TDateTime(hi));
  // A range within one day shows its date once, before both times; otherwise each time has its own
  // date.
  const AnsiString period = loDate == hiDate ? loDate + " " + loTime + "-" + hiTime
                                             : loDate + " " + loTime + " - " + hiDate + " " + hiTime;
  // Read once, so the date and the time belong to the same moment even around midnight.
  const TDateTime now = Now();
  zvar text = r->timeLineTemplate;
  text = text.Replace("%genDate", zvar(DateToStr(now)), true);
  text = text.Replace("%genTime", zvar(TimeToStr(now)), true);
  // The order counts: a "%period" inside the element's own text is still filled in by the next
  // step, a "%genDate" is not.
  text = text.Replace("%text", zvar(a.Get("%text")), true);
  text = text.Replace("%period", zvar(period), true);
  return AnsiString(text.View());
}

}  // namespace

// The name is checked after "%eqText" has been replaced, so the check sees the text that is really
// used. The picture kind comes from the extension in file, which is cut off before the final
// address is formed. An empty result means the name was refused.
std::string ChartPictureAddress(const std::string& file, const std::string& chartName) {
  std::string address = Str(zvar(AnsiString(file)).Replace("%eqText", zvar(AnsiString(chartName)), true));
  const size_t addrExt = ExtensionStart(address);
  if (addrExt != std::string::npos) address.erase(addrExt);
  if (!IsContainedName(address)) return std::string();
  return GetChartImageFileName(nullptr, AnsiString(address), ChartImageKind(file)).str();
}

// Reads from left to right with one shared position, so the order of the && terms is the grammar.
// "p5_0_300x400" and "t-1_4_300x400" pass; a sign before the height or width, or text after the
// width, does not. Only the form is checked, so sizes above kMaxImageSide pass as well. A change
// to the name built in RenderImage must be repeated here.
bool IsChartName(std::string_view text) {
  size_t at = 0;
  const auto take = [&](char c) { return at < text.size() && text[at] == c ? (++at, true) : false; };
  const auto number = [&](bool signed_) {
    if (signed_) take('-');
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // At least one digit is required, so a lone "-" is no number.
    return at > digits;
  };
  return (take('p') || take('t')) && number(true) && take('_') && number(true) && take('_') && number(false) &&
         take('x') && number(false) && at == text.size();
}

// Empty for other element types and also for a picture without a file attribute.
std::string ImageElementFile(const zvar& attributes) {
  Attributes a(attributes);
  return a.Get("type") == "img" ? a.Get("file").str() : std::string();
}

// One object serves all callers and is made at the first call; a hook set through the reference
// applies to elements rendered from then on.
vReportElementHooks& ReportElementHooks() {
  static vReportElementHooks hooks;
  return hooks;
}

// Types are compared exactly, and an unknown one gives an empty text. Only tables add to styles,
// and only pictures use outDir. The renderer must not be null.
AnsiString RenderRepElement(vHTMRenderer* renderer, const zvar& attributes, const AnsiString& outDir, zvar& styles) {
  Attributes a(attributes);
  const AnsiString type = a.Get("type");
  if (type == "img") return RenderImage(renderer, a, outDir);
  if (type == "tbl") return RenderTable(renderer, a, styles);
  if (type == "hdLine") return RenderHeadLine(renderer, a);
  if (type == "tmLine") return RenderTimeLine(renderer, a);
  if (type == "summ") {
    if (!renderer->module) return AnsiString();
    return RenderSummaryValue(renderer->module, {a.Get("coll"), a.Get("calc"), a.Get("subCalc"), a.Get("frmt")});
  }
  return AnsiString();
}
