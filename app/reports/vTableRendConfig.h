// The element settings of a report render: what the last image, table or
// heading-line element chose, kept from element to element and from page to
// page, and read by the table templates.
#pragma once

#include <cstdint>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"

struct vTableColRendCfg {
  AnsiString text;
};

class vTableRendConfig {
public:
  int32_t colType = 0;
  int32_t timeType = 0;
  int32_t subType = 0;  // 1: time table, else popularity table
  AnsiString chartType;  // "pie", "timeBased" or anything else (no chart)
  int32_t maxRows = 50;
  zvar repl;
  std::vector<vTableColRendCfg> columnTexts = std::vector<vTableColRendCfg>(16);

  // Column texts hold for one page only.
  void ClearColumnTexts();
  // Sets the text of a column, growing the list when the column lies beyond it.
  void SetColumnText(int column, const AnsiString& text);
};
