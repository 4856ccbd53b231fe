// The "<REP" elements of a report page: chart image, statistics table,
// heading line, time line and summary value.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class vHTMRenderer;
class vTableRendConfig;
class vCustomCollection;

// The element's HTML; outDir is the page's output folder with a trailing
// delimiter, styles collects the page's table style lines.
AnsiString RenderRepElement(vHTMRenderer* renderer, const zvar& attributes, const AnsiString& outDir, zvar& styles);

// The picture an image element whose "file" attribute is file writes for the
// chart named chartName, relative to its page's folder: "%eqText" in it
// becomes the name and its extension the picture kind's (".jpg", ".bmp",
// else ".gif"). Empty for a name that would leave the report folder.
std::string ChartPictureAddress(const std::string& file, const std::string& chartName);
// Whether text is a chart's name as an image element makes it: "p" or "t" (a
// pie or a time chart), the collection kind, "_", the period, "_", the
// picture's height, "x" and its width.
bool IsChartName(std::string_view text);
// The "file" attribute of an image element ("type=img") from its attribute
// text; empty for any other element.
std::string ImageElementFile(const zvar& attributes);

// Where the elements reach the table templates and the chart pictures. An
// empty hook means the real one (table templates, chart builders, picture
// files); tests install recorders.
struct vReportElementHooks {
  std::function<AnsiString(vHTMRenderer*, vTableRendConfig&, const zvar& tableTemplate, zvar& styles)> renderTable;
  // pie: the top chart on the pie form, else the distribution chart on the time form.
  std::function<void(vHTMRenderer*, bool pie, vCustomCollection*, int periodType, int flags)> drawChart;
  // Saves the current chart; returns the written file's name or empty.
  std::function<AnsiString(vHTMRenderer*, int width, int height, const AnsiString& path, int kind)> saveChart;
};
vReportElementHooks& ReportElementHooks();
