// The report templates: the folders below "%REP_TEMPLATES%" a report build
// renders, and the test a template name passes before it names one.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

// One folder name below the templates folder: not empty, not "." or "..",
// without a "/" or "\". A project names its template, so the name is outside
// input and never becomes a path otherwise.
bool IsPlainTemplateName(const AnsiString& name);

// The template names as the template box lists them: the folders of
// "%REP_TEMPLATES%" that are neither hidden nor system folders, each without
// its last "." and what follows, in the folder listing's order.
std::vector<AnsiString> ListReportTemplates();

// Every folder of "%REP_TEMPLATES%", a linked one too, hidden or not: each is
// a template a project may name.
std::vector<AnsiString> TemplateFolders();
