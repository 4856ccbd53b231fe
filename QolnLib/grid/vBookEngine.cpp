/*
 * Makes, copies, deletes and names the sheets of a book and tracks which one is current. Select
 * sets SelectedName and SelectedSheet together; it neither repaints nor tells the host, which is
 * left to its callers. A copy travels through a package and then through CreateSheet. Creating and
 * deleting both end in CheckBookProp, which brings the sheet lister in step.
 */
#include "QolnLib/grid/vBookEngine.h"

#include <cstdio>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/vVariableValueSourcer.h"

vBookEngine::vBookEngine() {
  ImageSource = std::make_unique<vNamedImageSource>();
  DisplayDriver = std::make_unique<VCLDisplayDriver>();  // with its standard presets
  DisplayDriver->CanvasSet = &CanvasSet;
  DisplayDriver->ImageSource = ImageSource.get();
}

vBookEngine::~vBookEngine() {
  // The book that lists this one, or that this one lists, keeps no link to it.
  if (SheetLister && SheetLister->ListedBook == this) SheetLister->ListedBook = nullptr;
  if (ListedBook && ListedBook->SheetLister == this) ListedBook->SheetLister = nullptr;
  ImageSource.reset();
  DisplayDriver.reset();
  // The selection is cleared before the sheets are freed, so nothing names a deleted sheet.
  SelectedSheet = nullptr;
  SelectedName = zvar();
  Sheets.DeleteAll();
}

// SaveTo joins the names with ";" and LoadFrom splits them again, so a sheet "A;B" would come back
// as two, "A" and "B". The split also heeds quotes.
bool vBookEngine::IsValidSheetName(const AnsiString& name) {
  if (name.IsEmpty()) return false;
  for (const char c : std::string_view(name.c_str(), size_t(name.Length())))
    if (c == ';' || c == '"') return false;
  return true;
}

vCellEngine* vBookEngine::FindSheet(const AnsiString& name) { return Sheets.FindByName(name); }

void vBookEngine::Select(const AnsiString& name) {
  SelectedName = zvar(name);
  // The name stays selected even when no sheet bears it; SelectedSheet is then null.
  SelectedSheet = FindSheet(name);
}

bool vBookEngine::Send(int code, void* sender) {
  return InformedObject ? InformedObject->SendCommandArg(code, sender) : true;
}

bool vBookEngine::AllowsPageChange(vCellEngine* current) {
  if (!current || !current->InformedObject) return true;
  return current->InformedObject->SendCommandArg(cePageChanging, current);
}

void vBookEngine::AnnouncePage(vCellEngine* sheet) {
  if (sheet && sheet->InformedObject) sheet->InformedObject->SendCommandArg(cePageChange, sheet);
}

vCellEngine* vBookEngine::CreateSheet(const AnsiString& name, bool select, bool listerLoading,
                                      bool insertAfterCurrent, bool replaceExisting) {
  // The stored sheet list could not give such a name back.
  if (!IsValidSheetName(name)) return nullptr;
  vCellEngine* sheet = FindSheet(name);
  if (sheet && replaceExisting) {
    // Only the pointer is dropped. SelectedName stays, so when the current sheet is replaced
    // without select, Select(old) below finds its successor.
    if (sheet == SelectedSheet) SelectedSheet = nullptr;
    Sheets.DeleteCurrent();
    sheet = nullptr;
  }
  if (!sheet) {
    std::unique_ptr<vCellEngine> made = SheetMaker ? SheetMaker() : std::unique_ptr<vCellEngine>(new vCellEngine());
    made->Name = name;
    made->BookProps = InplaceEditOptions;
    made->InformedObject = InformedObject;
    sheet = made.get();
    int after = -1;  // link after the current sheet's place, or at the end
    if (insertAfterCurrent && Sheets.count > 0) {
      const AnsiString current = SelectedName.AsAnsiString();
      for (int i = 0; i < Sheets.count; ++i)
        if (Sheets.GetItem(i)->Name == current) {
          after = i;
          break;
        }
    }
    Sheets.Add(made.release());
    // With sheets A, B, C and A current, the new one moves from place 3 to 1, giving A, new, B, C.
    // After C it already stands right and is not moved.
    if (after >= 0 && after + 1 < Sheets.count - 1) Sheets.MoveItem(Sheets.count - 1, after + 1);
  }
  if (Sheets.count == 1) select = true;
  const AnsiString old = SelectedName.AsAnsiString();
  // The new sheet is made current for ApplyProperty even if it is not to stay so; the old name was
  // read first to allow the way back.
  Select(name);
  ApplyProperty(true);
  if (select)
    sheet->Invalidate();
  else
    Select(old);
  CheckBookProp(listerLoading);
  if (InformedObject) {
    Send(ceSheetCreated, sheet);
    Send(ceChange, sheet);
    if (select) Send(cePageChange, sheet);
  }
  return sheet;
}

vCellEngine* vBookEngine::CreateSheetCopy(const AnsiString& name, bool select, bool listerLoading,
                                          bool insertAfterCurrent, bool replaceExisting) {
  if (!SelectedSheet || !IsValidSheetName(name)) return nullptr;
  FPACK pack(true);
  // Saved under the new name, every stored object already carries it.
  vCellEngine* source = SelectedSheet;
  const AnsiString own = source->Name;
  source->Name = name;
  source->SaveTo(pack, true);
  source->Name = own;
  // The source must not be used from here on: under its own name with replaceExisting it is freed
  // by this call, while pack already holds its content.
  vCellEngine* copy = CreateSheet(name, select, listerLoading, insertAfterCurrent, replaceExisting);
  if (copy) copy->LoadFrom(pack, true);
  return copy;
}

void vBookEngine::DeleteSheet(const zvar& name) {
  if (Sheets.count == 1) return;
  const AnsiString target = name.IsEmpty() ? SelectedName.AsAnsiString() : name.AsAnsiString();
  int position = -1;
  for (int i = 0; i < Sheets.count; ++i)
    if (Sheets.GetItem(i)->Name == target) {
      position = i;
      break;
    }
  if (position < 0) return;
  if (InformedObject) {
    InformedObject->IntArg1 = position;
    InformedObject->IntArg2 = 0;
    Send(ceSheetDeleting, this);
    Send(ceChange, this);
  }
  // The current sheet is forgotten before it is freed, and then nobody can
  // refuse to leave it: its neighbour becomes current.
  const bool wasCurrent = Sheets.GetItem(position) == SelectedSheet;
  if (wasCurrent) {
    SelectedSheet = nullptr;
    SelectedName = zvar();
  }
  Sheets.Delete(position);
  // Read after the deletion: removing place 2 of A, B, C, D gives B, and removing place 0 gives
  // the former second sheet.
  vCellEngine* neighbour = Sheets.GetItem(position > 0 ? position - 1 : 0);
  if (neighbour && (wasCurrent || AllowsPageChange(SelectedSheet))) {
    Select(neighbour->Name);
    if (SheetLister) ForceSelectedInSheetLister(neighbour->Name);
    AnnouncePage(SelectedSheet);
  }
  CheckBookProp(false);
  if (SelectedSheet) SelectedSheet->Invalidate();
}

zvar vBookEngine::GetUniqueSheetName() {
  // With three sheets the search starts at 3 and goes up past taken numbers. The name is not
  // reserved until a sheet is made with it.
  for (int n = Sheets.count; n < 65535; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    AnsiString name(kSheetNameStem);
    name += number;
    if (!FindSheet(name)) return zvar(name);
  }
  return zvar();
}
