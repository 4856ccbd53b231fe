// The math engine that callers create: the script interpreter with a project
// around it. A project file is a script that names up to 100 plug-in
// libraries of functions (dll_lib_0 .. dll_lib_99) and up to 100 math sheets
// (math_lib_0 .. math_lib_99), with a name, remark, version, author and face.
//
// A plug-in library is a shared object that exports, as extern "C":
//   int32_t DLLLibGetNumFunctionsContains();          how many functions it offers
//   SMathFunction* DLLLibAllocateAndGetFuncByNum(int32_t index);   a new one, 0 .. count - 1
// The objects are of classes derived from SMathFunction, made with new; they
// are registered by name in the process-wide GlobalFunctionLibrary, where
// every engine finds them, and belong to the library from then on. A program
// that loads plug-ins exports its own symbols (ENABLE_EXPORTS), so that a
// plug-in's classes derive from this SMathFunction and no copy of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "QolnLib/math/MATHENGINE.h"
#include "QolnLib/math/OneSheet.h"
#include "platform/rtl/Modules.h"

// The entry points of a plug-in library.
using DLLLibGetNumFunctionsContainsProc = int32_t (*)();
using DLLLibAllocateAndGetFuncByNumProc = SMathFunction* (*)(int32_t index);

class ResourceManager : public MATHENGINE {
public:
  static constexpr int32_t kMaxLibraries = 100;
  static constexpr int32_t kMaxSheets = 100;

  // A library loaded by this manager: its handle and the tag its functions
  // carry while they are registered.
  struct LoadedLibrary {
    HMODULE handle = nullptr;
    uint64_t tag = 0;
  };

  std::array<LoadedLibrary, kMaxLibraries> libraries{};
  int32_t libraryCount = 0;
  int32_t sheetCount = 0;
  std::unique_ptr<char[]> projectText;  // the project file as read; null without a project
  std::array<OneSheet, kMaxSheets> sheets;
  AnsiString projectPath;
  AnsiString projectName;
  AnsiString remark;
  AnsiString version;
  AnsiString author;
  AnsiString face;

  // Function objects called by this engine's formulas get it as their engine.
  ResourceManager();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Unloads the current project, then runs the file in a separate engine and
  // loads the libraries and sheets it names; one that fails gets an error box
  // and the load goes on. 1 when the file was read; 0 for a missing or empty
  // file, which is then not created. An exception of the project's script
  // reaches the caller.
  int LoadProject(const AnsiString& path);
  // Libraries and sheets unloaded, the texts emptied, the project text gone.
  void UnloadProject();
  // Loads a plug-in library and registers its functions, each replacing a
  // function of its name. A name with a folder is taken as written; a bare or
  // relative one is looked for in the project file's folder, then in the
  // program's folder, never in the current folder or the system's library
  // path; a name ending ".dll" is looked for as ".so" first. False when it
  // cannot be loaded, lacks an entry point, or 100 libraries are loaded.
  bool LoadDllLibrary(const AnsiString& fileName);
  // Every library this manager loaded: the functions it registered that are
  // still registered are deleted before it is closed; a library whose
  // function is running just now stays open. Never throws.
  void UnloadDlls() noexcept;
  // The sheet file into the next free sheet; 1 when loaded, else 0 (also when
  // 100 sheets are loaded).
  int LoadSheet(const AnsiString& fileName);
  // The loaded sheets lose their texts and keep their names.
  void UnloadSheets();
  // The text of the first sheet loaded from exactly that name; null when none
  // is, or it holds no text.
  char* GetSheetByName(const AnsiString& name);
  // Null for a sheet without text or a number outside 0 .. 99.
  const char* GetSheetByNum(int number) const;
  // Runs the named sheet on an empty engine: its own variables and functions
  // are deleted first. A name without text does nothing.
  void CalcSheet(const AnsiString& name);
  // The project file as read: null without a project, empty after a file
  // that could not be read.
  char* GetPrjInitials();

private:
  bool LoadDllLibraryFrom(const AnsiString& fileName, const AnsiString& projectFolder);
  void SetProjectText(const char* text, size_t length);
};
