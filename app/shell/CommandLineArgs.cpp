/*
 * Sorts the program's parameters into switches, unknown options and files, and turns file names
 * into paths. ProgramParameters supplies the words, ClassifyCommandLine sorts them, and
 * AddDefaultFolder places each file by its form and extension. The parameters and the launch
 * folder can each be replaced by a value kept for the whole process. The launch folder has to be
 * noted before the current folder changes, since until then it is simply the current one.
 */
#include "app/shell/CommandLineArgs.h"

#include <filesystem>

#include "QolnLib/services/PathMacros.h"
#include "platform/rtl/FileSystem.h"

namespace {

std::optional<std::vector<std::string>>& ParameterOverride() {
  static std::optional<std::vector<std::string>> params;
  return params;
}

std::optional<std::string>& NotedLaunchFolder() {
  static std::optional<std::string> folder;
  return folder;
}

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// Each project once: the same one named twice is still one project.
void NoteProject(CommandLineRequest& request, const AnsiString& path) {
  // The latest project becomes projectPath even when it is already listed. Paths are compared as
  // completed, so "site" and "site.prj" count as one project.
  request.projectPath = path;
  for (const AnsiString& named : request.projectPaths)
    if (named == path) return;
  request.projectPaths.push_back(path);
}

}  // namespace

bool HasDrivePart(const AnsiString& path) {
  const std::string& s = path.str();
  if (!s.empty() && IsDelimiter(s[0])) return true;
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == ':' && IsDelimiter(s[i + 1])) return true;
  return false;
}

AnsiString LowerFileExtension(const AnsiString& path) {
  const std::string& s = path.str();
  const size_t nameStart = s.find_last_of("/\\");
  const size_t dot = s.find_last_of('.');
  // A dot before the last delimiter belongs to a folder: "v1.2/site" has no extension.
  if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return AnsiString();
  return AnsiString(s.substr(dot)).LowerCase();
}

AnsiString AddDefaultFolder(const AnsiString& path, AnsiString* extension) {
  const AnsiString ext = LowerFileExtension(path);
  // Set before any return, since ClassifyCommandLine sorts by the extension even when the path
  // stays unchanged.
  if (extension) *extension = ext;
  if (HasDrivePart(path)) return path;
  if (path.view().find('/') != std::string_view::npos) {
    if (ext.IsEmpty() || ext == ".prj" || ext == ".filt" || ext == ".srcs" || ext == ".trgs")
      return AnsiString((std::filesystem::path(LaunchFolder().str()) / path.str()).lexically_normal().string());
    return path;
  }
  const char* folder = nullptr;
  if (ext.IsEmpty() || ext == ".prj")
    folder = "%PROJECTS%";
  else if (ext == ".filt")
    folder = "%FILTERS%";
  else if (ext == ".srcs" || ext == ".trgs")
    folder = "%SRCS%";
  if (!folder) return path;
  return ExpandPathMacros(folder) + "/" + path;
}

CommandLineRequest ClassifyCommandLine(const std::vector<std::string>& params) {
  CommandLineRequest request;
  for (const std::string& param : params) {
    // Switch words are matched before files, so a project called "silent" has to be given as
    // "silent.prj" or "./silent".
    if (param == "silent") {
      request.silent = true;
    } else if (param == "showreport") {
      request.showReport = true;
    } else if (param == "download") {
      request.download = true;
    } else if (param == "upload") {
      request.upload = true;
    } else if (param.starts_with('-')) {
      request.unknownOptions.emplace_back(param);
    } else {
      AnsiString ext;
      const AnsiString path = AddDefaultFolder(AnsiString(param), &ext);
      if (ext.IsEmpty()) {
        // The extension is added after the folder is chosen; a bare "site" ends up as "site.prj"
        // below the projects folder.
        NoteProject(request, path + ".prj");
      } else if (ext == ".prj") {
        // The file system tells letter cases apart, so "Site.PRJ" is kept as
        // named rather than rewritten to a name that may not exist.
        NoteProject(request, path);
      } else if (ext == ".filt") {
        request.filterPath = path;
      } else if (ext == ".srcs") {
        request.sourcesPath = path;
      } else if (ext == ".trgs") {
        request.targetsPath = path;
      } else {
        // Keeps the word as it was typed, not the path made from it.
        request.skipped.push_back(AnsiString(param));
      }
    }
  }
  return request;
}

std::vector<std::string> ProgramParameters() {
  if (ParameterOverride()) return *ParameterOverride();
  std::string all;
  ReadFileBytes("/proc/self/cmdline", all);
  std::vector<std::string> params;
  // The system separates the arguments with NUL bytes. Stepping past each NUL keeps an empty
  // argument as an empty string, and a last piece without a NUL runs to the end of the text.
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    params.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The first entry is the program name; the check covers a read that yielded nothing.
  if (!params.empty()) params.erase(params.begin());
  return params;
}

void SetProgramParameters(std::optional<std::vector<std::string>> params) { ParameterOverride() = std::move(params); }

const char* CommandLineUsage() {
  return "silent, showreport, download, upload; a project file (.prj or no extension), a filter set (.filt), "
         "a source list (.srcs), a target list (.trgs)";
}

AnsiString LaunchFolder() {
  if (NotedLaunchFolder()) return AnsiString(*NotedLaunchFolder());
  return GetCurrentDir();
}

void RememberLaunchFolder() { NotedLaunchFolder() = GetCurrentDir().str(); }

void SetLaunchFolder(std::optional<std::string> folder) { NotedLaunchFolder() = std::move(folder); }
