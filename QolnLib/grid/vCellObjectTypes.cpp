// The registry of cell-object kinds: a stored object names its class, and a
// copy of that class's prototype is what the sheet loads it into.
#include <memory>

#include "QolnLib/grid/vCellButtonObject.h"
#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellImgDrawerObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/grid/vCellObject.h"
#include "QolnLib/grid/vCellSheetSelectObject.h"

FOBJLIST<vCellObject> vCellObjectTypesArray;

namespace {

void Register(std::unique_ptr<vCellObject> prototype) {
  prototype->name = prototype->TypeName.AsAnsiString();
  FOBJLIST<vCellObject>& list = vCellObjectTypesArray;
  int index = 0;
  for (FLISTOBJECT<vCellObject>* n = list.first; n; n = n->next, ++index) {
    if (n->item && n->item->name == prototype->name) {
      list.Delete(index);
      break;
    }
  }
  list.Add(prototype.release());
}

}  // namespace

void RegisterVCellStandardObjects() {
  Register(std::make_unique<vCellObject>());
  Register(std::make_unique<vCellButtonObject>());
  Register(std::make_unique<vCellSheetSelectObject>());
  Register(std::make_unique<vCellNumeratorObject>());
  Register(std::make_unique<vCellImgDrawerObject>());
  Register(std::make_unique<vCellCrArrayObject>());
}

vCellObject* CreateVCellObjectByType(const AnsiString& type) {
  for (FLISTOBJECT<vCellObject>* n = vCellObjectTypesArray.first; n; n = n->next)
    if (n->item && n->item->TypeName.AsAnsiString() == type) return n->item->GetObjectA();
  return nullptr;
}

FOBJLIST<vCellObject>* GetVCellObjectTypesArray() { return &vCellObjectTypesArray; }

namespace {

// How many starts the registry has seen without their ends.
int registryStarts = 0;

// The program's start and end for the registry, made and destroyed with the
// program's static objects; declared after the list, so it ends before it.
struct RegistryLifetime {
  RegistryLifetime() { InitVCellObjectTypesArray(); }
  ~RegistryLifetime() { FreeVCellObjectTypesArray(); }
} registryLifetime;

}  // namespace

void InitVCellObjectTypesArray() {
  if (registryStarts++ > 0) return;
  vCellObjectTypesArray.DeleteAll();
}

void FreeVCellObjectTypesArray() {
  if (registryStarts == 0 || --registryStarts > 0) return;
  vCellObjectTypesArray.DeleteAll();
  vCellObjectTypesArray.name = AnsiString();
}
