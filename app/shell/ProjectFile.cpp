/*
 * Turns the analysis module's four objects into one text and back, and moves that text to and from
 * disk. Saving joins the text of the sources, targets, filter and site settings and hands it to
 * SaveFileSafely. Loading goes in a fixed order: read the bytes, parse them, find the objects by
 * name, check those found for damaged values, then load them, so a refusal leaves the module
 * untouched. The messages for refused files are put together here too, from a translated text, a
 * reason and the file name.
 */
#include "app/shell/ProjectFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/vLogFilter.h"
#include "app/transfer/vRepTargeter.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace {

// With no globalChanFilt the text comes back as it was given, so a message can be built either
// way.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// Every object of the file ends its line, whether or not its own text does.
AnsiString EndedLine(AnsiString text) {
  // AnsiString counts from 1, so text[Length()] is the last character. An empty text has none and
  // stays empty, without a line feed.
  if (!text.IsEmpty() && text[text.Length()] != '\n') text += '\n';
  return text;
}

}  // namespace

AnsiString GetFilterText(vLogFilter* filter) { return filter ? GetFilterAsText(*filter) : AnsiString(); }

AnsiString GetSiteSettingsText(vCustomSiteSettings* settings) {
  return settings ? EndedLine(settings->GetCfgText()) : AnsiString();
}

AnsiString GetProjectText(vAModule* module) {
  if (!module) return AnsiString();
  AnsiString text = EndedLine(module->logSourcer.GetAsText());
  // Because EndedLine closed the object's text, the ";" stands alone on its line: "X" becomes "X",
  // line feed, ";", line feed. An empty object text leaves just the ";" line.
  text += ";\n";
  text += EndedLine(module->repTargeter.GetAsText());
  text += ";\n";
  // GetFilterText hands the text over as it is, so the line is ended here; GetSiteSettingsText
  // below does that itself.
  text += EndedLine(GetFilterText(&module->filter));
  text += ";\n";
  text += GetSiteSettingsText(&module->siteSettings);
  text += ";\n";
  return text;
}

bool ReadSavedText(const AnsiString& fileName, AnsiString& text, int* errorCode) {
  // Cleared first, so a failed read leaves an empty text and not what the caller had in it before.
  text = AnsiString();
  std::string bytes;
  // An empty name skips SafeFileToRead and goes to ReadFileBytes as it is.
  if (!ReadFileBytes(fileName.IsEmpty() ? fileName : SafeFileToRead(fileName), bytes, errorCode)) return false;
  text = AnsiString(std::move(bytes));
  return true;
}

AnsiString DamagedValueText(const AnsiString& key) { return Tr("the value of ") + key + Tr(" is damaged"); }

// With untranslated texts, refusal "R", key "K" and file "F" give "R (the value of K is damaged):
// F".
AnsiString DamagedFileLine(const char* refusal, const AnsiString& key, const AnsiString& fileName) {
  return Tr(refusal) + " (" + DamagedValueText(key) + "): " + fileName;
}

AnsiString UnusableFileLine(const UnusableFileTexts& texts, const vLoadRefusal& refusal, const AnsiString& fileName) {
  // The fault decides which field of refusal counts: detail is the key for damaged and the
  // bracketed text for cut, error is the errno value for unreadable. The other faults use neither.
  switch (refusal.fault) {
    case vLoadFault::damaged:
      return DamagedFileLine(texts.damaged, refusal.detail, fileName);
    case vLoadFault::unreadable:
      return Tr(texts.unreadable) + " (" + AnsiString(std::strerror(refusal.error)) + "): " + fileName;
    case vLoadFault::empty:
      return Tr(texts.empty) + ": " + fileName;
    case vLoadFault::cut:
      return Tr(texts.cut) + " (" + refusal.detail + "): " + fileName;
    case vLoadFault::noValidText:
      // The source and target list texts leave noValidText null, so for them this case ends in the
      // holdsNone line after the switch.
      if (texts.noValidText) return Tr(texts.noValidText) + ": " + fileName;
      break;
    case vLoadFault::none:
    case vLoadFault::holdsNone:
      break;
  }
  return Tr(texts.holdsNone) + ": " + fileName;
}

