// The files a report build writes into the report folder, known before it
// runs, so that a setting that would put another file in their place is
// refused before anything is made.
#pragma once

#include "platform/rtl/AnsiString.h"

// Whether rendering the template in templateFolder into reportFolder writes
// file: one of the template's pages or copied files, or a chart picture that
// an image element of its pages, or of the parts they include, names. Names
// are compared with links and "." and ".." steps resolved.
bool ReportWritesFile(const AnsiString& templateFolder, const AnsiString& reportFolder, const AnsiString& file);
