/*
 * Empties column texts in place, keeping the list's length, and sets them by index; a negative
 * column is ignored.
 */
#include "app/reports/vTableRendConfig.h"

void vTableRendConfig::ClearColumnTexts() {
  for (auto& c : columnTexts) c.text = AnsiString();
}

void vTableRendConfig::SetColumnText(int column, const AnsiString& text) {
  if (column < 0) return;
  if (size_t(column) >= columnTexts.size()) columnTexts.resize(size_t(column) + 1);
  columnTexts[size_t(column)].text = text;
}
