/*
 * Stores the book in a package and reads it back, and refreshes rows by their VName. SaveTo clears
 * the pocket, saves each sheet and lists the names in order. LoadFrom reads that list first,
 * because it decides which sheets to make and load.
 */
#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vBookEngine.h"

bool vBookEngine::SaveTo(FPACK& pack, bool withData) {
  pack.DeleteObjects("*", false);
  AnsiString names;
  for (int i = 0; i < Sheets.count; ++i) {
    vCellEngine* sheet = Sheets.GetItem(i);
    sheet->SaveTo(pack, withData);
    if (i > 0) names += ";";
    names += sheet->Name;
  }
  // An empty text, never a missing one: that would delete the variable.
  pack.UpdateVarByTextValue("sheetsList", names.c_str());
  return true;
}

bool vBookEngine::LoadFrom(FPACK& pack, bool withData) {
  const zvar list = pack.GetStringValue("sheetsList");
  if (list.IsEmpty()) return false;
  FOBJLIST<zvar> names;
  list.SplitByCharQuoted(names, ';', false);
  int usable = 0;
  // Counted before anything is deleted, so a list without one valid name leaves the present sheets
  // alone.
  for (int i = 0; i < names.count; ++i) usable += IsValidSheetName(names.GetItem(i)->AsAnsiString()) ? 1 : 0;
  if (usable == 0) return false;
  // The current sheet is gone with the others: nothing may name it.
  SelectedSheet = nullptr;
  SelectedName = zvar();
  Sheets.DeleteAll();
  for (int i = 0; i < names.count; ++i) {
    // The first sheet made becomes current because CreateSheet selects a lone one. Invalid names
    // give null and are skipped.
    vCellEngine* sheet = CreateSheet(names.GetItem(i)->AsAnsiString(), false, false, false, true);
    if (sheet) sheet->LoadFrom(pack, withData);
  }
  if (SelectedSheet) SelectedSheet->Invalidate();
  return true;
}

void vBookEngine::RefreshRowByVName(const zvar& name, const zvar& values, bool firstOnly) {
  vCellEngine* s = SelectedSheet;
  if (!s) return;
  for (int r = 0; r < s->RowCount; ++r) {
    if (!(s->GetRowVName(r).view() == name.View())) continue;
    s->SetRowValues(r, 0, values, true, ';');
    ObjArray<vRect<int>> region;
    region.Add(vRect<int>(0, r, s->ColCount, r));
    s->ForcedRepaintRects.Add(region.data[0]);
    s->Detect.RegionLists.Add(&region);
    s->FillSelectionsDifferences(false, false, true);
    // The list was given the address of the local region, so it is emptied before region goes out
    // of scope.
    s->Detect.RegionLists.SetSize(0);
    if (firstOnly) break;
  }
}
