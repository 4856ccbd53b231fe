#include "app/reports/ReportFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "app/reports/ReportElements.h"
#include "app/reports/vRepRenderer.h"
#include "app/transfer/vMailProp.h"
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

// Calls visit with every entry below root that is not a folder, until it
// answers true. Linked folders are entered too, as the render takes their
// files, but each folder once, so that a link to a folder above it ends.
template <class Visit>
bool WalkTemplate(const fs::path& root, Visit&& visit) {
  std::set<std::pair<dev_t, ino_t>> entered;
  struct stat st {};
  if (stat(root.c_str(), &st) == 0) entered.insert({st.st_dev, st.st_ino});
  std::error_code ec;
  constexpr auto options =
      fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(root, options, ec), end; !ec && it != end; it.increment(ec)) {
    if (stat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (!entered.insert({st.st_dev, st.st_ino}).second) it.disable_recursion_pending();
      continue;
    }
    if (visit(it->path())) return true;
  }
  return false;
}

// The name as a disk target's copy gets it, with lowerCase.
std::string Lower(std::string name, bool lowerCase) {
  return lowerCase ? AnsiString(name).LowerCase().str() : name;
}

// The names a build of the template writes below the folder it renders into
// ("/" between names; with lowerCase, as a disk target names its copies): its
// pages and copied files, and the pictures its image elements name, a mark
// where the chart's name goes.
struct TemplateOutput {
  std::vector<std::string> files;
  std::vector<std::string> pictures;

  TemplateOutput(const AnsiString& templateFolder, bool lowerCase) {
    FOBJLIST<zvar> listed;
    const std::string folder = ListTemplateFiles(templateFolder + "/*.*", listed).str();
    for (int i = 0; i < listed.count; ++i) {
      const std::string name = listed.GetItem(i)->c_str();
      if (name.compare(0, folder.size() + 1, folder + "/") == 0)
        files.push_back(Lower(fs::path(name.substr(folder.size() + 1)).lexically_normal().generic_string(), lowerCase));
    }
    // Image elements may also lie in parts, whose names begin with "#". An
    // element is rendered in the page's folder, or, when it lies in an
    // included part, in the folder of the page including it: the part's own
    // or one above it.
    const fs::path root(OsPath(templateFolder));
    WalkTemplate(root, [&](const fs::path& file) {
      std::error_code kind;
      if (!fs::is_regular_file(file, kind) || !IsPageName(file.native())) return false;
      const fs::path from = file.lexically_relative(root);
      for (const std::string& picture : PicturesNamedIn(file))
        for (fs::path at = from.parent_path();; at = at.parent_path()) {
          pictures.push_back(Lower((at / picture).lexically_normal().generic_string(), lowerCase));
          if (at.empty()) break;
        }
      return false;
    });
  }

  bool Writes(const std::string& name) const {
    return std::find(files.begin(), files.end(), name) != files.end() ||
           std::any_of(pictures.begin(), pictures.end(),
                       [&](const std::string& picture) { return MatchesPicture(picture, name); });
  }

  // Whether a name it writes below base is there now and leads to file: a
  // link to it or another name of it, which the output would be written
  // through.
  bool WritesThrough(const fs::path& base, const AnsiString& file) const {
    for (const std::string& name : files)
      if (IsSameFile(AnsiString((base / name).string()), file)) return true;
    for (const std::string& picture : pictures) {
      // The chart pictures of one element lie in one folder.
      const fs::path folder = fs::path(picture).parent_path();
      if (folder.string().find(kChartNameMark) != std::string::npos) continue;
      std::error_code ec;
      for (fs::directory_iterator it(base / folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = (folder / it->path().filename()).generic_string();
        if (MatchesPicture(picture, name) && IsSameFile(AnsiString(it->path().string()), file)) return true;
      }
    }
    return false;
  }
};

// The name below folder where file leads, "/" between names; empty when it
// lies elsewhere or is the folder itself.
std::string NameBelow(const fs::path& base, const AnsiString& file) {
  const std::string resolved = ResolvedName(file);
  if (base.empty() || resolved.empty()) return std::string();
  const fs::path relative = fs::path(resolved).lexically_relative(base);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::string();
  return relative.generic_string();
}

fs::path ResolvedFolder(const AnsiString& folder) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(OsPath(folder), ec);
  return ec ? fs::path() : base;
}

}  // namespace

bool ReportWritesFile(const AnsiString& templateFolder, const AnsiString& reportFolder, const AnsiString& file) {
  // The build empties the report folder first: a link there is removed, not
  // written through.
  const std::string target = NameBelow(ResolvedFolder(reportFolder), file);
  if (target.empty()) return false;
  return target == kReportArchiveName || TemplateOutput(templateFolder, false).Writes(target);
}

bool TargetReceivesFile(const AnsiString& templateFolder, const AnsiString& targetFolder, const AnsiString& file) {
  const fs::path base = ResolvedFolder(targetFolder);
  if (base.empty()) return false;
  const TemplateOutput output(templateFolder, true);
  const std::string target = NameBelow(base, file);
  return (!target.empty() && output.Writes(target)) || (FileExists(file) && output.WritesThrough(base, file));
}

bool TemplateHoldsFile(const AnsiString& templateFolder, const AnsiString& file) {
  const fs::path base = ResolvedFolder(templateFolder);
  if (base.empty()) return false;
  if (!NameBelow(base, file).empty()) return true;
  if (!FileExists(file)) return false;
  // A file of the template may be a link to the output, or another name of
  // it, or lie in a folder the template links to.
  return WalkTemplate(base, [&](const fs::path& entry) { return IsSameFile(AnsiString(entry.string()), file); });
}
