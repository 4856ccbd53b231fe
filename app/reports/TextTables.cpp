/*
 * Rows are pulled by rising index until one comes back empty.
 */
#include "app/reports/TextTables.h"

#include "app/reports/vTableSourcer.h"

AnsiString TableAsText(vTableCreator& creator) {
  vCustomTableSourcer* table = creator.current;
  if (!table || table->IsEmpty()) return AnsiString();
  AnsiString text = table->GetHeaderText();
  for (int k = 0;; ++k) {
    const AnsiString row = table->GetRowText(k);
    if (row == "#") continue;
    if (!text.IsEmpty()) text += "\r\n";
    text += row;
    // Tested after appending, so the end row itself makes the blank line.
    if (row.IsEmpty()) break;
  }
  text += "\r\n";
  text += table->GetTotalText();
  return text;
}
