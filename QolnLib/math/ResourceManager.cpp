/*
 * Reads a project script, takes its settings from the variables the script leaves behind, and
 * loads the libraries and sheets they name. LoadProject starts with UnloadProject, so nothing of
 * an earlier project survives, even when the new file cannot be read. Loaded sheets fill the
 * sheets array from the front, with sheetCount as the next free place, and CalcSheet later runs
 * one of them in this engine.
 */
#include "QolnLib/math/ResourceManager.h"

#include <cstring>

#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Paths.h"

ResourceManager::ResourceManager() {
  DecimalSeparator = '.';
  // Function objects called from a formula receive this pointer in their Calc.
  callingEngine = this;
}

ResourceManager::~ResourceManager() { UnloadProject(); }

void ResourceManager::SetProjectText(const char* text, size_t length) {
  projectText = std::make_unique<char[]>(length + 1);
  std::memcpy(projectText.get(), text, length);
  projectText[length] = '\0';
}

int ResourceManager::LoadProject(const AnsiString& path) {
  UnloadProject();
  TMEM bytes;
  if (!bytes.LoadFrom(path, true)) {
    // No project was read, and nothing of one is left to show.
    SetProjectText("", 0);
    return 0;
  }
  SetProjectText(bytes.data, size_t(bytes.size - 1));

  // The project script runs in an engine of its own, so its variables and functions never enter
  // this engine's tables.
  MATHENGINE reader;
  reader.ParseSource(AnsiString(projectText.get()), false);
  const auto textOf = [&reader](const AnsiString& variable) {
    AnsiString text;
    reader.GetTextValueByName(variable.c_str(), text);
    return text;
  };
  remark = textOf("remark");
  version = textOf("ver");
  author = textOf("author");
  projectName = textOf("name");
  face = GetStringText(textOf("face"));
  // Set only after the script has run: if it throws, projectPath stays empty although projectText
  // is already filled.
  projectPath = path;

  const AnsiString folder = ExtractFileDir(ExpandFileName(path));
  const auto failed = [&path](const AnsiString& file) {
    StopMessage("Ошибка загрузки библиотеки : " + file + " для модуля " + path, "Стоп");
  };
  // Every number is tried, so gaps in the numbering do no harm.
  for (int n = 0; n < kMaxLibraries; ++n) {
    const AnsiString file = GetStringText(textOf("dll_lib_" + AnsiString(n)));
    if (!file.IsEmpty() && !LoadDllLibraryFrom(file, folder)) failed(file);
  }
  for (int n = 0; n < kMaxSheets; ++n) {
    const AnsiString file = GetStringText(textOf("math_lib_" + AnsiString(n)));
    // Sheets are packed as they load: with only math_lib_0 and math_lib_7 given, they land in
    // sheets 0 and 1.
    if (!file.IsEmpty() && LoadSheet(file) != 1) failed(file);
  }
  return 1;
}

void ResourceManager::UnloadProject() {
  UnloadDlls();
  UnloadSheets();
  projectPath = projectName = remark = version = author = face = AnsiString();
  projectText.reset();
}

int ResourceManager::LoadSheet(const AnsiString& fileName) {
  if (sheetCount >= kMaxSheets) return 0;
  const int loaded = sheets[size_t(sheetCount)].LoadSheet(fileName);
  // After a failure the count stays, and the next load reuses the same sheet.
  if (loaded == 1) ++sheetCount;
  return loaded;
}

void ResourceManager::UnloadSheets() {
  for (int32_t i = 0; i < sheetCount; ++i) sheets[size_t(i)].Clear();
  sheetCount = 0;
}

char* ResourceManager::GetSheetByName(const AnsiString& name) {
  for (OneSheet& sheet : sheets)
    if (sheet.name == name) return sheet.GetSrc();
  return nullptr;
}

const char* ResourceManager::GetSheetByNum(int number) const {
  return number >= 0 && number < kMaxSheets ? sheets[size_t(number)].GetSrc() : nullptr;
}

void ResourceManager::CalcSheet(const AnsiString& name) {
  const char* text = GetSheetByName(name);
  if (!text) return;
  // The script is copied first, so it stays valid even if the sheet's text is replaced or freed
  // while it runs.
  const AnsiString script(text);
  variables.FreeAll();
  if (functions.table) functions.table->FreeAll();
  ParseSource(script, false);
}

char* ResourceManager::GetPrjInitials() { return projectText.get(); }
