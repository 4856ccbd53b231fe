// Table templates: a line-oriented template filled from one table sourcer,
// giving the HTML of a "tbl" element. Every text that comes from the log is
// HTML-escaped where it enters the page, and links keep only web schemes.
#pragma once
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

class vAModule;
class vHTMRenderer;
class vTableRendConfig;

// Appends the template's style lines to styles (CR LF between them).
AnsiString RenderTableTemplate(vAModule* module, vTableRendConfig& config, const AnsiString& templateText,
                               AnsiString& styles);
// The form the report elements call.
AnsiString RenderTableTemplate(vHTMRenderer* renderer, vTableRendConfig& config, const zvar& templateText,
                               zvar& styles);

// The image of a percent bar from a family named prefix + percent + ".gif";
// empty when the prefix names no usable step.
AnsiString MakePercentBar(const AnsiString& prefix, int percent);
