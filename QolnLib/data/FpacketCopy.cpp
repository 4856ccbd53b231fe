// FPACK: passing catalogue entries on, listing names, copying objects into
// other packages, and copying the package file itself.
#include <filesystem>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/FpacketTexts.h"
#include "QolnLib/services/Wildcard.h"
#include "platform/rtl/FileSystem.h"

namespace {

bool SameFile(const AnsiString& a, const AnsiString& b) {
  std::error_code ec;
  return !a.IsEmpty() && !b.IsEmpty() && std::filesystem::equivalent(a.str(), b.str(), ec) && !ec;
}

}  // namespace

// ---- listing ----

bool FPACK::FillCatalog(TFPCataloger* cataloger, const char* mask, int type) {
  if (!cataloger || currentPocket == kNoPocket) return false;
  const std::string pattern = mask ? mask : "";
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if ((type != -1 && d.valueType != type) || !PocketMatches(d.pocket)) continue;
    if (!IsMaskEqual(std::string(d.Name()).c_str(), pattern.c_str())) continue;
    cataloger->Add(&d);
    any = true;
  }
  return any;
}

void FPACK::CreateListOfObjects(const AnsiString& mask, FOBJLIST<zvar>& list) {
  const std::string_view pattern = CNameOf(mask);
  for (int i = 0; i < Count(); ++i) {
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(i)];
    if (d.pocket != currentPocket || d.IsDeleted()) continue;
    const bool fits = pattern.empty() ? d.Name().empty() : MatchWildcard(pattern, d.Name());
    if (fits) list.AddCopy(zvar(d.Name()));
  }
}

// ---- copying objects ----

bool FPACK::CopyObjectTo(FPACK& destination, const AnsiString& objectName, bool keepPocket) {
  if (currentPocket == kNoPocket || currentPocket == kAllPockets) return false;
  const int index = FindObject(CNameOf(objectName));
  if (index < 0 || catalog[size_t(index)].IsDeleted()) return false;
  const ONEOBJECTDESCRIPTOR source = catalog[size_t(index)];
  TMEM body;
  if (!LoadBody(index, body)) {
    Report(FpackText::kCopyMemory);
    return false;
  }

  const int32_t savedPocket = destination.currentPocket;
  if (keepPocket && currentPocket != 0) {
    if (const FOBJECT* pocket = pockets.FindObject(AnsiString(), currentPocket))
      destination.SetPocket(pocket->name.c_str(), pocket->number, true, true);
  }
  const std::string method(source.PackerName());
  bool ok = destination.UpdateObject(objectName, body.data, body.size, source.valueType, method.c_str());
  if (ok) {
    // The copy is described by the destination's own storage fields; only
    // what the owner keeps with the object comes along.
    if (ONEOBJECTDESCRIPTOR* copy = destination.GetObjectRecByNum(-2)) {
      copy->readOnly = source.readOnly;
      copy->attribute = source.attribute;
      copy->address = source.address;
      copy->declaredSize = source.declaredSize;
      destination.MarkCatalogChanged();
      ok = destination.CommitCatalog();
    }
  }
  destination.currentPocket = savedPocket;
  if (!ok) Report(FpackText::kCopyCancelled);
  return ok;
}

bool FPACK::CopyObjectsTo(FPACK& destination, const zvar& names) {
  FOBJLIST<zvar> list;
  if (names.IsEmpty())
    CreateListOfObjects("*", list);
  else
    names.SplitByCharQuoted(list, ',');
  for (auto* n = list.first; n; n = n->next) {
    if (!n->item) continue;
    const AnsiString objectName = n->item->AsAnsiString();
    const int index = GetNumObjectByName(objectName);
    if (index < 0 || catalog[size_t(index)].IsDeleted() || CNameOf(objectName) == kPocketsInfoName) continue;
    if (!CopyObjectTo(destination, objectName, false)) return false;
  }
  return true;
}

bool FPACK::operator&=(FPACK& other) {
  if (&other == this) return true;
  const int32_t savedPocket = other.currentPocket;
  bool ok = true;
  for (int i = 0; i < other.Count(); ++i) {
    const ONEOBJECTDESCRIPTOR d = other.catalog[size_t(i)];
    // The pocket list here is kept up to date as pockets are taken over;
    // the other's list would replace it.
    if (d.IsDeleted() || (d.pocket == 0 && d.Name() == kPocketsInfoName)) continue;
    other.currentPocket = d.pocket;
    if (!other.CopyObjectTo(*this, AnsiString(d.Name()), true)) ok = false;
  }
  other.currentPocket = savedPocket;
  return ok;
}

// ---- copying the file ----

bool FPACK::CopyFileTo(const AnsiString& path, bool ownFile, const char* assignText, const char* ownText,
                       const char* copyText) {
  if (!activeFile) return false;
  // The copy holds what the package holds now.
  CommitCatalog();
  activeFile->Flush();
  const AnsiString ownPath = IsInMemory() ? AnsiString() : (ownFile ? name : diskFile.fileName);
  // Written onto itself the file would be emptied first; it is there already.
  if (SameFile(path, ownPath)) return true;

  dFile own;
  xFile* from = activeFile;
  if (ownFile && !IsInMemory()) {
    if (!FileExists(name) || own.Assign(name) != 0) {
      Report(ownText);
      return false;
    }
    from = &own;
  }
  dFile copy;
  // An existing longer file is cut: nothing of it may stay behind the package.
  if (copy.Create(path, 0) != 0) {
    Report(assignText);
    return false;
  }
  bool ok = from->Seek(0, 0) == 0 && from->CopyTo(copy, UINT64_MAX) == 0;
  ok = copy.Flush() == 0 && ok;
  ok = copy.Close() == 0 && ok;
  if (!ok) Report(copyText);
  return ok;
}

bool FPACK::SaveToDisk(const AnsiString& path) {
  return CopyFileTo(path, false, FpackText::kSaveAssign, FpackText::kSaveAssign, FpackText::kSaveCopy);
}

bool FPACK::CreateCopy(const AnsiString& path) {
  return CopyFileTo(path, true, FpackText::kCopyAssign, FpackText::kCopyOwn, FpackText::kCopyCopy);
}

bool FPACK::SaveAs(const AnsiString& path) {
  if (!CreateCopy(path)) return false;
  SetName(path);
  // From now on every change goes to the copy; a package held in memory
  // moves onto it too.
  if (IsInMemory()) UseMemoryFile(false);
  if (diskFile.Assign(path) != 0) {
    damaged_ = true;
    lastError = 6;
    return false;
  }
  return true;
}
