/*
 * Fills a line-oriented HTML template with the header, totals and rows of one table sourcer.
 * RenderTableTemplate sets the title, collects the style lines and then walks the template once,
 * keeping body lines and repeating each row block for the table's rows. For each row line,
 * RenderRowLine puts in the row number and RowValue turns the cell into escaped text, a link or a
 * percent bar. A link definition must stand above the rows that use it, as the walk picks it up on
 * its way down.
 */
#include "app/reports/TableTemplates.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "app/analysis/vAModule.h"
#include "app/reports/RepUtils.h"
#include "app/reports/vHTMRenderer.h"
#include "app/reports/vTableRendConfig.h"
#include "app/reports/vTableSourcer.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/WideString.h"

namespace {

using std::string;
using std::string_view;

string Str(const AnsiString& a) { return string(a.c_str(), size_t(a.Length())); }

// The decimal number right after the first occurrence of marker; -1 without
// one, or for one beyond 32 bits.
int NumberAfter(const string& line, string_view marker) {
  const size_t p = line.find(marker);
  if (p == string::npos) return -1;
  const size_t i = p + marker.size();
  // The digit test comes first, so a sign or a blank after the marker also gives -1, which the
  // callers take as "no such column".
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return -1;
  return LeadingInt32(string_view(line).substr(i)).value_or(-1);
}

// Used for the header, where an empty title takes no column: "a", TAB, TAB, "b" gives two cells.
// The size of this list decides which columns exist.
std::vector<string> SplitDroppingEmpty(const string& text) {
  std::vector<string> cells;
  size_t start = 0;
  for (size_t p; (p = text.find('\t', start)) != string::npos; start = p + 1)
    if (p > start) cells.push_back(text.substr(start, p - start));
  if (start < text.size()) cells.push_back(text.substr(start));
  return cells;
}

// Row cells hold log texts, where a lone quote (a phrase like don't) is
// common, so every TAB splits; an empty cell keeps its column.
std::vector<string> SplitAtEveryTab(const string& text) {
  std::vector<string> cells;
  size_t start = 0;
  for (size_t p; (p = text.find('\t', start)) != string::npos; start = p + 1)
    cells.push_back(text.substr(start, p - start));
  cells.push_back(text.substr(start));
  return cells;
}

// A TAB inside single or double quotes does not split, and the quotes stay in the cell. An
// unclosed quote runs to the end of the text, and an empty text gives one empty cell.
std::vector<string> SplitKeepingEmpty(const string& text) {
  std::vector<string> cells;
  string cell;
  char quote = 0;
  for (const char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\t') {
      cells.push_back(std::move(cell));
      // The string was moved from, so its content is unspecified until it is cleared.
      cell.clear();
      continue;
    }
    cell += c;
  }
  cells.push_back(std::move(cell));
  return cells;
}

string Escaped(const string& text) { return Str(HtmlEscape(AnsiString(text))); }

string Decoded(const string& text) { return Str(WideToUtf8(DecodeUrlText(AnsiString(text)))); }

// Cuts a UTF-8 text after `limit` characters, never inside one.
string CutCharacters(const string& text, size_t limit, bool& cut) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut falls on a
    // first byte: "aéb" with a limit of 2 is cut at byte 3 and gives "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == limit) {
      cut = true;
      return text.substr(0, i);
    }
  }
  cut = false;
  return text;
}

// Replaces every "<marker>n#" of a line by the cell, when n names a cell.
bool FillCells(string& line, string_view marker, const std::vector<string>& cells) {
  // The number comes from the first marker alone; a marker with another number on the same line
  // stays unfilled, so a template line holds one column of a kind.
  const int n = NumberAfter(line, marker);
  if (n < 0 || size_t(n) >= cells.size()) return false;
  line = ReplaceAll(line, string(marker) + std::to_string(n) + "#", Escaped(cells[size_t(n)]));
  return true;
}

// Holds references, so it must not outlive the render that makes it. The link definition is seen
// live: one found later in the walk applies to the rows after it.
struct RowContext {
  bool timeTable;
  const string& linkDefinition;
  const vTableRendConfig& config;
  const vCustomSiteSettings* site;
  std::unordered_set<string>* logTexts;
};

