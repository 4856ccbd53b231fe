/*
 * Turns a list of items into block text and back, and runs a transfer step over them. Loading goes
 * from parsed text to LoadItems, which makes each item by its type name and lets it read its own
 * fields. A named file must pass ItemsRefusal before LoadItems empties the list; the default text
 * skips that check. Saving takes the reverse path through GetItemsText. Derived lists can add own
 * keys or narrow the accepted kinds.
 */
#include "app/transfer/vCustomPropCollection.h"

#include <cstring>
#include <memory>
#include <string>

#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/common/vShellLink.h"
#include "platform/inet/CurlGlobal.h"
#include "platform/rtl/FileSystem.h"

namespace {

// Until globalChanFilt is set, the text comes back untranslated, so messages work without it.
AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

// A certificate authority file that cannot be read would otherwise show only
// as a refused certificate, once per server; said once before the items run.
void TellUnusableAuthorityFile() {
  std::string file;
  int error = 0;
  AnsiString why;
  switch (ExtraAuthorityProblem(file, error)) {
    case AuthorityFileProblem::None:
      return;
    case AuthorityFileProblem::Unreadable:
      why = AnsiString(std::strerror(error));
      break;
    case AuthorityFileProblem::Empty:
      why = Tr("the file is empty");
      break;
    case AuthorityFileProblem::NoCertificate:
      why = Tr("the file holds no certificate");
      break;
  }
  ShellMessage(AnsiString(kExtraAuthorityVariable) +
               Tr(" names a file that adds no certificate authority; only the system's are trusted: ") +
               AnsiString(file) + " (" + why + ")");
}

}  // namespace

void vCustomPropCollection::LoadItems(StructTXTReader* object) {
  // Emptied before the null check, so a null object leaves an empty list, not the old one.
  items.DeleteAll();
  if (!object) return;
  for (auto* n = object->children.first; n; n = n->next) {
    StructTXTReader* child = n->item;
    if (!child) continue;
    vOneLogSource* item = CreateSourceProperties(child->typeName, this);
    if (!item) {
      // The skipped block is kept nowhere, so a later save writes the list without it.
      ShellMessage(Tr("Unknown item type skipped: ") + child->typeName + " " + child->name);
      continue;
    }
    item->ReadSettings(child);
    // Set after ReadSettings, so the name on the block wins over one the settings may have left.
    item->name = child->name;
    items.Add(item);
  }
  ReadOwnSettings(object);
}

void vCustomPropCollection::ReadOwnSettings(StructTXTReader* object) {
  if (object) ReadStoredFields(OwnStoredFields(), *object);
}

AnsiString vCustomPropCollection::GetItemsText() {
  AnsiString text;
  for (auto* n = items.first; n; n = n->next)
    if (n->item) text += n->item->GetSettingsText();
  return text;
}

AnsiString vCustomPropCollection::GetAsText() {
  return typeTag + " {\n" + GetItemsText() + GetOwnSettingsText() + ";} " + name + ";\n";
}

AnsiString vCustomPropCollection::DamagedValueKey(StructTXTReader* object) {
  if (!object) return AnsiString();
  for (auto* n = object->children.first; n; n = n->next) {
    if (!n->item) continue;
    // A throwaway item, made only for its field table: the check needs to know which keys hold
    // encoded values. It never joins items, so the current list stays untouched.
    const std::unique_ptr<vOneLogSource> item(CreateSourceProperties(n->item->typeName, this));
    if (!item) continue;
    if (const char* key = DamagedStoredField(item->StoredFields(), *n->item)) return AnsiString(key);
  }
  return AnsiString();
}

vLoadRefusal vCustomPropCollection::ItemsRefusal(StructTXTReader& reader) {
  // Damage is looked for first, so a file with a damaged value and no fitting item is reported as
  // damaged.
  if (const AnsiString key = DamagedValueKey(&reader); !key.IsEmpty()) return {vLoadFault::damaged, 0, key};
  for (auto* n = reader.children.first; n; n = n->next)
    if (n->item && IsItsKind(n->item->typeName.view())) return {};
  return {vLoadFault::holdsNone, 0, AnsiString()};
}

bool vCustomPropCollection::LoadFromFile(const AnsiString& fileName, vLoadRefusal* refusal) {
  StructTXTReader reader;
  if (fileName.IsEmpty()) {
    reader.ParseText(defaultText, true, false, true);
  } else {
    vLoadRefusal why;
    // When reading fails, why keeps the reader's reason; only a parsed file has it replaced by the
    // verdict on its items.
    if (ReadStructFile(fileName, reader, why)) why = ItemsRefusal(reader);
    if (why.fault != vLoadFault::none) {
      if (refusal) *refusal = why;
      return false;
    }
  }
  LoadItems(&reader);
  return true;
}

bool vCustomPropCollection::SaveToFile(const AnsiString& fileName) {
  // The items alone, without the typeTag wrapper or own keys, so that on loading the blocks are
  // direct children of the parsed text.
  const AnsiString text = GetItemsText();
  if (SaveFileSafely(fileName, text.view(), HoldsPasswords())) return true;
  ShellMessage(Tr("Can not save file: ") + fileName);
  return false;
}

bool vCustomPropCollection::HoldsPasswords() const {
  for (auto* n = items.first; n; n = n->next) {
    if (!n->item) continue;
    for (const vStoredField& f : n->item->StoredFields())
      if (f.form == vStoredForm::Password && !f.text->IsEmpty()) return true;
  }
  return false;
}

bool vCustomPropCollection::IsItsKind(std::string_view typeName) const {
  // The match is exact and case-sensitive: "disk" is not "Disk".
  return typeName == "Disk" || typeName == "FTP" || typeName == "HTTP" || typeName == "Mail";
}

bool vCustomPropCollection::HoldsItemOfItsKind() const {
  for (auto* n = items.first; n; n = n->next)
    if (n->item && IsItsKind(n->item->GetTypeName().view())) return true;
  return false;
}

bool vCustomPropCollection::TryEveryItem(const std::function<bool(vOneLogSource&)>& step) {
  // One item other than Disk is enough for the check, and the break keeps it to one message: Disk,
  // FTP, HTTP tells it at FTP only.
  for (auto* n = items.first; n; n = n->next)
    if (n->item && n->item->GetTypeName() != "Disk") {
      TellUnusableAuthorityFile();
      break;
    }
  bool allDone = true;
  for (auto* n = items.first; n; n = n->next) {
    if (!n->item) continue;
    bool done = false;
    try {
      done = step(*n->item);
    } catch (const char* text) {
      ShellMessage(AnsiString(text));
    } catch (const std::exception& e) {
      ShellMessage(AnsiString(e.what()));
    } catch (...) {
      ShellMessage("Unexpected failure: " + n->item->name);
    }
    // An item that threw still has done false. Results true, throw, true run all three steps and
    // give false.
    allDone = done && allDone;
  }
  return allDone;
}
