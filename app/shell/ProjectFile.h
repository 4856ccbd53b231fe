// The project file (".prj") and the two easy-mode files: the texts the
// analysis module's four objects are stored as, and their safe reading and
// writing. The main window's project commands are built on these.
//
// A project is the source list "LS ... logSrc", the target list
// "RT ... repTrg", the filter "FILTER ... filter" and the site settings
// "CFG ... cfg", each followed by a line holding ";" alone.
#pragma once

#include "QolnLib/services/StructTXTFile.h"
#include "app/analysis/vAModule.h"
#include "platform/rtl/AnsiString.h"

class vCustomSiteSettings;
class vLogFilter;

// The whole project file text.
AnsiString GetProjectText(vAModule* module);
// The filter object: also the body of a filter set and of "projects/emode.filt".
AnsiString GetFilterText(vLogFilter* filter);
// The site-settings object: also the body of "projects/emode.cfg".
AnsiString GetSiteSettingsText(vCustomSiteSettings* settings);

// Reads a file whole; falls back to its ".bak" when the file itself is missing
// (a save cut off between its renames). False when neither can be read;
// errorCode, when given, then holds the errno value (ENOENT: neither exists).
bool ReadSavedText(const AnsiString& fileName, AnsiString& text, int* errorCode = nullptr);

// Applies a project text to the module: each of the four objects found by
// name replaces its part, an absent one leaves its part as it was. A text the
// reader cannot take in whole, one holding an encoded value that no writer
// could have made (cut short, or with a foreign character), or a non-empty
// text without any of the four objects, changes nothing: the result is false
// and message says why.
bool ApplyProjectText(vAModule& module, const AnsiString& text, AnsiString& message);
// What the refusal of a file says of its damaged value: "the value of " the
// key " is damaged".
AnsiString DamagedValueText(const AnsiString& key);
// The line that refuses another file holding such a value (a list file, a
// filter set): the refusal, translated, the damaged key in brackets, ": " and
// the file, as a project's refusal reads.
AnsiString DamagedFileLine(const char* refusal, const AnsiString& key, const AnsiString& fileName);
inline constexpr const char* kListFileRefusal = "The list file is damaged, nothing was loaded";
inline constexpr const char* kFilterSetRefusal = "The filter set is damaged, nothing was loaded";

// What the refusal of a named list file or filter set says, by why the file
// gave nothing to load: in place of the defaults, which would run what no
// one chose.
struct UnusableFileTexts {
  const char* damaged;
  const char* unreadable;
  const char* empty;
  const char* cut;
  const char* holdsNone;
  const char* noValidText;
};
inline constexpr const char* kListFileUnreadable = "The list file cannot be read, nothing was loaded";
inline constexpr const char* kListFileEmpty = "The list file is empty, nothing was loaded";
inline constexpr const char* kListFileCut = "The list file is cut or damaged, nothing was loaded";
inline constexpr UnusableFileTexts kSourceListTexts{kListFileRefusal, kListFileUnreadable, kListFileEmpty, kListFileCut,
                                                    "The list file holds no source, nothing was loaded", nullptr};
inline constexpr UnusableFileTexts kTargetListTexts{kListFileRefusal, kListFileUnreadable, kListFileEmpty, kListFileCut,
                                                    "The list file holds no target, nothing was loaded", nullptr};
inline constexpr UnusableFileTexts kFilterSetTexts{
    kFilterSetRefusal,
    "The filter set cannot be read, nothing was loaded",
    "The filter set is empty, nothing was loaded",
    "The filter set is cut or damaged, nothing was loaded",
    "The filter set holds no filter, nothing was loaded",
    "The filter set holds no include or exclude text that a filter kind can use, nothing was loaded"};
// The line that refuses a list file or filter set its loader did not take:
// the text for why, what the loader said of it in brackets (the damaged
// key, the system's reason it cannot be read, where the text breaks off),
// ": " and the file.
AnsiString UnusableFileLine(const UnusableFileTexts& texts, const vLoadRefusal& refusal, const AnsiString& fileName);

// Opens a project file. A missing file loads nothing but still becomes the
// project's file name (a new project that will be saved there). A damaged,
// foreign, empty or unreadable file changes nothing, not even the file name,
// so that a later save cannot write over it and a run never goes on with the
// defaults; the result is then false with the reason and the file in message.
bool LoadProjectFile(vAModule& module, const AnsiString& fileName, AnsiString& message);

// Writes the project text safely; readable by the user alone when a source or
// target stores a password. The module's file name becomes fileName.
bool SaveProjectFile(vAModule& module, const AnsiString& fileName);

// The easy-mode files in folder: "emode.filt" (the filter) and "emode.cfg"
// (the site settings), both saved safely so that a failed write keeps the
// previous settings.
bool SaveEasyModeFiles(vAModule& module, const AnsiString& folder);
// Reads the site settings from a file holding an object named "cfg"; false,
// and the settings unchanged, when there is no such file or object, or the
// object holds a damaged value.
bool LoadSiteSettingsFile(vCustomSiteSettings& settings, const AnsiString& fileName);