// The value starts as the escaped cell; a link may replace it, and a percent bar set for the
// column replaces either. The caller has checked that n is a valid cell index.
string RowValue(const RowContext& c, const string& line, const string& cell, int n) {
  string value = Escaped(cell);
  // Whatever a cell puts into the page comes from the log, not the template.
  const auto fromLog = [&c](const string& text) {
    if (c.logTexts) c.logTexts->insert(text);
  };
  fromLog(value);
  if (line.find("#l") != string::npos && !c.linkDefinition.empty() && LooksLikeAddress(AnsiString(cell))) {
    // An address with "*" is shown decoded, with a space for each "*", and gets no link.
    if (cell.find('*') != string::npos) {
      string path = Decoded(cell);
      path = ReplaceAll(path, "*", " ");
      value = Escaped(path);
      fromLog(value);
    } else {
      // Only the shown text is cut at 100 characters; the link is made from the whole cell.
      bool cut = false;
      string shown = CutCharacters(Decoded(cell), 100, cut);
      if (cut) shown += "..";
      const AnsiString address = MakeLinkAbsolute(c.site, AnsiString(cell));
      if (IsSafeLinkAddress(address)) {
        const string shownText = Escaped(shown), linked = Escaped(Str(LinkAddress(address)));
        fromLog(shownText);
        fromLog(linked);
        value = c.linkDefinition;
        value = ReplaceAll(value, "#v", shownText);
        value = ReplaceAll(value, "#fullPath", linked);
      } else {
        value = Escaped(shown);  // an address of another scheme is shown, never linked
      }
    }
  }
  if (n < int(c.config.columnTexts.size()) && !c.config.columnTexts[size_t(n)].text.IsEmpty()) {
    const float v = std::strtof(cell.c_str(), nullptr);
    // The printed number is rounded but the bar gets the truncated one: 12.6 prints " 13%" beside
    // the bar for 12. A cell below 0.5, or one that is no number, is left blank.
    const int p = int(v + 0.5f);
    if (p > 0) {
      char shown[32];
      std::snprintf(shown, sizeof shown, " %02d%%", p);
      value = Str(MakePercentBar(c.config.columnTexts[size_t(n)].text, int(v))) + shown;
    } else {
      value.clear();
    }
  }
  return value;
}

// Row k counts from 0, so for k = 2 "#ind#" gives 2 and "#ind1#" gives 3. In a time table both
// stand for the row's first cell instead.
void RenderRowLine(const RowContext& c, string line, int k, const std::vector<string>& cells,
                   std::vector<string>& out) {
  if (c.timeTable) {
    line = ReplaceAll(line, "#ind1#", "#v0#");
    line = ReplaceAll(line, "#ind#", "#v0#");
  } else {
    line = ReplaceAll(line, "#ind#", std::to_string(k));
    line = ReplaceAll(line, "#ind1#", std::to_string(k + 1));
  }
  line = ReplaceAll(line, "#ind%2#", std::to_string(k % 2));
  const bool hasV = line.find("#v") != string::npos;
  const bool hasL = line.find("#l") != string::npos;
  // The cell goes in after the index marks, so a log text that happens to hold "#ind#" is not
  // expanded. When the number names no cell, the line goes out with its mark.
  if (hasV || hasL) {
    const int n = NumberAfter(line, hasL ? "#l" : "#v");
    if (n >= 0 && size_t(n) < cells.size()) {
      const string value = RowValue(c, line, cells[size_t(n)], n);
      line = ReplaceAll(line, (hasV ? "#v" : "#l") + std::to_string(n) + "#", value);
    }
  }
  out.push_back(std::move(line));
}

constexpr string_view kStyle = "<!-- #ST# -->";
constexpr string_view kLinkDef = "<!-- #LINKDEF=";
constexpr string_view kBody = "<!-- #TABLE BODY# -->";
constexpr string_view kBodyEnd = "<!-- #TABLE BODY END# -->";
constexpr string_view kCol = "<!-- #COL ";
constexpr string_view kRow = "<!-- #ROW# -->";
constexpr string_view kRowEnd = "<!-- #ROW END# -->";

}  // namespace

// The step is read from the sixth character after the first "/", and the percent is rounded to its
// nearest multiple. With "img/abcde10_" the step is 10, and 37 gives (37 + 5) / 10 = 4, so the
// picture is "img/abcde10_40.gif".
AnsiString MakePercentBar(const AnsiString& prefix, int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const string p = Str(prefix);
  const size_t slash = p.find('/');
  if (slash == string::npos || slash + 6 >= p.size()) return AnsiString();
  const int step = LeadingInt32(string_view(p).substr(slash + 6)).value_or(0);
  if (step <= 0) return AnsiString();
  const int rounded = step * ((percent + step / 2) / step);
  return AnsiString("<img src=\"" + Escaped(p) + std::to_string(rounded) + ".gif\">");
}

