// Table templates: a line-oriented template filled from one table sourcer,
// giving the HTML of a "tbl" element. Every text that comes from the log is
// HTML-escaped where it enters the page, and links keep only web schemes.
#pragma once
#include <string>
#include <unordered_set>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class vAModule;
class vHTMRenderer;
class vTableRendConfig;

// Appends the template's style lines to styles (CR LF between them), and,
// when given, to logTexts every text the rows put into the page from the log
// (cells, the shown texts and addresses of their links), as it stands there.
AnsiString RenderTableTemplate(vAModule* module, vTableRendConfig& config, const AnsiString& templateText,
                               AnsiString& styles, std::unordered_set<std::string>* logTexts = nullptr);
// The form the report elements call: the renderer collects the page's log
// texts (vRepRenderer::pageLogTexts).
AnsiString RenderTableTemplate(vHTMRenderer* renderer, vTableRendConfig& config, const zvar& templateText,
                               zvar& styles);

// The image of a percent bar from a family named prefix + percent + ".gif";
// empty when the prefix names no usable step.
AnsiString MakePercentBar(const AnsiString& prefix, int percent);
