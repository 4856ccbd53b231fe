// Plug-in libraries: loading them, registering their functions in the
// process-wide library, and taking exactly those functions out again before a
// library is closed, since their code goes with it.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/services/PathMacros.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCase.h"

namespace {

// The plug-in objects registered in GlobalFunctionLibrary, each with the tag
// of the load that made it. The library tells it of every object it destroys,
// whoever deletes it, so what it holds is always alive and registered, and
// two loads of one file, by two managers, never take each other's functions.
class PluginObjects final : public MathObjectReleaseObserver {
public:
  PluginObjects() { Attach(); }
  PluginObjects(const PluginObjects&) = delete;
  PluginObjects& operator=(const PluginObjects&) = delete;

  void Releasing(SMathObject* object) override { tags_.erase(object); }

  uint64_t NewTag() { return ++lastTag_; }

  // Registers object for the load tag, replacing a function of its name.
  void Register(std::unique_ptr<SMathFunction> object, uint64_t tag) {
    Attach();
    SMathFunction* raw = object.get();
    if (GlobalFunctionLibrary.Register(std::move(object)) >= 0) tags_[raw] = tag;
  }

  // Deletes every registered object of the load tag; false when one of them
  // is in use by an evaluation and goes only when that lets it go.
  bool DeleteTagged(uint64_t tag) {
    MathObjectContainer* table = GlobalFunctionLibrary.table.get();
    if (!table || tags_.empty()) return true;
    bool allGone = true;
    for (int32_t i = 0; i < table->capacity; ++i) {
      const auto it = tags_.find(table->slots[i]);
      if (it == tags_.end() || it->second != tag) continue;
      if (MathObjectHold::IsHeld(table->slots[i])) allGone = false;
      table->DeleteAt(i);
    }
    return allGone;
  }

private:
  void Attach() {
    if (GlobalFunctionLibrary.table) GlobalFunctionLibrary.table->releaseObserver = this;
  }

  std::unordered_map<const SMathObject*, uint64_t> tags_;
  uint64_t lastTag_ = 0;
};

// Never destroyed: the process-wide library tells it of its objects up to
// the very end, and a manager may be destroyed as late as that.
PluginObjects& Plugins() {
  static PluginObjects* const plugins = new PluginObjects;
  return *plugins;
}

bool EndsWithDll(const AnsiString& name) {
  const std::string_view n = name.view();
  return n.size() >= 4 && FoldedEquals(n.substr(n.size() - 4), ".dll");
}

// The files a library name may stand for, in the order they are tried.
std::vector<std::string> LibraryCandidates(const AnsiString& fileName, const AnsiString& projectFolder) {
  std::vector<AnsiString> names;
  if (EndsWithDll(fileName)) names.push_back(ChangeFileExt(fileName, ".so"));
  names.push_back(fileName);
  std::vector<std::string> out;
  if (IsAbsolutePath(fileName.view())) {
    for (const AnsiString& n : names) out.push_back(NormalizeSeparators(n.view()));
    return out;
  }
  // Never the current folder nor the loader's search path: a project names
  // code to run, and only its own folder and the program's are trusted.
  std::vector<AnsiString> folders;
  if (!projectFolder.IsEmpty()) folders.push_back(projectFolder);
  folders.push_back(GetAppRootFolder());
  for (const AnsiString& folder : folders)
    for (const AnsiString& n : names) out.push_back(NormalizeSeparators(JoinPath(folder, n).view()));
  return out;
}

}  // namespace

bool ResourceManager::LoadDllLibrary(const AnsiString& fileName) {
  const AnsiString folder = projectPath.IsEmpty() ? AnsiString() : ExtractFileDir(ExpandFileName(projectPath));
  return LoadDllLibraryFrom(fileName, folder);
}

bool ResourceManager::LoadDllLibraryFrom(const AnsiString& fileName, const AnsiString& projectFolder) {
  if (libraryCount >= kMaxLibraries || fileName.IsEmpty()) return false;
  HMODULE handle = nullptr;
  for (const std::string& candidate : LibraryCandidates(fileName, projectFolder)) {
    if (!FileExists(AnsiString(candidate))) continue;
    handle = LoadLibraryA(candidate.c_str());
    if (handle) break;
  }
  if (!handle) return false;
  const auto count = reinterpret_cast<DLLLibGetNumFunctionsContainsProc>(
      GetProcAddress(handle, "DLLLibGetNumFunctionsContains"));
  const auto allocate = reinterpret_cast<DLLLibAllocateAndGetFuncByNumProc>(
      GetProcAddress(handle, "DLLLibAllocateAndGetFuncByNum"));
  if (!count || !allocate) {
    FreeLibrary(handle);
    return false;
  }
  const uint64_t tag = Plugins().NewTag();
  try {
    // The count is asked again before every step, as the library expects.
    for (int32_t i = 0; i < count(); ++i) {
      std::unique_ptr<SMathFunction> function(allocate(i));
      if (!function) continue;
      // The name's hash is ours to keep right: lookups compare it first.
      function->SetName(function->name);
      Plugins().Register(std::move(function), tag);
    }
  } catch (...) {
    Plugins().DeleteTagged(tag);
    FreeLibrary(handle);
    throw;
  }
  libraries[size_t(libraryCount++)] = {handle, tag};
  return true;
}

void ResourceManager::UnloadDlls() noexcept {
  for (int32_t i = 0; i < libraryCount; ++i) {
    LoadedLibrary& library = libraries[size_t(i)];
    // A function of the library still running (one that unloads from inside
    // a call) needs its code: the library then stays loaded for good.
    if (Plugins().DeleteTagged(library.tag)) FreeLibrary(library.handle);
    library = {};
  }
  libraryCount = 0;
}
