#include "QolnLib/services/FileTypeRegistration.h"

std::vector<std::pair<AnsiString, AnsiString>> FileTypeEntries(const AnsiString& extension, const AnsiString& typeName,
                                                               const AnsiString& description,
                                                               const AnsiString& iconPath,
                                                               const AnsiString& programPath) {
  std::string ext;
  for (char c : extension.view())
    if (c != '.') ext += c;
  if (ext.empty() || programPath.IsEmpty()) return {};
  std::vector<std::pair<AnsiString, AnsiString>> entries;
  entries.emplace_back("." + AnsiString(ext), typeName);
  entries.emplace_back(typeName, description);
  if (!iconPath.IsEmpty()) entries.emplace_back(typeName + "\\DefaultIcon", iconPath);
  // Quoted, so a program or document path with blanks is one argument each.
  entries.emplace_back(typeName + "\\shell\\open\\command", "\"" + programPath + "\" \"%1\"");
  return entries;
}

bool RegisterFileType(const AnsiString&, const AnsiString&, const AnsiString&, const AnsiString&, const AnsiString&) {
  // Nowhere to write FileTypeEntries: the registry layer (Registry.h) has no keys either.
  return false;
}
