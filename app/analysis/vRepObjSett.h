// vRepObjSett: the report settings of one statistic collection in one report
// type, an item of the site settings' grid.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"

class vRepObjSett : public vNamedObject {
public:
  int32_t tableRowsCount = 0;  // rows of the collection's table; 0 = the template decides
  int32_t x = 0;               // report type: the index of the item's list
  int32_t y = 0;               // statistic collection: the index in that list

  ~vRepObjSett() override = default;
};
