#include "QolnLib/core/QuickSort.h"

#include "QolnLib/core/zvar.h"
#include "platform/rtl/TextCase.h"

int CompareSortTexts(const char* a, int lenA, const char* b, int lenB) {
  // A text without buffer would make CompareStringA fail, and a failed
  // comparison equal to everything is no order at all: read it as "".
  if (!a || lenA < 0) {
    a = "";
    lenA = 0;
  }
  if (!b || lenB < 0) {
    b = "";
    lenB = 0;
  }
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a, lenA, b, lenB);
}

bool vSortOrder<zvar>::Greater(const zvar& a, const zvar& b) {
  return CompareSortTexts(a.data, a.count - 1, b.data, b.count - 1) == CSTR_GREATER_THAN;
}

void QuickSortPaired(int* keys, int count, int* tags) {
  if (!keys || count < 2) return;
  vSortDetail::PairedOps ops{keys, tags};
  vSortDetail::Sort(ops, count);
}
