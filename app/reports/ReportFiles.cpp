#include "app/reports/ReportFiles.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "app/reports/ReportElements.h"
#include "app/reports/vRepRenderer.h"
#include "platform/rtl/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Stands for a chart's name in the picture an image element names.
constexpr char kChartNameMark = '\x01';

// Whether the name is the pattern with a chart's name for each mark.
bool MatchesPicture(std::string_view pattern, std::string_view name) {
  const size_t mark = pattern.find(kChartNameMark);
  if (mark == std::string_view::npos) return pattern == name;
  if (name.substr(0, mark) != pattern.substr(0, mark)) return false;
  const std::string_view rest = pattern.substr(mark + 1);
  for (size_t end = mark + 1; end <= name.size(); ++end)
    if (IsChartName(name.substr(mark, end - mark)) && MatchesPicture(rest, name.substr(end))) return true;
  return false;
}

// The pictures the image elements of a template file name, relative to the
// folder of the page they are rendered in, a mark where the chart's name goes.
std::vector<std::string> PicturesNamedIn(const fs::path& file) {
  std::vector<std::string> pictures;
  std::string text;
  if (!ReadFileBytes(AnsiString(file.string()), text)) return pictures;
  for (size_t pos = 0;;) {
    const size_t s = text.find("<REP", pos);
    if (s == std::string::npos) break;
    const size_t e = text.find('>', s + 1);
    if (e == std::string::npos) break;
    const std::string attributes = s + 5 <= e ? text.substr(s + 5, e - s - 5) : std::string();
    const std::string named = ImageElementFile(zvar(AnsiString(attributes)));
    if (!named.empty())
      if (std::string picture = ChartPictureAddress(named, std::string(1, kChartNameMark)); !picture.empty())
        pictures.push_back(std::move(picture));
    pos = e;
  }
  return pictures;
}

// Whether a picture named in the template file at `from` (relative to the
// template folder) is written at `target` (relative to the report folder).
// The element is rendered in the page's folder, or, when it lies in an
// included part, in the folder of the page including it: the part's own or
// one above it.
bool NamesPictureAt(const fs::path& from, const std::string& picture, const std::string& target) {
  for (fs::path folder = from.parent_path();; folder = folder.parent_path()) {
    if (MatchesPicture((folder / picture).lexically_normal().generic_string(), target)) return true;
    if (folder.empty()) return false;
  }
}

}  // namespace

bool ReportWritesFile(const AnsiString& templateFolder, const AnsiString& reportFolder, const AnsiString& file) {
  std::error_code ec;
  const fs::path report = fs::weakly_canonical(OsPath(reportFolder), ec);
  if (ec) return false;
  const fs::path written = fs::weakly_canonical(OsPath(file), ec);
  if (ec) return false;
  const fs::path relative = written.lexically_relative(report);
  if (relative.empty() || *relative.begin() == "..") return false;
  const std::string target = relative.generic_string();

  FOBJLIST<zvar> files;
  const std::string folder = ListTemplateFiles(templateFolder + "/*.*", files).str();
  for (int i = 0; i < files.count; ++i) {
    const std::string listed = files.GetItem(i)->c_str();
    if (listed.compare(0, folder.size() + 1, folder + "/") != 0) continue;
    if (fs::path(listed.substr(folder.size() + 1)).lexically_normal().generic_string() == target) return true;
  }
  // Image elements may also lie in parts, whose names begin with "#".
  const fs::path root(OsPath(templateFolder));
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind) || !IsPageName(it->path().native())) continue;
    const fs::path from = it->path().lexically_relative(root);
    for (const std::string& picture : PicturesNamedIn(it->path()))
      if (NamesPictureAt(from, picture, target)) return true;
  }
  return false;
}
