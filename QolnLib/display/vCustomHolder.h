// Holder identifiers: a key made of a number, the value of a creation
// counter shared by all holders and a further integer, written as one text.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

struct IDSTR {
  double value = 0;
  int32_t creationCount = 0;  // vCustomHolder::compoCreatCounter when the key was made
  int32_t extra = 0;

  // Reads the counter without moving it on.
  explicit IDSTR(double v);
};

class vCustomHolder {
public:
  static int32_t compoCreatCounter;

  int32_t Tag = 0;
  IDSTR ID;

  explicit vCustomHolder(double value = 0) : ID(value) {}
  // The value, the creation count and the extra field joined by separator:
  // "12.3.0" for 12, 3 and 0 with ".".
  AnsiString GetIDAsString(const AnsiString& separator) const;
};