// Returns an empty text and leaves styles alone when the module, the collection or a time table's
// series is missing.
AnsiString RenderTableTemplate(vAModule* module, vTableRendConfig& config, const AnsiString& templateText,
                               AnsiString& styles, std::unordered_set<std::string>* logTexts) {
  if (!module) return AnsiString();
  vCustomCollection* collection = module->info.wholeRange.CollectionOfKind(config.colType);
  if (!collection) return AnsiString();
  const bool timeTable = config.subType == 1;
  vIntervalSeries* series = timeTable ? module->info.SeriesOf(config.timeType) : nullptr;
  if (timeTable && !series) return AnsiString();

  // This is written into the shared collection and stays set after the call.
  collection->maxTableRows = config.maxRows;
  vTableCreator creator;
  vCustomTableSourcer* table = creator.SelectSourcer(collection, series, config.timeType);

  const string title = Escaped(Str(UpperFirstChar(collection->title)));
  const std::vector<string> header = SplitDroppingEmpty(Str(table->GetHeaderText()));
  const std::vector<string> total = SplitKeepingEmpty(Str(table->GetTotalText()));
  const string grandText = Str(table->GetGrandTotalText());
  const std::vector<string> grand = grandText.empty() || grandText == "#" ? std::vector<string>()
                                                                           : SplitKeepingEmpty(grandText);

  // Quoted sections as zvar sees them: a quote of the other kind inside one opens a nested section.
  string text(zvar(templateText).Replace("#TableTitle#", zvar(title), true).View());

  string styleText = Str(styles);
  // A style line is what stands between the last line feed and the marker. It is copied before the
  // carriage returns are replaced below.
  for (size_t p = text.find(kStyle); p != string::npos; p = text.find(kStyle, p + 13)) {
    const size_t lf = text.rfind('\n', p);
    const size_t from = lf == string::npos ? p : lf + 1;
    if (!styleText.empty()) styleText += "\r\n";
    styleText += text.substr(from, p - from);
  }
  styles = AnsiString(styleText);

  // The output is joined with CR LF at the end, so the template's own carriage returns are taken
  // out here.
  for (char& ch : text)
    if (ch == '\r') ch = ' ';
  std::vector<string> lines;
  for (const std::string_view line : SplitLfLines(text))
    if (!line.empty()) lines.emplace_back(line);

  string linkDefinition;
  const RowContext context{timeTable, linkDefinition, config, &module->siteSettings, logTexts};
  // Columns count from 0, so with three headers "#COL 2" exists and "#COL 3" does not; the -1 of a
  // missing number fails too.
  const auto columnExists = [&](int n) { return n >= 0 && size_t(n) < header.size(); };
  std::vector<string> out;
  bool inBody = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    string line = lines[i];
    bool skip = false;
    if (const size_t p = line.find(kLinkDef); p != string::npos) {
      const size_t end = line.find("-->", p + 13);
      if (end != string::npos && end >= p + kLinkDef.size())
        linkDefinition = line.substr(p + kLinkDef.size(), end - p - kLinkDef.size());
    }
    // The opening marker's own line is kept in the output, while the closing one is dropped.
    if (line.find(kBody) != string::npos) inBody = true;
    else if (line.find(kBodyEnd) != string::npos) inBody = false;
    if (line.find("#ColTitle ") != string::npos) FillCells(line, "#ColTitle ", header);
    if (line.find("#ColTotal ") != string::npos) FillCells(line, "#ColTotal ", total);
    // Without a grand total the whole line goes, rather than showing an unfilled mark.
    if (line.find("#CoGTotal ") != string::npos) {
      if (grand.empty()) skip = true;
      else FillCells(line, "#CoGTotal ", grand);
    }
    // The marker and what follows it are cut from the line; a line for a column the table lacks is
    // dropped.
    if (const size_t p = line.find(kCol); p != string::npos) {
      if (columnExists(NumberAfter(line, kCol))) line.erase(p);
      else skip = true;
    }
    if (line.find(kRow) != string::npos) {
      std::vector<string> rowTemplate;
      // Without a row-end marker the block takes the rest of the template.
      size_t j = i + 1;
      for (; j < lines.size() && lines[j].find(kRowEnd) == string::npos; ++j) {
        string rowLine = lines[j];
        if (const size_t p = rowLine.find(kCol); p != string::npos) {
          if (!columnExists(NumberAfter(rowLine, kCol))) continue;
          rowLine.erase(p);
        }
        rowTemplate.push_back(std::move(rowLine));
      }
      // Rows past the limit are never shown, so their texts are not made: a
      // table of 30,000 hosts would otherwise format them all to show 50.
      for (int k = 0; k < config.maxRows; ++k) {
        const string row = Str(table->GetRowText(k));
        // An empty text ends the table, while "#" skips one row. A skipped row still uses up its
        // k, so it counts toward maxRows and leaves a gap in the row numbers.
        if (row.empty()) break;
        if (row == "#") continue;
        const std::vector<string> cells = SplitAtEveryTab(row);
        for (const string& rowLine : rowTemplate)
          if (!rowLine.empty()) RenderRowLine(context, rowLine, k, cells, out);
      }
      i = j;  // the row-end line is never output
      continue;
    }
    if (inBody && !skip) out.push_back(std::move(line));
  }

  string result;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) result += "\r\n";
    result += out[i];
  }
  return AnsiString(std::move(result));
}

// A null renderer passes a null module and so gives an empty text. The styles are copied out as
// text and written back, as the other form appends to an AnsiString.
AnsiString RenderTableTemplate(vHTMRenderer* renderer, vTableRendConfig& config, const zvar& templateText,
                               zvar& styles) {
  AnsiString collected = styles.AsAnsiString();
  const AnsiString result = RenderTableTemplate(renderer ? renderer->module : nullptr, config,
                                                templateText.AsAnsiString(), collected,
                                                renderer ? renderer->pageLogTexts : nullptr);
  styles = zvar(collected);
  return result;
}
