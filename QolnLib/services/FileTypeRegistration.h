// Registering a file type with the desktop shell. This platform has no
// registry, so nothing is written and the call reports failure; the entries it
// would write are available for a later desktop-entry writer.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"

// (key, default value) pairs below the classes root, in writing order: ".ext"
// -> typeName, typeName -> description, typeName\DefaultIcon -> iconPath (when
// given), typeName\shell\open\command -> the quoted program and "%1". Every "."
// is removed from extension; an empty extension or program path gives none.
std::vector<std::pair<AnsiString, AnsiString>> FileTypeEntries(const AnsiString& extension, const AnsiString& typeName,
                                                               const AnsiString& description,
                                                               const AnsiString& iconPath,
                                                               const AnsiString& programPath);

// Would write FileTypeEntries as the keys' default values; false, as there is
// no registry to write them to.
bool RegisterFileType(const AnsiString& extension, const AnsiString& typeName, const AnsiString& description,
                      const AnsiString& iconPath, const AnsiString& programPath);
