// The files a report build reads and writes and a disk target receives, known
// before it runs, so that a setting that would put another file in their
// place is refused before anything is made.
#pragma once

#include "platform/rtl/AnsiString.h"

// Whether rendering the template in templateFolder into reportFolder writes
// file: one of the template's pages or copied files, a chart picture that an
// image element of its pages, or of the parts they include, names, or the
// archive a mail target packs the report into. Names are compared where they
// lead, with the links and "." and ".." steps of their folders resolved.
bool ReportWritesFile(const AnsiString& templateFolder, const AnsiString& reportFolder, const AnsiString& file);
// Whether a disk target copying that report into targetFolder writes file:
// the same pages, copied files and chart pictures, under the lower-case names
// the copies get, or one of those names there now that is a link to file or
// another name of it.
bool TargetReceivesFile(const AnsiString& templateFolder, const AnsiString& targetFolder, const AnsiString& file);
// Whether file lies in templateFolder or below it, compared as above, or is a
// file there by another name or through a link, or lies in a folder linked
// there (each linked folder walked once, so a link that loops ends).
bool TemplateHoldsFile(const AnsiString& templateFolder, const AnsiString& file);
