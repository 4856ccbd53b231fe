#include "app/analysis/FilteredOutput.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/transfer/vSourceFilesLister.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace fs = std::filesystem;

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

bool NamesOneFile(const AnsiString& a, const AnsiString& b) {
  if (IsSameFile(a, b)) return true;
  std::error_code ec;
  if (fs::exists(OsPath(a), ec) || fs::exists(OsPath(b), ec)) return false;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(OsPath(a), ea), pb = fs::weakly_canonical(OsPath(b), eb);
  return !ea && !eb && pa == pb;
}

}  // namespace

AnsiString FilteredOutputFile(const vCustomSiteSettings& settings) {
  const zvar path = MakeAppPathAbsolute(zvar(ExpandPathMacros(settings.filteredOutputPath)));
  return AnsiString(NormalizeSeparators(path.View()));
}

AnsiString FilteredOutputLogClash(const AnsiString& file, vSourceFilesLister& lister) {
  if (file.IsEmpty()) return AnsiString();
  for (const AnsiString& log : lister.NamedFiles())
    if (NamesOneFile(file, log)) return Tr("The filtered output file is one of the logs to analyse: ") + file;
  return AnsiString();
}
