// Fuzz entry over grid books: any bytes opened as a package in memory and
// loaded, with cell data, as the book of a grid on a form; every sheet is
// fitted and painted, its cell values read, and the book saved into a fresh
// package that must load again with the same sheets. Shared by the libFuzzer
// target and the replay test of the kept inputs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/Vgrid.h"
#include "QolnLib/grid/vBookEngine.h"
#include "fuzz/FuzzCheck.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/MessageLoop.h"

namespace fuzz_gridbook {

inline std::vector<std::string> Names(vBookEngine& book) {
  std::vector<std::string> names;
  for (int i = 0; i < book.Sheets.count; ++i) names.emplace_back(book.Sheets.GetItem(i)->Name.c_str());
  return names;
}

// Each sheet made current in turn, fitted, painted and read.
inline void PaintEverySheet(vBookEngine& book) {
  for (int i = 0; i < book.Sheets.count; ++i) {
    vCellEngine* s = book.Sheets.GetItem(i);
    book.SelectedSheet = s;
    book.SelectedName = zvar(s->Name);
    book.CheckBookProp(false);
    book.ApplyProperty(true);
    s->DoAutocorrectCellsSize();
    book.Paint();
    const int cols = std::min(s->ColCount, 40), rows = std::min(s->RowCount, 40);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) (void)s->GetValue(c, r);
    FUZZ_CHECK(s->FixedCols >= 0 && s->FixedCols <= s->ColCount);
    FUZZ_CHECK(s->FixedRows >= 0 && s->FixedRows <= s->RowCount);
  }
}

inline int TestOneInput(const uint8_t* data, size_t size) {
  FPACK p(true);
  p.memoryFile.Create("fuzz.pak", -1);
  if (size > 0) p.memoryFile.Write(data, unsigned(size), 1);
  if (!p.Open("", nullptr, 10000, true)) return 0;

  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 320);
  auto* grid = new TVGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 300);
  form.Show();
  vBookEngine& book = *grid->BookEngine;
  const bool loaded = book.LoadFrom(p, true);
  FUZZ_CHECK(book.SelectedSheet != nullptr);
  if (!loaded) return 0;
  PaintEverySheet(book);
  ProcessPendingMessages();

  // What the book holds now is written whole and reads back as these sheets.
  FPACK again(true);
  FUZZ_CHECK(again.Open("again"));
  FUZZ_CHECK(book.SaveTo(again, true));
  TForm other(nullptr);
  auto* copy = new TVGrid(&other);
  FUZZ_CHECK(copy->BookEngine->LoadFrom(again, true));
  FUZZ_CHECK(Names(*copy->BookEngine) == Names(book));
  return 0;
}

}  // namespace fuzz_gridbook