// Runs in three steps on one parsed tree: find the four objects, check those found, load them. The
// module is not changed before the third step.
bool ApplyProjectText(vAModule& module, const AnsiString& text, AnsiString& message) {
  message = AnsiString();
  StructTXTReader root;
  // Older projects joined the target list's two keys into one statement.
  if (root.ParseText(SeparateTargetListKeys(text), true, false, true) != kStructTXTOk) {
    message = Tr("The project file is damaged, nothing was loaded") + " (" + root.ErrorText() + ")";
    return false;
  }
  StructTXTReader* sources = root.FindObjectStruct(module.logSourcer.name);
  StructTXTReader* targets = root.FindObjectStruct(module.repTargeter.name);
  StructTXTReader* filter = root.FindObjectStruct(module.filter.name);
  StructTXTReader* cfg = root.FindObjectStruct(module.siteSettings.name);
  // One object is enough to go on. With none, the message tells two cases apart: a blank text, or
  // a root without children and holder entries, is called empty; other content is called not a
  // project.
  if (!sources && !targets && !filter && !cfg) {
    // An empty project would run the program's defaults: the examples'
    // logs, delivered into the shared reports folder.
    message = IsBlankText(text.view()) || (root.children.count == 0 && root.holder.count == 0)
                  ? Tr("The project file is empty, nothing was loaded")
                  : Tr("The file is not a project, nothing was loaded");
    return false;
  }
  // A folder, mask or filter text cut short would take the run where no one
  // sent it; no writer makes such a value, so the project is damaged.
  AnsiString damaged = sources ? module.logSourcer.DamagedValueKey(sources) : AnsiString();
  // The IsEmpty test keeps the first damaged key, in the order sources, targets, filter, settings,
  // and skips the checks after it, so the message names one key.
  if (damaged.IsEmpty() && targets) damaged = module.repTargeter.DamagedValueKey(targets);
  if (damaged.IsEmpty() && filter) damaged = DamagedFilterValueKey(*filter);
  if (damaged.IsEmpty() && cfg) damaged = vCustomSiteSettings::DamagedValueKey(*cfg);
  if (!damaged.IsEmpty()) {
    message = Tr("The project file is damaged, nothing was loaded") + " (" + DamagedValueText(damaged) + ")";
    return false;
  }
  // Loading waits until the objects found have passed their checks. Checking and loading them one
  // by one would leave the module half replaced when, say, the sources are good and the filter is
  // damaged.
  if (sources) module.logSourcer.LoadItems(sources);
  if (targets) module.repTargeter.LoadItems(targets);
  if (filter) LoadFilterText(module.filter, *filter);
  if (cfg) module.siteSettings.LoadCfg(cfg);
  return true;
}

bool LoadProjectFile(vAModule& module, const AnsiString& fileName, AnsiString& message) {
  message = AnsiString();
  AnsiString text;
  int error = 0;
  if (!ReadSavedText(fileName, text, &error)) {
    // Nothing there yet: a new project that will be saved under this name.
    if (fileName.IsEmpty() || error == ENOENT) {
      // The module's contents stay as they are here; just the name changes, to an empty one when
      // fileName is empty.
      module.projectFileName = fileName;
      return true;
    }
    message = Tr("The project file cannot be read, nothing was loaded") + " (" + AnsiString(std::strerror(error)) +
              "): " + fileName;
    return false;
  }
  if (!ApplyProjectText(module, text, message)) {
    // ApplyProjectText knows the text but not where it came from, so the file name is added here.
    message = message + ": " + fileName;
    return false;
  }
  module.projectFileName = fileName;
  return true;
}

bool SaveProjectFile(vAModule& module, const AnsiString& fileName) {
  module.projectFileName = fileName;
  // The four objects share one file, so a password in either list makes the whole file secret.
  const bool secret = module.logSourcer.HoldsPasswords() || module.repTargeter.HoldsPasswords();
  return SaveFileSafely(fileName, GetProjectText(&module).view(), secret);
}

bool SaveEasyModeFiles(vAModule& module, const AnsiString& folder) {
  ForceDirectories(folder);
  // Each result is kept in its own variable before they are joined. Calling both saves inside one
  // && would skip the settings whenever the filter failed.
  const bool filterSaved =
      SaveFileSafely(JoinPath(folder, runtimefiles::kEasyModeFilter), GetFilterText(&module.filter).view());
  const bool cfgSaved = SaveFileSafely(JoinPath(folder, runtimefiles::kEasyModeSettings),
                                       GetSiteSettingsText(&module.siteSettings).view());
  return filterSaved && cfgSaved;
}

bool LoadSiteSettingsFile(vCustomSiteSettings& settings, const AnsiString& fileName) {
  AnsiString text;
  // No errorCode is asked for, so a missing file and an unreadable one give the same false.
  if (!ReadSavedText(fileName, text)) return false;
  StructTXTReader root;
  root.ParseText(text, true, false, true);
  StructTXTReader* cfg = root.FindObjectStruct(settings.name);
  if (!cfg || !vCustomSiteSettings::DamagedValueKey(*cfg).IsEmpty()) return false;
  settings.LoadCfg(cfg);
  return true;
}
