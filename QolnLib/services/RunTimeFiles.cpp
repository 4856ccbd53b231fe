#include "QolnLib/services/RunTimeFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "QolnLib/services/PathMacros.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

// The build names its program file and the projects it ships, each name in
// quotes and followed by a comma (app/orvt/CMakeLists.txt and
// dist/projects/CMakeLists.txt).
#ifndef ORVANTA_PROGRAM_FILE
#define ORVANTA_PROGRAM_FILE "orvt"
#endif
#ifndef ORVANTA_SHIPPED_PROJECTS
#define ORVANTA_SHIPPED_PROJECTS
#endif

namespace fs = std::filesystem;

namespace {

// The files the process has mapped: the program and every library it loaded.
std::vector<AnsiString> LoadedFiles() {
  std::vector<AnsiString> files;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const AnsiString file(line.substr(slash));
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  return files;
}

// The names of the entries of a folder of the run-time tree that are not
// folders, in the listing's order.
std::vector<std::string> FilesIn(std::string_view folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(OsPath(RunTimePath(folder)), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_directory(kind)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

namespace runtimefiles {

AnsiString ProgramFile() { return RunTimePath(ORVANTA_PROGRAM_FILE); }

std::vector<AnsiString> ShippedProjects() {
  std::vector<AnsiString> projects;
  const char* const names[] = {ORVANTA_SHIPPED_PROJECTS nullptr};
  for (const char* const* name = names; *name; ++name) projects.push_back(JoinPath(RunTimePath(kProjects), *name));
  return projects;
}

}  // namespace runtimefiles

AnsiString RunTimePath(std::string_view name) { return JoinPath(GetAppRootFolder(), name); }

std::vector<AnsiString> ParserConfigFiles(const AnsiString& configPathIn) {
  using namespace runtimefiles;
  const AnsiString configPath = configPathIn.IsEmpty() ? RunTimePath(kParserConfig) : configPathIn;
  return {configPath, ChangeFileExt(configPath, "") + "_user.txt", ChangeFileExt(configPath, ".set"),
          RunTimePath(kCountryDatabase), RunTimePath(kCountryDatabaseV6)};
}

std::vector<ProgramOwnFile> ProgramOwnFiles() {
  using namespace runtimefiles;
  std::vector<ProgramOwnFile> files;
  const auto add = [&files](const AnsiString& path, bool written) { files.push_back({path, written}); };
  for (const AnsiString& file : LoadedFiles()) add(file, false);
  add(ProgramFile(), false);
  // Every text file of the language folder is read: a language, the active
  // name, or a language's untranslated texts. Each language's untranslated
  // file is written, there or not yet.
  const AnsiString languages = RunTimePath(kLanguages);
  add(JoinPath(languages, kActiveLanguage), true);
  for (const std::string& name : FilesIn(kLanguages)) {
    if (!name.ends_with(kLanguageExt)) continue;
    add(JoinPath(languages, name), false);
    const std::string base = name.substr(0, name.size() - kLanguageExt.size());
    if (!base.ends_with(kUntranslated))
      add(JoinPath(languages, AnsiString(base + std::string(kUntranslated) + std::string(kLanguageExt))), true);
  }
  for (const std::string& name : FilesIn(kHelp)) add(JoinPath(RunTimePath(kHelp), name), false);
  for (const AnsiString& file : ParserConfigFiles(AnsiString())) add(file, false);
  for (const AnsiString& project : ShippedProjects()) add(project, false);
  for (const std::string_view name : {kEasyModeSettings, kEasyModeFilter})
    add(JoinPath(RunTimePath(kProjects), name), true);
  for (const std::string_view name : {kSettings, kTailStore, kOutputMemory}) add(RunTimePath(name), true);
  return files;
}

bool InLanguageFolder(const AnsiString& file) {
  const std::string name = ExtractFileName(file).str();
  if (!name.ends_with(runtimefiles::kLanguageExt)) return false;
  // Compared where the names lead, so a folder not made yet counts too.
  std::error_code ea, eb;
  const fs::path folder = fs::weakly_canonical(OsPath(ExtractFileDir(file)), ea);
  const fs::path languages = fs::weakly_canonical(OsPath(RunTimePath(runtimefiles::kLanguages)), eb);
  return !ea && !eb && folder == languages;
}
