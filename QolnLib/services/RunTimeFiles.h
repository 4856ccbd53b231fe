// The files of the run-time tree (%APP_ROOT%) that the program ships there,
// loads from it or writes into it, named in this one place: the code that
// reads or writes each of them takes its name from here, and so does the
// check that keeps a filtered output off every one of them. A data file added
// later is named here once and is guarded with no second edit.
#pragma once

#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace runtimefiles {

// The program file the build lays out ("orvt").
AnsiString ProgramFile();
// What the program writes beside itself: its settings, what the readers
// remember of settled logs, and what the runs remember of their outputs.
inline constexpr std::string_view kSettings = "settings.t";
inline constexpr std::string_view kTailStore = "logtails.dat";
inline constexpr std::string_view kOutputMemory = "outputs.dat";

// The language folder: one "<name>.txt" per language, "active.txt" naming
// the active one, and per language "<name>_untranslated.txt" with the texts
// met without translation.
inline constexpr std::string_view kLanguages = "Languages";
inline constexpr std::string_view kLanguageExt = ".txt";
inline constexpr std::string_view kActiveLanguage = "active.txt";
inline constexpr std::string_view kUntranslated = "_untranslated";

// The installed parser configuration and the country databases.
inline constexpr std::string_view kParserConfig = "data/parser/config.txt";
inline constexpr std::string_view kCountryDatabase = "data/geoip.dat";
inline constexpr std::string_view kCountryDatabaseV6 = "data/geoipv6.dat";

// The projects folder, with the easy mode's two files and the projects the
// build ships there.
inline constexpr std::string_view kProjects = "projects";
inline constexpr std::string_view kEasyModeSettings = "emode.cfg";
inline constexpr std::string_view kEasyModeFilter = "emode.filt";
std::vector<AnsiString> ShippedProjects();

// The report templates, one folder each.
inline constexpr std::string_view kTemplates = "templates";
// The user's guide.
inline constexpr std::string_view kHelp = "help";

}  // namespace runtimefiles

// The name below the program folder (GetAppRootFolder), "/" between names.
AnsiString RunTimePath(std::string_view name);

// The files LoadParserConfig reads for configPath (empty: the installed
// configuration): the plain configuration, the user's ("_user.txt" in place
// of its extension), the packed archive (".set"), and the two country
// databases.
std::vector<AnsiString> ParserConfigFiles(const AnsiString& configPath);

// One file of the program's own, and whether the program writes it (else it
// ships it or loads it).
struct ProgramOwnFile {
  AnsiString path;
  bool written = false;
};

// Every file of the program's own as things stand: the running program and
// the libraries it has loaded, the program file of the run-time tree, every
// text file of the language folder and the untranslated file of each
// language, every file of the help folder, the installed parser
// configuration and the country databases, the shipped projects, the easy
// mode's files, the settings and both memories. Files only: the user's own
// files beside them (logs, saved projects) are none of them. The report
// templates are folders, walked by the code that renders them.
std::vector<ProgramOwnFile> ProgramOwnFiles();

// Whether the file would be read as a language were it there: a text file
// of the language folder, however either is spelt.
bool InLanguageFolder(const AnsiString& file);
